/*
 * Adapts the generic writer to SQLite for Replace loads and refreshes. BeforeWork sets the refresh
 * kind and the upsert or replace write mode from RefreshPlan. StartReplace redirects the rows into
 * a shadow table when the replace is atomic. AfterWork refuses a run that ended early, finishes an
 * in-place refresh with its deletes and state, completes the base work, then swaps the shadow in
 * and saves the refresh state inside the swap's transaction. On failure AbortWork drops the shadow
 * and clears the plan. Shadow, RefreshPlan and SqlCreator's write table are the state these calls
 * set and reset.
 */
#include "plugins/sqlite/USqliteWriter.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDBTableStruct.h"
#include "engine/URefreshState.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniParams.h"
#include "plugins/sqlite/USqliteCopyRoom.h"
#include "plugins/sqlite/USqliteKeyDiff.h"
#include "plugins/sqlite/USqliteShadowTable.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

// For example, columns id and region join as "id,region", with no spaces.
std::string JoinKey(const std::vector<std::string>& columns) {
    std::string key;
    for (const std::string& column : columns)
        key += (key.empty() ? "" : ",") + column;
    return key;
}

} // namespace

TSqliteWriter::TSqliteWriter() = default;

TSqliteWriter::~TSqliteWriter() = default;

void TSqliteWriter::SelectWriteMode() {
    // Every load through this writer writes one row at a time.
    WriteMode = "one_by_one";
}

bool TSqliteWriter::InMainDatabase() const {
    // A trimmed empty schema or main, in any case, means the main database.
    const std::string schema = Trim(TableStruct->Schema);
    return schema.empty() || SameText(schema, "main");
}

void TSqliteWriter::CheckCanRefresh() const {
    if (InMainDatabase())
        return;
    throw Exception(fmt::format(
        "Refresh of {0}.{1}: a table of the attached database {0} cannot be refreshed (the state of a "
        "refresh and its swap of the whole table are kept in the main database only). Refresh it in a "
        "session whose destination is that database's file, or load it with Replace.",
        Trim(TableStruct->Schema), TableStruct->TableName));
}

// A refresh writes as a whole Replace or as an upsert of the changed rows by the plan's key.
void TSqliteWriter::BeforeWork() {
    // LastRefresh outlives the plan, which EndRefresh resets, so GetRowChanges can still tell the
    // refresh kind afterwards.
    LastRefresh = !RefreshPlan               ? TRefreshKind::None
                  : RefreshPlan->Incremental ? TRefreshKind::InPlace
                                             : TRefreshKind::Whole;
    if (RefreshPlan) {
        RefreshStarted = std::chrono::steady_clock::now();
        RefreshDeleted = 0;
        // An incremental plan upserts by its key columns; a whole refresh writes as Replace.
        SqlCreator->SetWriteAs(RefreshPlan->Incremental ? "Upsert" : "Replace",
                               JoinKey(RefreshPlan->KeyColumns));
    }
    try {
        TUniDBWriter::BeforeWork();
    } catch (...) {
        AbortWork();
        throw;
    }
}

bool TSqliteWriter::RefreshesInPlace() const {
    return RefreshPlan && RefreshPlan->Incremental;
}

bool TSqliteWriter::CommitsInBatches() const {
    // Batch commits happen only outside an in-place refresh.
    return !RefreshesInPlace();
}

// Tables of attached databases are emptied as before: their indexes would be made again in the
// main database.
bool TSqliteWriter::ReplacesAtomically() const {
    // Whole refreshes and loads that ask for AtomicReplace both go through the shadow, but only in
    // the main database and with a connection.
    return (TableStruct->Load.AtomicReplace || RefreshPlan) && InMainDatabase() && GetConnection();
}

void TSqliteWriter::StartReplace() {
    // Cleared first, so a plain replace writes into the table itself.
    Shadow.reset();
    SqlCreator->SetWriteTable("");
    if (!ReplacesAtomically()) {
        TUniDBWriter::StartReplace();
        return;
    }
    auto shadow = std::make_unique<TSqliteShadowTable>(*GetConnection(), Trim(TableStruct->Schema),
                                                       TableStruct->TableName);
    shadow->Drop(); // a shadow left by a killed run gives its pages back before the room is measured
    // Checked only after the stale shadow is dropped, and before Create.
    CheckRoomForCopy(*GetConnection(), TableStruct->TableName, SourceSize, RefreshPlan != nullptr);
    Shadow = std::move(shadow);
    Shadow->Create();
    // From here on, the insert statements target the shadow.
    SqlCreator->SetWriteTable(Shadow->Name());
    LogRunInfo(fmt::format("Replace of {}: the rows go into {} (room for one more copy of the table "
                           "on disk), which takes the table's place when all are in.",
                           TableStruct->TableName, Shadow->Name()));
}

void TSqliteWriter::AfterWork() {
    try {
        // Runs first, so a loop that ended early reaches neither the deletes nor the swap.
        RefuseUnfinishedRun();
        if (RefreshesInPlace())
            FinishRefreshInPlace();
        // Taken before the base AfterWork. A plain replace with no shadow and no plan then reaches
        // UpdateRefreshState, which forgets the table's refresh state.
        const bool replacedInPlace = !Shadow && !RefreshPlan && SameText(GetLoadType(), "replace");
        TUniDBWriter::AfterWork();
        if (replacedInPlace)
            UpdateRefreshState();
        if (Shadow) {
            // Moved out before Swap, so AbortWork in the catch finds no shadow; Swap drops it
            // itself on failure.
            std::unique_ptr<TSqliteShadowTable> shadow = std::move(Shadow);
            SqlCreator->SetWriteTable("");
            // The state is saved inside the swap's transaction, so it commits only together with
            // the new table.
            shadow->Swap([this] { UpdateRefreshState(); });
        }
    } catch (...) {
        AbortWork();
        throw;
    }
    LogRefreshDone();
    EndRefresh();
}

