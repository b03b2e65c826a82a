#include "engine/UUniDBReader.h"

#include "base/UApp.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/UKeySplit.h"
#include "engine/URangeReader.h"
#include "engine/UTableStruct.h"
#include "formats/UValueTexts.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UUniScript.h"

namespace zandolin {
namespace {

constexpr int ReaderFetchRows = 50;

TLogger& Logger() {
    return TLog::GetLogger();
}

TTimeStampParts ToParts(const TUniTimeStamp& value) {
    return {value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second, value.Nanoseconds};
}

// The fraction only when the source wrote one, so a time(0) or a smalldatetime stays without.
char* WriteFractionIfWritten(char* out, const TUniTimeStamp& value) {
    return value.FractionDigits > 0 ? WriteFractionText(out, value.Nanoseconds) : out;
}

// "yyyy-mm-dd hh:nn:ss", without a fraction.
char* WriteDateTimeText(char* out, const TUniTimeStamp& value) {
    out = WriteDateText(out, value.Year, value.Month, value.Day);
    *out++ = ' ';
    return WriteTimeText(out, value.Hour, value.Minute, value.Second);
}

// "yyyy-mm-dd hh:nn:ss" with up to nine fraction digits, as the SQL Server provider gives every time
// stamp: its fixed text is the same with the fraction trimmed, so the text need not be parsed and
// built again. False for any other text.
bool TrimCanonicalTimeStamp(std::string_view text, std::string& out) {
    static constexpr std::string_view Pattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() < Pattern.size() || text.size() > Pattern.size() + 10)
        return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < Pattern.size(); ++i)
        if (Pattern[i] == 'd' ? !digit(text[i]) : text[i] != Pattern[i])
            return false;
    std::string_view fraction = text.substr(Pattern.size());
    if (!fraction.empty()) {
        if (fraction.size() < 2 || fraction[0] != '.')
            return false;
        fraction.remove_prefix(1);
        for (char c : fraction)
            if (!digit(c))
                return false;
        while (fraction.size() > 1 && fraction.back() == '0')
            fraction.remove_suffix(1);
    }
    out.assign(text.substr(0, Pattern.size()));
    out.append(".").append(fraction.empty() ? "0" : fraction);
    return true;
}

std::string_view HexText(std::string_view bytes, std::string& text) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    text.resize(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = Digits[byte >> 4];
        text[2 * i + 1] = Digits[byte & 0x0F];
    }
    return text;
}

// Runs for every date value of a conversion, so the text is built in place without allocating.
std::string_view DateTimeText(const TUniField& field, std::string& text) {
    if (field.DataType() == ftTimeStamp && field.Rep() == TUniValueRep::Text &&
        TrimCanonicalTimeStamp(field.AsStringView(), text))
        return text;
    TUniTimeStamp value;
    // A text that is no date (SQLite keeps whatever it was given) is handed on unchanged.
    if (field.Rep() != TUniValueRep::Text || !ParseTimeStamp(field.AsStringView(), value))
        return field.AsStringView();
    const TTimeStampParts parts = ToParts(value);
    char buffer[TimeStampTextRoom];
    char* end = buffer;
    switch (field.DataType()) {
    case ftDate:
        end = WriteDateText(buffer, value.Year, value.Month, value.Day);
        break;
    case ftTime:
        end = WriteFractionIfWritten(WriteTimeText(buffer, value.Hour, value.Minute, value.Second), value);
        break;
    case ftTimeStamp:
        end = WriteTimeStampText(buffer, parts);
        break;
    case ftTimeStampOffset:
        // A type without fractional seconds (datetimeoffset(0)) gets none, as datetime2(0) does.
        end = value.FractionDigits > 0 ? WriteTimeStampText(buffer, parts) : WriteDateTimeText(buffer, value);
        end = WriteOffsetText(end, value.OffsetMinutes / 60, value.OffsetMinutes % 60);
        break;
    default:
        end = WriteFractionIfWritten(WriteDateTimeText(buffer, value), value);
        break;
    }
    text.assign(buffer, end); // keeps its capacity from row to row
    return text;
}

// Numbers that travel as themselves; a boolean's text is a word, a float(24)'s that of the float.
bool HoldsInteger(const TUniField& field) {
    return field.Rep() == TUniValueRep::Int64 && field.DataType() != ftBoolean;
}

bool HoldsReal(const TUniField& field) {
    return field.Rep() == TUniValueRep::Double;
}

// The text of a value that is neither NULL nor bytes; `buffer` holds a text built here.
std::string_view ValueText(const TUniField& field, std::string& buffer, bool dateTimeAsText) {
    if (IsDateTimeFieldKind(field.DataType()) && dateTimeAsText)
        return DateTimeText(field, buffer);
    return field.AsStringView();
}

