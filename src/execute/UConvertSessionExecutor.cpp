#include "execute/UConvertSessionExecutor.h"

#include "base/UApp.h"
#include "base/UExceptionStat.h"
#include "base/ULog.h"
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "engine/UConvertItem.h"
#include "engine/UGridDataConverter.h"
#include "engine/USourcePrefetcher.h"
#include "execute/UBatchOutputer.h"
#include "execute/UConvertOutputer.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USessionViews.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

TLogger& Log() {
    return TLog::GetLogger();
}

std::string MessageOf(const std::exception& error) {
    return error.what();
}

} // namespace

TConvertSessionExecutor::TConvertSessionExecutor() : Converter(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TTaskSession* session) {
    TSessionExecutor::SetSession(session);
    ConvertSession = TRttiUtil::Cast<TConvertSession>(session);
    Converter->SetItem(ConvertSession ? &ConvertSession->GetItem() : nullptr);
}

bool TConvertSessionExecutor::Execute() {
    if (TApp::IsGUI() && ConvertSession)
        ConvertSession->DumpToRecentFile();
    bool result = false;
    try {
        if (!ConvertSession)
            throw Exception("No session to execute.");
        ItemCount = ConvertSession->GetItemCount();
        if (BatchOutputer) {
            BatchOutputer->Clear();
            BatchOutputer->SetItemCount(ItemCount);
        }
        ConvertOutputer = TRttiUtil::Cast<TConvertOutputer>(Outputer);
        if (!ConvertOutputer)
            throw Exception("No outputer to report to.");
        ConvertOutputer->SetStatus(&Converter->GetStatus());
        ConvertOutputer->Attach();
        DoExecute();
        result = true;
    } catch (const std::exception& e) {
        if (Outputer)
            Outputer->Output(e.what());
        Log().Error("In TConvertSessionExecutor.Execute, " + MessageOf(e));
    }
    // The status raises events only during a run; the outputer may not outlive this executor.
    if (ConvertOutputer)
        ConvertOutputer->Detach();
    TExceptionStat::ReportErrors("Convert Has Exception.");
    return result;
}

void TConvertSessionExecutor::Stop() {
    Stopped = true;
    Converter->Stop();
    if (Prefetcher) // a turn waiting for its table to open ahead waits no more
        Prefetcher->Cancel();
    if (Outputer)
        Outputer->Output("Stopped");
}

void TConvertSessionExecutor::DoExecute() {
    const std::string word = TConvertTypeOptions::GetPluralWord(ConvertSession->GetTypeOptions().SourceType);
    TotalRecords = 0;
    FailedItems.Clear();
    SucceededItems.Clear();
    Report("Start Convert");
    int begun = 0;
    LastPairFailed = false;
    Prefetcher = NewPrefetcher();
    for (int i = 0; i < ItemCount && !Stopped; ++i) {
        ++begun;
        if (Prefetcher)
            Prefetcher->MoveTo(i);
        std::string itemName;
        LastPairFailed = !ConvertPair(i, itemName);
        if (LastPairFailed)
            FailedItems.Add(itemName);
        else
            FinishPair(i, itemName);
    }
    Prefetcher.reset(); // the readers ahead end with the loop, a stopped one too
    ShareReadAhead(0);
    if (!Stopped)
        CreateViews();
    Stopped = false;
    Report(fmt::format("Total Convert Records: {}", TotalRecords));
    Report("End Convert");
    ReportSummary(begun, word);
    if (BatchOutputer)
        BatchOutputer->Finish(TotalRecords);
    ConvertSession->GetSourceSetOptions().SetSucceeded(SucceededItems);
}

bool TConvertSessionExecutor::ConvertPair(int index, std::string& itemName) {
    try {
        if (LastPairFailed)
            RestoreConnections();
    } catch (const std::exception& e) {
        ReportFailure(fmt::format("RestoreConnections({})", index), e,
                      "The connections could not be opened again after the item before failed: this item was "
                      "not converted.");
        itemName = PairName(index);
        return false;
    }
    try {
        ShareReadAhead(index);
        ConvertSession->ConfigOne(index);
        itemName = ConvertSession->GetSourceSetOptions().GetSourceOptions().GetSourceDesc();
    } catch (const std::exception& e) {
        ReportFailure(fmt::format("ConvertSession.ConfigOne({})", index), e,
                      "The item could not be prepared (its tables or columns could not be read or made): "
                      "nothing of it was converted.");
        if (itemName.empty())
            itemName = PairName(index);
        return false;
    }
    if (!ConvertSession->GetItem().LoadsData())
        return true;
    try {
        Converter->Execute();
    } catch (const std::exception& e) {
        std::string reason(Converter->GetCurrentStep());
        if (reason.empty())
            reason = MessageOf(e);
        Log().Debug(
            fmt::format("MaybeExceptReason: {} , DataIndex: {}. ", reason, Converter->GetRecordIndex()));
        ReportFailure("GridDataConverter.Execute", e,
                      "The error above stopped the copy of this item's rows: the item failed.");
        return false;
    }
    return true;
}

// The views of a copied schema follow its tables; a failure to read them costs the views, not the run.
void TConvertSessionExecutor::CreateViews() {
    try {
        CreateViewsOfBatch(*ConvertSession);
    } catch (const std::exception& e) {
        const std::string message = "Views not created: " + MessageOf(e);
        Outputer->Output(message);
        Log().Error(message);
    }
}