void TSqliteWriter::LogRefreshDone() const {
    if (!RefreshPlan)
        return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - RefreshStarted).count();
    LogRunInfo(RefreshPlan->Incremental
                   ? fmt::format("Refresh of {}: {} changed rows written, {}, in {:.2f} s.",
                                 TableStruct->TableName, GetRecordCounter(),
                                 RefreshPlan->FindDeletes ? fmt::format("{} deleted", RefreshDeleted)
                                                          : std::string("deletes not looked for"),
                                 seconds)
                   : fmt::format("Refresh of {}: {} rows copied whole, in {:.2f} s.", TableStruct->TableName,
                                 GetRecordCounter(), seconds));
}

void TSqliteWriter::RefuseUnfinishedRun() {
    // Only shadowed replaces and refreshes refuse; a plain replace keeps what it wrote.
    if (!LoopEndedEarly || (!Shadow && !RefreshPlan))
        return;
    throw Exception(
        fmt::format("The {} of {} ended before the last row: the table keeps its rows from before.",
                    RefreshPlan ? "refresh" : "replace", TableStruct->TableName));
}

// Before the commit, so the deletes and the state stand or fall with the changed rows.
void TSqliteWriter::FinishRefreshInPlace() {
    // Deletes are looked for only when every changed row went in.
    if (RefreshPlan->FindDeletes && FailedRecords() == 0) {
        // The source's keys take the form the table's values took when they were written.
        std::vector<std::string> texts(RefreshPlan->KeyPositions.size());
        const auto bindAsWritten = [this, &texts](size_t key, const TUniField& value, TUniParam& param) {
            // KeyPositions maps the key index to the column's position among the written values.
            param.AssignRef(BindAsWritten(RefreshPlan->KeyPositions[key], SourceValueOf(value, texts[key])));
        };
        TSqliteKeyDiff keys(*GetConnection(), TableStruct->TableName, RefreshPlan->KeyColumns, bindAsWritten);
        // A source that lists its deletes is applied as listed; otherwise all of its keys are
        // compared with the table's.
        RefreshDeleted = RefreshPlan->ReadDeletedKeys
                             ? keys.DeleteListed(RefreshPlan->ReadDeletedKeys)
                             : keys.DeleteMissing(RefreshPlan->ReadSourceKeys, RefreshPlan->WholeNumberKey);
    }
    if (RefreshPlan->ConfirmChangesKept)
        RefreshPlan->ConfirmChangesKept();
    UpdateRefreshState();
}

void TSqliteWriter::UpdateRefreshState() {
    TDBDictionary* dictionary =
        TableStruct->GetFactory() ? TableStruct->GetFactory()->GetDictionary() : nullptr;
    // With no dictionary, no refresh state is kept.
    if (!dictionary)
        return;
    TRefreshState state(*dictionary);
    // A Replace, or a whole copy that lost rows, leaves the next refresh a whole copy to make.
    if (!RefreshPlan || (FailedRecords() > 0 && !RefreshPlan->Incremental))
        state.Forget(TableStruct->TableName);
    else if (FailedRecords() == 0)
        state.Save(RefreshPlan->State);
    if (RefreshPlan && FailedRecords() > 0)
        LogRunInfo(fmt::format("Refresh of {}: {} rows did not go in, so the next refresh reads them "
                               "again.",
                               TableStruct->TableName, FailedRecords()));
}

TRowChanges TSqliteWriter::GetRowChanges() {
    if (LastRefresh == TRefreshKind::None)
        return TUniDBWriter::GetRowChanges();
    TRowChanges changes = StrategyChanges();
    // A whole refresh never reports Counted; the deletes come from the in-place run or stay 0.
    changes.Counted = changes.Counted && LastRefresh == TRefreshKind::InPlace;
    changes.Deleted = RefreshDeleted;
    return changes;
}

void TSqliteWriter::AbortWork() {
    // Order matters: the base abort rolls back the shadow's rows, then the shadow is dropped, then
    // the plan is cleared.
    TUniDBWriter::AbortWork();
    AbandonShadow();
    EndRefresh();
}

// After the rollback of what the shadow received since its last commit.
void TSqliteWriter::AbandonShadow() {
    if (!Shadow)
        return;
    // Drop's result and the name are taken before the reset, for the logs below.
    const bool dropped = Shadow->Drop();
    const std::string shadow = Shadow->Name();
    Shadow.reset();
    SqlCreator->SetWriteTable("");
    LogRunInfo("Replace of " + TableStruct->TableName + " abandoned: the table keeps its rows from before.");
    if (!dropped)
        LogRunInfo(fmt::format("The shadow table {0} stays in the file, which has no room to drop it now; "
                               "the next run of {1} drops it (or run DROP TABLE \"{0}\" when there is room).",
                               shadow, TableStruct->TableName));
}

void TSqliteWriter::EndRefresh() {
    if (!RefreshPlan)
        return;
    // Clears the write mode so the next load on this writer writes normally.
    SqlCreator->SetWriteAs("", "");
    RefreshPlan.reset();
}

} // namespace zandolin