// On the worker thread: the values as GetValueView gives them, binary values as their raw bytes (their
// hex text is made when it is asked for).
void RenderRow(const TUniQuery& query, TRowBlock& block, std::string& scratch, bool dateTimeAsText) {
    for (const auto& item : query.Fields()) {
        const TUniField& field = *item;
        try {
            if (field.IsNull())
                block.AddNull();
            else if (HoldsInteger(field))
                block.AddInteger(field.AsLargeInt());
            else if (HoldsReal(field))
                block.AddReal(field.AsFloat());
            else if (field.Rep() == TUniValueRep::Bytes)
                block.AddText(field.AsBytes(), true);
            else
                block.AddText(ValueText(field, scratch, dateTimeAsText), false);
        } catch (const std::exception&) {
            block.AddError(std::current_exception());
        }
    }
}

} // namespace

std::unique_ptr<TUniQuery> NewReaderQuery(TUniConnection* connection, bool recordCount) {
    auto query = std::make_unique<TUniQuery>();
    query->SetParamCheck(false); // source statements carry no parameters; ":" stays text
    query->SetUniDirectional(true);
    query->SetFetchRows(ReaderFetchRows);
    query->SetQueryRecCount(recordCount);
    query->SpecificOptions().SetValue("FetchAll", "False");
    query->SetConnection(connection);
    return query;
}

TRowFetcher::TSource QueryRowSource(TUniQuery& query) {
    const bool dateTimeAsText = TApp::DateTimeAsText(); // read here: the worker reads no globals
    TRowFetcher::TSource source;
    source.AtRow = [&query] { return query.Active() && !query.Eof(); };
    source.RenderRow = [&query, dateTimeAsText, scratch = std::string()](TRowBlock& block) mutable {
        RenderRow(query, block, scratch, dateTimeAsText);
    };
    source.MoveNext = [&query] {
        query.Next();
        return !query.Eof();
    };
    source.CancelFetch = [&query] { query.Cancel(); };
    return source;
}

TSourceValue SourceValueOf(const TUniField& field, std::string& buffer) {
    if (field.IsNull())
        return {};
    if (HoldsInteger(field))
        return TSourceValue::OfInteger(field.AsLargeInt());
    if (HoldsReal(field))
        return TSourceValue::OfReal(field.AsFloat());
    if (field.Rep() == TUniValueRep::Bytes)
        return TSourceValue::OfBytes(field.AsBytes());
    return TSourceValue::OfText(ValueText(field, buffer, TApp::DateTimeAsText()));
}

TUniDBReader::TUniDBReader() : Query(NewReaderQuery(nullptr, true)), Script(std::make_unique<TUniScript>()) {
    Script->SetDataSet(Query.get());
    Script->OnError = [this](TUniScript&, const Exception& error, const std::string& sql, TErrorAction&) {
        OnScriptError(error, sql);
    };
}

TUniDBReader::~TUniDBReader() {
    StopFetcher();
}

void TUniDBReader::SetConnection(TUniConnection* connection) {
    Connection = connection;
    Query->SetConnection(connection);
    Query->SpecificOptions().SetValue("FetchAll", "False");
    Query->SetQueryRecCount(true);
    Script->SetConnection(connection);
    DBHelper = connection ? TDBObjectFactory::CreateDBHelper(connection->ProviderName()) : nullptr;
}

void TUniDBReader::SetFetchRows(int count) {
    Query->SetFetchRows(count);
}

int TUniDBReader::GetFetchRows() {
    return Query->FetchRows();
}

// A fresh query for every run: nothing of an earlier statement's cursor survives.
void TUniDBReader::ReplaceQuery() {
    Query->Close();
    std::unique_ptr<TUniQuery> fresh = NewReaderQuery(Connection, Query->QueryRecCount());
    Script->SetDataSet(fresh.get());
    Query = std::move(fresh);
}

void TUniDBReader::Open() {
    StopFetcher();
    Logger().Debug("TUniDBReader.Open");
    Logger().Debug(Sql);
    OpenResult();
}

void TUniDBReader::OpenResult() {
    ReplaceQuery();
    const std::string lower = LowerCase(Sql);
    // A batch that declares variables needs a cursor that can move both ways.
    Query->SetUniDirectional(lower.find("declare ") == std::string::npos);
    // Pivoted results cannot be counted by wrapping them.
    const bool pivot =
        lower.find(" pivot") != std::string::npos || lower.find(" unpivot") != std::string::npos;
    Query->SetQueryRecCount(!pivot);
    Script->SetSQL(Sql);
    Script->Execute();
    FillColumnNames();
    CalcRowCount();
    RecordIndex = 1;
}