std::unique_ptr<TSourcePrefetcher> TConvertSessionExecutor::NewPrefetcher() const {
    const int readers = ConvertSession->GetMiscOptions().SourceConnections;
    TDBObjectFactory* source = TSourceOptions::SideFactory();
    std::vector<TSourceTable> tables = ConvertSession->GetSourceTables();
    // A source that is also the destination (one file) is never read beside its writer.
    const bool ownSource = source && source != TDestOptions::SideFactory() && source->GetConnection();
    if (readers <= 1 || ItemCount <= 1 || tables.empty() || !ownSource)
        return nullptr;
    // A window run keeps answering while a table's turn waits for it to open ahead.
    TConvertStatus& status = Converter->GetStatus();
    return std::make_unique<TSourcePrefetcher>(*source->GetConnection(), std::move(tables), readers,
                                               [&status] { status.ProcessMessages(); });
}

// The source's sample, the source table's description and the item's reader come from what was read
// ahead for the pair, if anything.
void TConvertSessionExecutor::ShareReadAhead(int index) const {
    TSourceOptions& source = ConvertSession->GetSourceSetOptions().GetSourceOptions();
    TConvertItem& item = ConvertSession->GetItem();
    source.ReadAhead = item.ReadAhead = Prefetcher.get();
    source.ReadAheadIndex = item.ItemIndex = index;
    TDBObjectFactory* factory = TSourceOptions::SideFactory();
    if (!factory || !factory->GetDictionary())
        return;
    TDBDictionary::TReadAhead answers;
    if (Prefetcher)
        answers = [prefetcher = Prefetcher.get(), index](std::string_view schema, std::string_view table) {
            return prefetcher->AnswersFor(index, schema, table);
        };
    factory->GetDictionary()->SetReadAhead(std::move(answers));
}

// A pair that failed before its source was configured is named by the item map.
std::string TConvertSessionExecutor::PairName(int index) const {
    std::string name = ConvertSession->GetItemMapOptions().GetItemName(index);
    return name.empty() ? fmt::format("Item on index: {}", index) : name;
}

void TConvertSessionExecutor::RestoreConnections() const {
    TDBObjectFactory* source = TSourceOptions::SideFactory();
    TDBObjectFactory* dest = TDestOptions::SideFactory();
    for (TDBObjectFactory* factory : {source, dest == source ? nullptr : dest})
        if (factory && factory->GetLogon())
            factory->GetLogon()->RestoreConnection();
}

void TConvertSessionExecutor::FinishPair(int index, const std::string& itemName) {
    const bool finished = AfterConvertOne(index);
    // A pair that only creates its table never ran the converter, whose counts are a previous pair's.
    const bool loaded = ConvertSession->GetItem().LoadsData();
    const TConvertStatus& status = Converter->GetStatus();
    const int64_t records = loaded ? status.ConvertedRows : 0;
    TotalRecords += records;
    const bool partly = !finished || (loaded && (Converter->IsStopped() || status.FailedRows > 0));
    (partly ? FailedItems : SucceededItems).Add(itemName);
    ReportPairStatus(partly ? StatusPartly : StatusSuccess, records);
}

// The indexes of a created table are made here: a table without the indexes asked for is only partly
// converted, so the failure is reported as an error rather than a debug note.
bool TConvertSessionExecutor::AfterConvertOne(int index) {
    try {
        ConvertSession->AfterConvertOne(index);
        return true;
    } catch (const std::exception& e) {
        const std::string message =
            fmt::format("ConvertSession.AfterConvertOne({}): {}", index, MessageOf(e));
        Outputer->Output(message);
        Log().Error(message);
        return false;
    }
}

void TConvertSessionExecutor::ReportSummary(int begun, const std::string& word) {
    if (ItemCount <= 1)
        return;
    const int failed = FailedItems.Count();
    Report(fmt::format("Total {} {}", ItemCount, word));
    Report(fmt::format("Converted {} {}", begun, word));
    Report(fmt::format("Succeeded {} {}", begun - failed, word));
    Report(fmt::format("Failed (partly) {} {}", failed, word));
    if (failed == 0)
        return;
    Report(fmt::format("Failed (partly) {}:", word));
    for (const std::string& name : FailedItems)
        Report(name);
}

void TConvertSessionExecutor::Report(std::string_view text) {
    Outputer->Output(text);
    Log().Debug(text);
}

// The place names the step for a developer; `meaning` says to the user what the failure cost.
void TConvertSessionExecutor::ReportFailure(std::string_view place, const std::exception& error,
                                            std::string_view meaning) {
    const std::string message = MessageOf(error);
    Outputer->Output("Convert Failed");
    Outputer->Output(fmt::format("ConvertSessionExecutor.Convert {} Exception", place));
    Outputer->Output(message);
    Outputer->Output(std::string(meaning));
    if (Trim(message) == "I/O error 32")
        Outputer->Output("Please close data file if it is opened in other application.");
    ReportPairStatus(StatusFailed, 0);
    Log().Error(fmt::format("In {}, {}\r\n{}", place, message, meaning));
}

void TConvertSessionExecutor::ReportPairStatus(std::string_view status, int64_t records) {
    if (!BatchOutputer)
        return;
    // The names are read from the selected options, which may be half-configured after a failure.
    auto name = [](auto getName) {
        try {
            return getName();
        } catch (const std::exception&) {
            return std::string();
        }
    };
    BatchOutputer->SetSourceItem(
        name([this] { return ConvertSession->GetSourceSetOptions().GetSourceOptions().GetItemName(); }));
    BatchOutputer->SetStatus(status);
    if (status != StatusFailed)
        BatchOutputer->SetRecords(records);
    BatchOutputer->SetDestItem(
        name([this] { return ConvertSession->GetDestSetOptions().GetDestOptions().GetItemName(); }));
}

} // namespace zandolin
