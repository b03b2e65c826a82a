#include "engine/UOneByOneExecutor.h"

#include "base/UExactNumber.h"
#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDataWriter.h"
#include "engine/USqlCreator.h"
#include "engine/UTableStruct.h"
#include "formats/UValueTexts.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniFields.h"
#include "platform/uni/UUniQuery.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace zandolin {
namespace {

// Database types that hold bytes whatever field kind the access layer reports for them.
constexpr std::array<std::string_view, 5> BinaryDBTypes = {"blob", "bit varying", "binary", "varbinary",
                                                           "image"};

bool IsBinaryKind(TFieldType kind) {
    return IsBinaryLargeFieldKind(kind) || kind == ftBytes || kind == ftTypedBinary;
}

bool IsBinaryDBType(std::string_view dbType) {
    std::string_view name = TrimView(dbType.substr(0, dbType.find('(')));
    for (std::string_view binary : BinaryDBTypes)
        if (SameText(name, binary))
            return true;
    return false;
}

bool IsNumberKind(TFieldType kind) {
    return IsNumericFieldKind(kind) || kind == ftFMTBcd || kind == ftByte || kind == ftLongWord ||
           kind == ftExtended || kind == ftSingle;
}

bool IsWholeNumberKind(TFieldType kind) {
    switch (kind) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
    case ftByte:
    case ftLongWord:
        return true;
    default:
        return false;
    }
}