void TUniDBReader::OnScriptError(const Exception& error, const std::string& sql) {
    Logger().Debug("Script Error: " + sql + "\r\n" + error.Message());
    TLog::GetLogger("cmdline").Error("Run sql error: " + sql + "\r\n" + error.Message());
}

void TUniDBReader::OpenFirst(int64_t rowCount) {
    if (SourceKind == "Query") {
        Open(); // a query is always run whole, through the script
        return;
    }
    StopFetcher();
    Sql = DBHelper->LimitRows(Sql, rowCount);
    Logger().Debug("TUniDBReader.OpenFirst");
    Logger().Debug(Sql);
    OpenFirstResult();
}

void TUniDBReader::OpenFirstResult() {
    Query->Close();
    Query->SetUniDirectional(true);
    Query->SetSQL(Sql);
    try {
        Query->Open();
    } catch (const Exception& error) {
        if (Trim(error.Message()) != "Invalid expression")
            return; // the sample stays empty; the caller sees no columns
        try {
            Query->Open();
        } catch (const Exception&) {
            return;
        }
    }
    FillColumnNames();
    CalcRowCount();
}

// The names of every new result, so a reader configured again never keeps a former statement's names.
void TUniDBReader::FillColumnNames() {
    ColumnNames.Clear();
    if (!Query->Active())
        return;
    for (const auto& field : Query->Fields())
        ColumnNames.Add(field->FieldName());
    ValueTexts.resize(Query->FieldCount());
}

void TUniDBReader::Close() {
    StopFetcher();
    ColumnNames.Clear();
    Query->Close();
    RowCount = 0;
}

void TUniDBReader::CalcRowCount() {
    if (DBHelper && DBHelper->CanCountRecords(Connection, Sql)) {
        try {
            RowCount = Query->RecordCount();
            return;
        } catch (const Exception&) {
            // fall back to the count statement
        }
    }
    CountWithStatement();
}

void TUniDBReader::CountWithStatement() {
    const std::string countSql = "select count(1) from (" + Sql + ") a";
    try {
        TUniQuery count;
        count.SetParamCheck(false);
        count.SetConnection(Connection);
        count.SetSQL(countSql);
        count.Open();
        RowCount = count.FieldCount() > 0 ? count.Fields()[0].AsLargeInt() : -1;
    } catch (const Exception& error) {
        Logger().Debug("count query error: " + countSql + "\r\n" + error.Message());
        RowCount = -1;
    }
}

void TUniDBReader::GotoIndex(int64_t index) {
    const int64_t recNo = Fetcher ? RecordIndex : Query->RecNo(); // the cursor is the worker's meanwhile
    Logger().Debug("TUniDBReader.GotoIndex, param index: {}, self index: {}, RecNo: {}", index, RecordIndex,
                   recNo);
    if (index == 1 && RecordIndex != 1) {
        if (!Fetcher && !Query->Active())
            throw EDataReaderError("Query is not active");
        if (!HasNext())
            throw EDataReaderError("Query is end");
    }
    // Stops at the end: moving on there reads nothing, however far the index lies.
    while (RecordIndex < index && HasNext())
        Next();
}

bool TUniDBReader::QueryHasRow() const {
    return Query->Active() && !Query->Eof();
}

bool TUniDBReader::HasNext() {
    if (Fetcher)
        return FetcherHasRow();
    return QueryHasRow();
}

void TUniDBReader::Next() {
    RecordIndex += 1;
    if (!Fetcher) {
        Query->Next();
        return;
    }
    Fetcher->Next();
    FetcherHasRow();
}

const TUniField& TUniDBReader::Field(int index) const {
    if (index < 0 || index >= Query->FieldCount())
        throw EDataReaderError("TUniDBReader: column index " + std::to_string(index) + " out of range");
    return Query->Fields()[index];
}

std::string TUniDBReader::GetColumnName(int index) {
    if (Fetcher && index >= 0 && index < ColumnNames.Count())
        return ColumnNames[index]; // the fields are the worker's
    return Field(index).FieldName();
}

void TUniDBReader::GetValue(int index, std::string& text) {
    std::string_view view;
    GetValueView(index, view);
    text.assign(view);
}

void TUniDBReader::FilteredValue(int index, std::string& text) {
    GetValue(index, text);
}

bool TUniDBReader::GetValueView(int index, std::string_view& text) {
    if (Fetcher)
        return FetchedValueView(index, text);
    const TUniField& field = Field(index);
    if (field.IsNull()) {
        text = {};
        return false;
    }
    if (field.Rep() == TUniValueRep::Bytes)
        text = HexText(field.AsBytes(), ValueTexts[index]);
    else
        text = ValueText(field, ValueTexts[index], TApp::DateTimeAsText());
    return true;
}

