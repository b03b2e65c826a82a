/*
 * Drives one write into a destination table through a row-by-row strategy. BeforeWork resets the
 * counts, lets a plug-in refuse the table, empties it for "Replace", prepares it, then creates the
 * executor and binds it to this writer's query and field names. Each row goes BeginRecord, the Set
 * calls, then Write, all forwarded to the executor with RecordCounter as the row number. AfterWork
 * or AbortWork frees the executor and calls FinishTarget. The executor's counts are copied into
 * FinishedChanges first, so GetRowChanges still answers afterwards.
 */
#include "engine/UUniDBWriter.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "engine/UDBTableStruct.h"
#include "engine/UOneByOneExecutor.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

namespace zandolin {

// The query exists from construction on, so SetConnection and GetConnection never meet a null
// query.
TUniDBWriter::TUniDBWriter() : Query(std::make_unique<TUniQuery>()) {}

TUniDBWriter::~TUniDBWriter() = default;

void TUniDBWriter::SetConnection(TUniConnection* connection) {
    Query->SetConnection(connection);
}

TUniConnection* TUniDBWriter::GetConnection() const {
    return Query->Connection();
}

void TUniDBWriter::ExecSQL(std::string_view sql) {
    if (!GetConnection())
        throw Exception("TUniDBWriter: no destination connection");
    GetConnection()->ExecSQL(sql);
}

void TUniDBWriter::BeforeWork() {
    RecordCounter = 0;
    Cancelled = false;
    LoopEndedEarly = false;
    RecordsBegun = 0;
    FinishedChanges = {};
    // Drops a strategy left by a work that never reached AfterWork or AbortWork.
    Executor.reset();
    if (GetFieldNames().IsEmpty())
        throw Exception("FieldNames is not init.");
    CheckBeforeWork();
    // A refusal leaves no executor, so every per-row call then raises through Working.
    if (Cancelled)
        return;
    // A conversion abandoned by an error left its transaction open; rolled back later, it would
    // take the emptying of the table with it.
    if (GetConnection() && GetConnection()->InTransaction())
        GetConnection()->Rollback();
    // The load type is compared in lower case, so "Replace" and "REPLACE" both empty the table.
    if (LowerCase(GetLoadType()) == "replace")
        StartReplace();
    PrepareTarget();
    // PrepareTarget has already run here, so a failure to start the strategy still calls
    // FinishTarget before rethrowing.
    try {
        SelectWriteMode();
        StartExecutor();
    } catch (...) {
        Executor.reset();
        FinishTarget();
        throw;
    }
}

void TUniDBWriter::StartReplace() {
    // Truncate is tried first, and any std::exception from it falls through to the delete
    // statement. A failed delete is rethrown with the statement, two CRLFs and the database's
    // message.
    try {
        ExecSQL(SqlCreator->GetTruncateStatement());
        return;
    } catch (const std::exception&) {
        // not every database knows "truncate table"
    }
    const std::string sql = SqlCreator->GetDeleteStatement();
    try {
        ExecSQL(sql);
    } catch (const std::exception& error) {
        throw Exception(sql + "\r\n" + "\r\n" + error.what());
    }
}

void TUniDBWriter::SelectWriteMode() {
    WriteMode = "one_by_one";
}

// Every write mode runs row by row here: the other strategies are not built.
std::unique_ptr<TDBWriteExecutor> TUniDBWriter::CreateExecutor() const {
    return std::make_unique<TOneByOneExecutor>();
}

void TUniDBWriter::StartExecutor() {
    Executor = CreateExecutor();
    Executor->SetSqlCreator(SqlCreator.get());
    Executor->SetFieldNames(&GetFieldNames());
    Executor->SetQuery(Query.get());
    Executor->SetCommitInBatches(CommitsInBatches());
    Executor->Start();
}

// Must run before the executor is freed, or its counts are lost.
void TUniDBWriter::KeepRowChanges() {
    if (Executor)
        FinishedChanges = Executor->GetRowChanges();
}

TRowChanges TUniDBWriter::StrategyChanges() const {
    return Executor ? Executor->GetRowChanges() : FinishedChanges;
}

TRowChanges TUniDBWriter::GetRowChanges() {
    TRowChanges changes = StrategyChanges();
    const std::string loadType = LowerCase(GetLoadType());
    // Counted stays true only for update and upsert. For example, load type "Insert" gives Counted
    // false even when the strategy counted.
    changes.Counted = changes.Counted && (loadType == "update" || loadType == "upsert");
    return changes;
}

void TUniDBWriter::AfterWork() {
    KeepRowChanges();
    // Moved out first so that Executor is null, and IsWorking false, even when Finish throws.
    std::unique_ptr<TDBWriteExecutor> executor = std::move(Executor);
    try {
        if (executor)
            executor->Finish();
    } catch (...) {
        executor.reset();
        FinishTarget();
        throw;
    }
    executor.reset();
    FinishTarget();
}

void TUniDBWriter::AbortWork() {
    // Read before the reset. FinishTarget runs only when a strategy was running, because
    // BeforeWork's own failure path has already called it.
    const bool working = Executor != nullptr;
    KeepRowChanges();
    Executor.reset();
    TUniConnection* connection = GetConnection();
    if (connection && connection->InTransaction()) {
        connection->Rollback();
        TLog::GetLogger().Info("TUniDBWriter.AbortWork: rows since the last commit were rolled back");
    }
    // A target switched for the work (SQL Server's IDENTITY_INSERT) is switched back even then.
    if (working)
        FinishTarget();
}

TDBWriteExecutor& TUniDBWriter::Working() {
    if (!Executor)
        throw Exception("TUniDBWriter: BeforeWork has not run");
    return *Executor;
}

void TUniDBWriter::BeginRecord() {
    // Counted before the executor call, so a row whose begin fails still counts toward
    // FailedRecords. For example, 10 begun and 8 written gives 2.
    ++RecordsBegun;
    Working().BeginRecord();
}

void TUniDBWriter::SetValue(int index, std::string_view text) {
    Working().SetValue(RecordCounter, index, text);
}

void TUniDBWriter::SetSourceValue(int index, std::string_view text, bool isNull) {
    Working().SetSourceValue(RecordCounter, index, text, isNull ? TValueMark::Null : TValueMark::Text);
}

void TUniDBWriter::SetSourceBytes(int index, std::string_view bytes) {
    Working().SetSourceValue(RecordCounter, index, bytes, TValueMark::Bytes);
}

void TUniDBWriter::SetSourceInteger(int index, int64_t number) {
    Working().SetSourceInteger(RecordCounter, index, number);
}

void TUniDBWriter::SetSourceReal(int index, double number) {
    Working().SetSourceReal(RecordCounter, index, number);
}

const TUniParam& TUniDBWriter::BindAsWritten(int index, const TSourceValue& value) {
    SetSource(index, value);
    const TUniParam* bound = Working().BoundValue(index);
    // A null parameter means the strategy keeps no parameter per column; the error names the write
    // mode.
    if (!bound)
        throw Exception("TUniDBWriter: the write strategy " + WriteMode + " binds no value per column");
    return *bound;
}

void TUniDBWriter::Write() {
    Working().Write(RecordCounter);
    // Incremented only after Write returns, so a throwing row leaves the counter as it was.
    ++RecordCounter;
}

bool TUniDBWriter::ProvidesBadText() {
    // Every mode writes row by row, so a failed row is the source row itself.
    return false;
}

void TUniDBWriter::GetBadText(std::string& text) {
    // Empty text when no strategy is running.
    text = Executor ? Executor->GetBadText() : std::string();
}

void TUniDBWriter::GetDestDesc(std::string& text) {
    text = "To Table: " + SqlCreator->GetQualifiedTableName();
}

} // namespace zandolin