// Numbers are never rounded here: a whole number that fits 64 bits is bound exactly as an integer,
// only a fraction, an exponent or more digits make it a double. False when the text is no number.
bool BindNumberText(TUniParam& param, std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    int64_t whole = 0;
    auto [wholeEnd, wholeError] = std::from_chars(text.data(), end, whole);
    if (wholeError == std::errc() && wholeEnd == end) {
        param.SetLargeInt(whole);
        return true;
    }
    // from_chars also reads "inf" and "nan", which no source means as a number.
    size_t first = text.starts_with('-') ? 1 : 0;
    if (first >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.'))
        return false;
    double value = 0;
    auto [realEnd, realError] = std::from_chars(text.data(), end, value);
    if (realError != std::errc() || realEnd != end || !std::isfinite(value))
        return false;
    param.SetFloat(value);
    return true;
}

bool StartsWithWord(std::string_view sql, std::string_view word) {
    sql = TrimView(sql);
    return sql.size() > word.size() && SameText(sql.substr(0, word.size()), word) &&
           std::isspace(static_cast<unsigned char>(sql[word.size()]));
}

// Adds the rows the statement just changed to what an UPDATE or an INSERT did for the row.
void CountStatement(const TUniQuery& query, int64_t& updated, int64_t& inserted) {
    if (StartsWithWord(query.SQL(), "update"))
        updated += query.RowsAffected();
    else if (StartsWithWord(query.SQL(), "insert"))
        inserted += query.RowsAffected();
}

bool IsExactNumberKind(TFieldType kind) {
    return kind == ftBCD || kind == ftFMTBcd || kind == ftCurrency;
}

// Exact decimals (decimal, numeric, money) keep every digit: a value with more significant digits
// than a double holds is bound as its text, which a column of no affinity keeps as it is; every
// other value is bound as a number, a whole one as an integer.
bool BindExactNumberText(TUniParam& param, std::string_view text) {
    if (!IsPlainNumber(text))
        return BindNumberText(param, text);
    const std::string_view number = CanonicalPlainNumber(text);
    if (ExactNumberClass(number) == TExactNumberClass::Text) {
        param.SetText(number, ftString);
        return true;
    }
    return BindNumberText(param, number);
}

// Decodes hex text (an optional "0x" first) into `bytes`; false when the text is no hex text.
bool DecodeHex(std::string_view text, std::string& bytes) {
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    if (text.empty() || text.size() % 2 != 0)
        return false;
    bytes.resize(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigitValue(text[2 * i]), low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

void EncodeHex(std::string_view bytes, std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    text.resize(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = digits[byte >> 4];
        text[2 * i + 1] = digits[byte & 0x0F];
    }
}

// A batch that cannot be committed is lost as a whole, never one failed row.
void CommitBatch(TUniConnection& connection) {
    try {
        connection.Commit();
        connection.StartTransaction();
    } catch (const std::exception& error) {
        throw EDestWriteError(std::string("Commit failed: ") + error.what());
    }
}

} // namespace

TOneByOneExecutor::TOneByOneExecutor() = default;

// An executor dropped without Finish (a failed start, an aborted run) still gives the destination
// its own commit settings back; the connection does it once the open transaction is rolled back.
TOneByOneExecutor::~TOneByOneExecutor() {
    if (!BulkWrite)
        return;
    try {
        Connection().EndBulkWrite();
    } catch (const std::exception&) {
        // the connection is gone; its session restored the settings when it closed
    }
}

void TOneByOneExecutor::SetQuery(TUniQuery* query) {
    TDBWriteExecutor::SetQuery(query);
    DBHelper = TDBObjectFactory::CreateDBHelper(Connection().ProviderName());
}

TUniConnection& TOneByOneExecutor::Connection() const {
    if (!Query || !Query->Connection())
        throw Exception("TOneByOneExecutor: the query has no connection");
    return *Query->Connection();
}

void TOneByOneExecutor::Start() {
    DateValuesLog.clear();
    Changes = {};
    TextsWide = DBHelper->WritesTextsWide();
    BatchSize = DBHelper->GetCommitCount();
    UseUnicode = Connection().SpecificOptions().BoolValue("UseUnicode", false);
    UseTransactions = DBHelper->UseCommitBatches();
    // A conversion abandoned by an error left its transaction open.
    if (UseTransactions && Connection().InTransaction())
        Connection().Rollback();
    if (Query->Prepared())
        Query->Unprepare();
    SqlCreator->Prepare();
    const TStringList statements = SqlCreator->GetWriteStatements();
    Query->SetSQL(statements[0]);
    HasUpdate = std::any_of(statements.begin(), statements.end(),
                            [](const std::string& sql) { return StartsWithWord(sql, "update"); });
    // A statement of another kind (SQL Server's "if not exists ... else ...") says not what it did.
    Changes.Counted = std::all_of(statements.begin(), statements.end(), [](const std::string& sql) {
        return StartsWithWord(sql, "update") || StartsWithWord(sql, "insert");
    });
    FollowStatements.clear();
    for (int i = 1; i < statements.Count(); ++i) {
        auto follow = std::make_unique<TUniQuery>();
        follow->SetConnection(Query->Connection());
        follow->SetSQL(statements[i]);
        FollowStatements.push_back({std::move(follow), {}});
    }
    try {
        PrepareStatement();
    } catch (const std::exception& error) {
        RaiseStatementError(error.what());
    }
}

void TOneByOneExecutor::PrepareStatement() {
    Query->Prepare();
    for (TFollowStatement& follow : FollowStatements)
        follow.Query->Prepare();
    Connection().BeginBulkWrite();
    BulkWrite = true;
    if (UseTransactions)
        Connection().StartTransaction();
    FindParams();
}

void TOneByOneExecutor::FindParams() {
    const int count = SqlCreator->GetFieldCount();
    Params.assign(count, nullptr);
    Kinds.assign(count, ftUnknown);
    Bindings.assign(count, TBinding::Text);
    Scratch.assign(count, std::string());
    NumberColumns.assign(count, false);
    for (int i = 0; i < count; ++i) {
        Params[i] = &Query->ParamByName(SqlCreator->GetParamName(i));
        Kinds[i] = SqlCreator->GetFieldKind(i);
        Bindings[i] = BindingOf(i);
        NumberColumns[i] = TakesNumbers(i);
    }
    for (TFollowStatement& follow : FollowStatements)
        for (auto& param : follow.Query->Params())
            follow.Values.emplace_back(param.get(), &Query->ParamByName(param->Name()));
}

void TOneByOneExecutor::ExecuteFollowStatements() {
    for (TFollowStatement& follow : FollowStatements) {
        for (auto& [param, value] : follow.Values)
            param->AssignRef(*value);
        follow.Query->Execute();
        CountStatement(*follow.Query, RowUpdated, RowInserted);
    }
}

// An Update's row that matched no key changes nothing and fails nothing: it is counted, so that the
// run can say how many rows went nowhere.
void TOneByOneExecutor::CountChanges() {
    Changes.Updated += RowUpdated;
    Changes.Inserted += RowInserted;
    if (HasUpdate && RowUpdated == 0 && RowInserted == 0)
        ++Changes.Unmatched;
}

TOneByOneExecutor::TBinding TOneByOneExecutor::BindingOf(int index) const {
    const TFieldType kind = Kinds[index];
    if (IsBinaryKind(kind) || IsBinaryDBType(SqlCreator->GetDBType(index)))
        return TBinding::Binary;
    if (IsTextLargeFieldKind(kind))
        return TBinding::TextLob;
    if (kind == ftBoolean)
        return TBinding::Boolean;
    if (IsExactNumberKind(kind))
        return TBinding::ExactNumber;
    if (IsNumberKind(kind))
        return TBinding::Number;
    if (IsDateTimeFieldKind(kind))
        return TBinding::Date;
    return TBinding::Text;
}

bool TOneByOneExecutor::TakesNumbers(int index) const {
    return (Bindings[index] == TBinding::Number || Bindings[index] == TBinding::ExactNumber) &&
           !SqlCreator->HasNullText(index);
}

void TOneByOneExecutor::Finish() {
    if (UseTransactions && Connection().InTransaction())
        Connection().Commit();
    Query->Unprepare();
    FollowStatements.clear();
    DateValuesLog.clear();
    BulkWrite = false;
    Connection().EndBulkWrite();
}

void TOneByOneExecutor::BeginRecord() {
    DateValuesLog.clear();
}

void TOneByOneExecutor::SetSourceValue(int64_t, int index, std::string_view data, TValueMark mark) {
    if (index < 0 || index >= static_cast<int>(Params.size()))
        throw Exception("TOneByOneExecutor.SetValue: no write column " + std::to_string(index));
    try {
        Bind(index, data, mark);
    } catch (const std::exception& error) {
        throw Exception("TOneByOneExecutor.SetValue " + SqlCreator->GetFieldName(index) + "\r\n" +
                        error.what());
    }
}

// A whole number's text is plain and fits 64 bits, so either number binding takes it as this
// integer.
void TOneByOneExecutor::SetSourceInteger(int64_t counter, int index, int64_t number) {
    if (index >= 0 && index < static_cast<int>(Params.size()) && NumberColumns[index])
        Params[index]->SetLargeInt(number);
    else
        TDBWriteExecutor::SetSourceInteger(counter, index, number);
}

// As its text would bind: a double with a fraction reads back as itself, plain or with an
// exponent, so it needs no text; a whole one binds as an integer when its shortest text is plain
// ("3", not "1e+05"), which only the text tells.
void TOneByOneExecutor::SetSourceReal(int64_t counter, int index, double number) {
    const bool takesNumbers = index >= 0 && index < static_cast<int>(Params.size()) && NumberColumns[index];
    if (takesNumbers && Bindings[index] == TBinding::Number && std::isfinite(number) &&
        number != std::trunc(number)) {
        Params[index]->SetFloat(number);
        return;
    }
    char buffer[32];
    const std::string_view text = NumberText(buffer, number);
    if (takesNumbers && IsPlainNumber(text)) {
        TUniParam& param = *Params[index];
        if (Bindings[index] == TBinding::ExactNumber ? BindExactNumberText(param, text)
                                                     : BindNumberText(param, text))
            return;
    }
    SetSourceValue(counter, index, text, TValueMark::Text);
}

const TUniParam* TOneByOneExecutor::BoundValue(int index) const {
    return index >= 0 && index < static_cast<int>(Params.size()) ? Params[index] : nullptr;
}

bool TOneByOneExecutor::IsNullMarker(int index, std::string_view data, TValueMark mark) const {
    if (mark == TValueMark::Null)
        return true;
    if (mark == TValueMark::Bytes)
        return false;
    return (mark == TValueMark::Unmarked && IsNullText(data)) || SqlCreator->IsNullText(index, data);
}

void TOneByOneExecutor::Bind(int index, std::string_view data, TValueMark mark) {
    if (IsNullMarker(index, data, mark)) {
        Params[index]->SetNull(Kinds[index]);
        return;
    }
    if (mark == TValueMark::Bytes && Bindings[index] != TBinding::Binary) {
        // Bytes in a column of another kind are written as the hex text that readers show.
        EncodeHex(data, Scratch[index]);
        data = Scratch[index];
        mark = TValueMark::Text;
    }
    switch (Bindings[index]) {
    case TBinding::Binary:
        return BindBinary(index, data, mark);
    case TBinding::Number:
        return BindNumber(index, data, BindNumberText);
    case TBinding::ExactNumber:
        return BindNumber(index, data, BindExactNumberText);
    case TBinding::Boolean:
        return BindBoolean(index, data);
    case TBinding::Date:
        return BindDate(index, data, mark);
    case TBinding::Text:
    case TBinding::TextLob:
        return BindText(index, data);
    }
}

// Texts go in untrimmed; an empty text stays an empty text, also in a large-object column.
void TOneByOneExecutor::BindText(int index, std::string_view data) {
    // UTF-8 reaches every database unchanged; a wide type makes SQL Server keep it as Unicode.
    const bool wide = UseUnicode || TextsWide;
    TFieldType type = wide ? ftWideString : ftString;
    if (Bindings[index] == TBinding::TextLob)
        type = wide || Kinds[index] == ftOraClob ? ftWideMemo : Kinds[index];
    Params[index]->SetText(data, type);
}

// Binary columns take bytes: raw bytes as they are, hex text decoded again, any other text as
// its own bytes. Never hex characters and never a number.
void TOneByOneExecutor::BindBinary(int index, std::string_view data, TValueMark mark) {
    TUniParam& param = *Params[index];
    if (mark != TValueMark::Bytes && DecodeHex(data, Scratch[index]))
        param.SetBytesRef(Scratch[index], ftBlob);
    else
        param.SetBytes(data, ftBlob);
}

void TOneByOneExecutor::BindNumber(int index, std::string_view data,
                                   bool (*bind)(TUniParam&, std::string_view)) {
    TUniParam& param = *Params[index];
    std::string_view text = TrimView(data);
    if (IsNotApplicableText(text)) {
        param.SetNull(Kinds[index]);
        return;
    }
    if (text.find('(') != std::string_view::npos)
        text = InsideBrackets(text);
    // Plain numbers skip the rewrite: it would give the same digits back.
    if (SqlCreator->GetNumberFormat(index, text) == TNumberFormat::nfNormal && IsPlainNumber(text) &&
        bind(param, text))
        return;
    std::string number = SqlCreator->ParseNumber(index, text, "DB");
    const std::string& separator = SqlCreator->GetNumberParser().DecimalSeparator();
    if (!separator.empty() && separator != ".")
        number = ReplaceAll(number, separator, ".");
    if (!bind(param, number))
        throw EConvertError("'" + number + "' is not a valid " +
                            (IsWholeNumberKind(Kinds[index]) ? "integer" : "floating point") + " value");
}

// "yes" and "no" are read as they are meant; a text that is no boolean is refused rather than
// stored as false.
void TOneByOneExecutor::BindBoolean(int index, std::string_view data) {
    TUniParam& param = *Params[index];
    std::string_view text = TrimView(data);
    if (IsNotApplicableText(text)) {
        param.SetNull(ftBoolean);
        return;
    }
    if (std::optional<bool> value = BooleanOfWord(text)) {
        param.SetBoolean(*value);
        return;
    }
    if (!BindNumberText(param, text))
        throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
    param.SetBoolean(param.Rep() == TUniValueRep::Int64 ? param.IntValue() != 0 : param.FloatValue() != 0);
}

// A source that can say NULL keeps its real day-zero dates; only texts that are no date at all
// become NULL then.
void TOneByOneExecutor::BindDate(int index, std::string_view data, TValueMark mark) {
    std::string_view text = TrimView(data);
    DateValuesLog.append(SqlCreator->GetFieldName(index)).append("=>\"").append(text).append("\"    ");
    const bool noDate =
        mark == TValueMark::Unmarked ? TSqlCreator::IsNullDate(text) : TSqlCreator::IsNoDateText(text);
    if (noDate)
        Params[index]->SetNull(Kinds[index]);
    else
        Params[index]->SetText(SqlCreator->ConvertDate(index, text), ftString);
}

void TOneByOneExecutor::Write(int64_t counter) {
    LastCounter = counter;
    RowUpdated = RowInserted = 0;
    try {
        Query->Execute();
        CountStatement(*Query, RowUpdated, RowInserted);
        ExecuteFollowStatements();
        CountChanges();
    } catch (const std::exception& error) {
        if (LastCounter <= 20 && !DateValuesLog.empty()) {
            TLog::GetLogger().Error("In TUniDBWriter.Write, All Date: " + DateValuesLog);
            DateValuesLog.clear();
        }
        if (const auto* uniError = dynamic_cast<const EUniError*>(&error);
            uniError && DBHelper->IsDestinationFailure(*uniError))
            throw EDestWriteError(error.what());
        RaiseStatementError(error.what());
    }
    if (UseTransactions && CommitInBatches && BatchSize > 0 && (counter + 1) % BatchSize == 0)
        CommitBatch(Connection());
    DateValuesLog.clear();
}

void TOneByOneExecutor::RaiseStatementError(std::string_view message) const {
    TStringList lines;
    lines.SetText(Query->SQL());
    throw Exception(lines.Text() + "\r\n" + std::string(message));
}

} // namespace zandolin