bool TUniDBReader::IsBinaryValue(int index) {
    if (Fetcher)
        return FetchedValue(index).Binary;
    return Field(index).Rep() == TUniValueRep::Bytes;
}

TSourceValue TUniDBReader::GetSourceValue(int index) {
    if (Fetcher)
        return FetchedSourceValue(index);
    const TUniField& field = Field(index);
    if (HoldsInteger(field))
        return TSourceValue::OfInteger(field.AsLargeInt());
    if (HoldsReal(field))
        return TSourceValue::OfReal(field.AsFloat());
    return TDataReader::GetSourceValue(index);
}

bool TUniDBReader::GetBytesView(int index, std::string_view& bytes) {
    if (Fetcher) {
        const TRowBlock::TValue& value = FetchedValue(index);
        if (!value.Binary)
            return FetchedValueView(index, bytes);
        bytes = Fetcher->CurrentBlock().Text(value);
        return true;
    }
    if (Field(index).Rep() != TUniValueRep::Bytes)
        return GetValueView(index, bytes);
    bytes = Field(index).AsBytes();
    return true;
}

// --- fetching on a worker thread ------------------------------------------------------------------

void TUniDBReader::StartFetcher(std::function<void()> whileWaiting) {
    StopFetcher();
    WholeFetcher = std::make_unique<TRowFetcher>(Query->FieldCount(), QueryRowSource(*Query));
    WholeFetcher->ServeWhileWaiting(std::move(whileWaiting));
    WholeFetcher->Start();
    Fetcher = WholeFetcher.get();
}

void TUniDBReader::StartRangeFetchers(TKeySplit split, std::function<void()> whileWaiting) {
    StopFetcher();
    Query->Close(); // the whole result gives way to the ranges
    Ranges = std::make_unique<TRangeReader>(*Connection, std::move(split.Statements), split.Connections,
                                            ColumnNames.Count(), std::move(whileWaiting),
                                            std::move(split.Connection));
    Fetcher = Ranges->Start();
}

// Past the end of a range the rows go on with the next one, whose failure is raised here, at its
// turn, as a failure of one connection would be.
bool TUniDBReader::FetcherHasRow() {
    while (!Fetcher->HasRow()) {
        TRowFetcher* next = Ranges ? Ranges->Next() : nullptr;
        if (!next)
            return false;
        Fetcher = next;
    }
    return true;
}

void TUniDBReader::ServeWhileWaiting(std::function<void()> whileWaiting) {
    if (WholeFetcher)
        WholeFetcher->ServeWhileWaiting(std::move(whileWaiting));
}

void TUniDBReader::StopFetcher() {
    Fetcher = nullptr;
    Ranges.reset(); // every range ends
    if (!WholeFetcher)
        return;
    WholeFetcher->Stop();
    WholeFetcher.reset();
}

const TRowBlock::TValue& TUniDBReader::FetchedValue(int index) {
    if (index < 0 || index >= ColumnNames.Count() || !FetcherHasRow())
        throw EDataReaderError("TUniDBReader: column index " + std::to_string(index) + " out of range");
    const TRowBlock::TValue& value = Fetcher->Value(index);
    if (value.Error >= 0)
        Fetcher->CurrentBlock().RaiseError(value);
    return value;
}

bool TUniDBReader::FetchedValueView(int index, std::string_view& text) {
    const TRowBlock::TValue& value = FetchedValue(index);
    if (value.Null) {
        text = {};
        return false;
    }
    if (value.Number != TRowBlock::TNumber::None) {
        char buffer[32];
        ValueTexts[index].assign(value.Number == TRowBlock::TNumber::Integer
                                     ? NumberText(buffer, value.Integer)
                                     : NumberText(buffer, value.Real));
        text = ValueTexts[index];
        return true;
    }
    text = Fetcher->CurrentBlock().Text(value);
    if (value.Binary)
        text = HexText(text, ValueTexts[index]);
    return true;
}

TSourceValue TUniDBReader::FetchedSourceValue(int index) {
    const TRowBlock::TValue& value = FetchedValue(index);
    switch (value.Number) {
    case TRowBlock::TNumber::Integer:
        return TSourceValue::OfInteger(value.Integer);
    case TRowBlock::TNumber::Real:
        return TSourceValue::OfReal(value.Real);
    case TRowBlock::TNumber::None:
        break;
    }
    if (value.Null)
        return {};
    const std::string_view text = Fetcher->CurrentBlock().Text(value);
    return value.Binary ? TSourceValue::OfBytes(text) : TSourceValue::OfText(text);
}

} // namespace zandolin
