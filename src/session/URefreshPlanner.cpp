#include "session/URefreshPlanner.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDBTableStruct.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "schema/UTableInfo.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <set>

namespace zandolin {

namespace {

TDBDictionary& DictionaryOf(TDBObjectFactory* factory, std::string_view side) {
    TDBDictionary* dictionary = factory ? factory->GetDictionary() : nullptr;
    if (!dictionary || !dictionary->GetConnection())
        throw Exception("Refresh: the " + std::string(side) + " database is not connected");
    return *dictionary;
}

std::string HexLiteral(std::string_view bytes) {
    std::string text = "0x";
    for (unsigned char c : bytes)
        text += fmt::format("{:02X}", c);
    return text;
}

// The rowversion after a hex literal's ("0x00FF" -> "0x0100"); empty stays empty.
std::string NextRowVersion(std::string hex) {
    for (size_t i = hex.size(); i > 2; --i) {
        char& digit = hex[i - 1];
        if (digit == 'F' || digit == 'f') {
            digit = '0';
            continue;
        }
        digit = digit == '9' ? 'A' : static_cast<char>(digit + 1);
        return hex;
    }
    return hex; // every bit set: no rowversion follows
}

// The type without its size: "varchar(50)" -> "varchar".
std::string BaseType(std::string_view type) {
    return LowerCase(Trim(type.substr(0, type.find('('))));
}

bool IsWholeNumberType(std::string_view type) {
    for (std::string_view whole : {"int", "bigint", "smallint", "tinyint"})
        if (SameText(type, whole))
            return true;
    return false;
}

// Types a modification time is kept in, whose overlap is counted in seconds.
bool IsTimeType(std::string_view baseType) {
    static const std::set<std::string, std::less<>> times = {"datetime", "datetime2", "smalldatetime", "date",
                                                             "datetimeoffset"};
    return times.count(baseType) > 0;
}

std::string WayOf(const std::string& changeColumn) {
    if (changeColumn == TRefreshPlanner::ChangeTrackingWay)
        return "Change Tracking";
    return changeColumn.empty() ? "none (a whole copy)" : "the column " + changeColumn;
}

// A version of Change Tracking as the state keeps it: a whole number and nothing else.
std::optional<int64_t> VersionOf(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

bool IsRowVersionType(std::string_view type) {
    return StartsText("timestamp", type) || StartsText("rowversion", type);
}

} // namespace

TRefreshPlanner::TRefreshPlanner(TTableSourceOptions& source, TTableDestOptions& dest,
                                 std::string sessionFile)
    : Source(source), Dest(dest), SessionFile(std::move(sessionFile)),
      SourceDictionary(DictionaryOf(source.GetDBFactory(), "source")),
      DestDictionary(DictionaryOf(dest.GetDBFactory(), "destination")),
      SourceInfo(SourceDictionary.GetTableInfo(Trim(source.GetSchema()), Trim(source.GetTable()))),
      DestInfo(DestDictionary.GetTableInfo(Trim(dest.GetSchema()), Trim(dest.GetTable()))),
      SourceColumns(source.GetSelectedColumnNames()), Written(dest.GetTableStruct().GetSelectedColumns()) {}

TRefreshPlanner::~TRefreshPlanner() = default;

std::unique_ptr<TRefreshPlan> TRefreshPlanner::Plan() {
    auto plan = std::make_unique<TRefreshPlan>();
    FindKey(*plan);
    const std::string table = Trim(Dest.GetTable());
    const TLoadSettings& settings = Dest.GetTableOptions().Load;
    const std::optional<TChangeTracking> tracking = ReadChangeTracking(*plan);
    plan->State = {table,       SourceIdentity(),
                   SessionFile, tracking ? std::string(ChangeTrackingWay) : FindChangeColumn(),
                   "",          ""};
    TRefreshState stateTable(DestDictionary);
    const std::optional<TRefreshStateRow> state = stateTable.Read(table);
    if (state)
        CheckColumnsUnchanged(*state);
    if (tracking) {
        PlanByChangeTracking(*plan, state, *tracking);
        return plan;
    }
    if (plan->State.ChangeColumn.empty()) {
        LogRunInfo(
            fmt::format("Refresh of {}: the source table has no rowversion column and the session names no "
                        "RefreshColumn, so it is copied whole.",
                        table));
        return plan;
    }
    // Read before the rows, so a row that changes while they are read is read again next time.
    const bool rowVersion = IsRowVersion(plan->State.ChangeColumn);
    plan->State.LastValue =
        rowVersion ? ReadRowVersionMark(plan->State.ChangeColumn) : ReadLastValue(plan->State.ChangeColumn);
    std::string whole = WhyWhole(state, plan->State);
    if (whole.empty() && rowVersion)
        whole = WhyNotFromRowVersion(state->LastValue, plan->State.LastValue);
    plan->Incremental = whole.empty();
    if (!plan->Incremental) {
        LogRunInfo(fmt::format("Refresh of {}: {}, so it is copied whole.", table, whole));
        return plan;
    }
    const std::string& column = plan->State.ChangeColumn;
    const std::string type = SourceInfo->FieldTypes.Values(column);
    // The condition on the column's name as written: quoted for the server, as it is for the log.
    const auto rowsOf = [&](const std::string& name) {
        return rowVersion ? RowVersionRows(name, state->LastValue, plan->State.LastValue)
                          : ChangedSinceRows(name, type, state->LastValue, settings.RefreshOverlap);
    };
    Source.NarrowRows(rowsOf(Quote(column)));
    if (plan->State.LastValue.empty())
        plan->State.LastValue = state->LastValue;
    plan->FindDeletes = settings.RefreshDeletes;
    LogRunInfo(fmt::format("Refresh of {} by its {}: the rows whose {}{}.", table,
                           rowVersion ? "rowversion" : "RefreshColumn", rowsOf(column),
                           plan->FindDeletes ? ", and deletes of the source" : ""));
    return plan;
}

// The server keeps the last change of each primary key with a version; its current version is read
// before the rows, as its documentation advises: a change committed while they are read has a later
// version and is read again by the next run. The changed rows are the table's rows joined to the
// changes; the deleted ones are the changed keys the table no longer has. Neither reads the whole
// table.
void TRefreshPlanner::PlanByChangeTracking(TRefreshPlan& plan, const std::optional<TRefreshStateRow>& state,
                                           const TChangeTracking& tracking) {
    const std::string table = Trim(Dest.GetTable());
    plan.State.LastValue = tracking.Current;
    std::string whole = WhyWhole(state, plan.State);
    if (whole.empty())
        whole = WhyNotSince(state->LastValue, tracking);
    plan.Incremental = whole.empty();
    if (!plan.Incremental) {
        LogRunInfo(fmt::format("Refresh of {}: {}, so it is copied whole.", table, whole));
        return;
    }
    const std::string sourceTable = SourceTableName();
    // The number read back, never the text of the file's state, goes into the statement.
    const std::string changes =
        fmt::format("changetable(changes {}, {}) as zandolin_ct", sourceTable, *VersionOf(state->LastValue));
    std::string match, keys;
    for (const int at : plan.KeyPositions) {
        const std::string column = Quote(SourceColumns[at]);
        match +=
            fmt::format("{}zandolin_ct.{} = zandolin_row.{}", match.empty() ? "" : " and ", column, column);
        keys += (keys.empty() ? "" : ", ") + std::string("zandolin_ct.") + column;
    }
    Source.ReadRowsFrom(fmt::format("{} join {} as zandolin_row on {}", changes, sourceTable, match),
                        "zandolin_row");
    plan.FindDeletes = Dest.GetTableOptions().Load.RefreshDeletes;
    TUniConnection* connection = SourceDictionary.GetConnection();
    plan.ConfirmChangesKept = [connection, sql = MinValidVersionSql(), last = *VersionOf(state->LastValue),
                               table] {
        std::optional<int64_t> minValid;
        ForEachRow(*connection, sql, [&](const TUniFields& row) {
            if (!row[0].IsNull())
                minValid = row[0].AsLargeInt();
        });
        if (!minValid || *minValid > last)
            throw Exception(fmt::format(
                "Refresh of {}: while its changes were read, the source's Change Tracking dropped changes "
                "after version {} (its oldest kept is now {}), so those read may be incomplete. Nothing was "
                "changed; the next run copies the table whole.",
                table, last, minValid ? std::to_string(*minValid) : std::string("none: tracking is off")));
    };
    if (plan.FindDeletes) {
        const std::string sql =
            fmt::format("select {} from {} where not exists (select 1 from {} as zandolin_row "
                        "where {})",
                        keys, changes, sourceTable, match);
        plan.ReadDeletedKeys = [connection, sql](const std::function<void(const TUniFields&)>& row) {
            ForEachRow(*connection, sql, row);
        };
    }
    LogRunInfo(fmt::format("Refresh of {} by Change Tracking: the changes since version {} (the source is at "
                           "version {}){}.",
                           table, state->LastValue, tracking.Current,
                           plan.FindDeletes ? ", and deletes of the source" : ""));
}

// A database restored from an older copy counts its rowversions from lower down again: read from the
// last mark, every change made since would be missed. Marks are hex literals of 8 bytes, so their
// texts compare as the rowversions do.
std::string TRefreshPlanner::WhyNotFromRowVersion(const std::string& last, const std::string& mark) {
    if (mark.empty() || mark.size() != last.size() || mark >= last)
        return {};
    return fmt::format("its last refresh read up to rowversion {}, and the source is now at {} (the database "
                       "was restored or replaced)",
                       last, mark);
}

// Empty when the changes since the last run's version can be read.
std::string TRefreshPlanner::WhyNotSince(const std::string& last, const TChangeTracking& tracking) {
    if (!VersionOf(last))
        return fmt::format("its state holds no version of the source's Change Tracking (\"{}\")", last);
    const auto number = [](const std::string& text) { return VersionOf(text).value_or(0); };
    if (number(last) < number(tracking.MinValid))
        return fmt::format(
            "its last refresh read up to version {} of the source's Change Tracking, older than the "
            "oldest change it still keeps (version {})",
            last, tracking.MinValid);
    if (number(last) > number(tracking.Current))
        return fmt::format(
            "its last refresh read up to version {} of the source's Change Tracking, which is now "
            "at version {} (the database was restored or replaced)",
            last, tracking.Current);
    return {};
}

// The versions when the source database and table have Change Tracking on and its changes are kept
// by the key of the refresh; none otherwise.
std::optional<TRefreshPlanner::TChangeTracking>
TRefreshPlanner::ReadChangeTracking(const TRefreshPlan& plan) const {
    std::optional<TChangeTracking> tracking;
    const std::string sql = fmt::format("select change_tracking_current_version(), {}", MinValidVersion());
    try {
        ForEachRow(*SourceDictionary.GetConnection(), sql, [&](const TUniFields& row) {
            if (!row[0].IsNull() && !row[1].IsNull())
                tracking = TChangeTracking{row[0].AsString(), row[1].AsString()};
        });
    } catch (const std::exception& error) {
        // A server without Change Tracking: the table's changes are found otherwise.
        TLog::GetLogger().Debug(fmt::format("Refresh: no Change Tracking ({}: {})", sql, error.what()));
        return std::nullopt;
    }
    if (tracking && !KeyIsSourcePrimaryKey(plan)) {
        LogRunInfo(
            fmt::format("Refresh of {}: the source tracks the changes of {} by its primary key ({}), which "
                        "is not the key of the refresh ({}), so Change Tracking is not used.",
                        Trim(Dest.GetTable()), SourceTableName(), fmt::join(SourceInfo->KeyColumns(), ", "),
                        fmt::join(plan.KeyColumns, ", ")));
        return std::nullopt;
    }
    return tracking;
}

std::string TRefreshPlanner::MinValidVersion() const {
    return fmt::format("change_tracking_min_valid_version(object_id(N{}))",
                       SourceDictionary.GetHelper()->StringLiteral(SourceTableName()));
}

std::string TRefreshPlanner::MinValidVersionSql() const {
    return "select " + MinValidVersion();
}

bool TRefreshPlanner::KeyIsSourcePrimaryKey(const TRefreshPlan& plan) const {
    const std::vector<std::string> primaryKey = SourceInfo->KeyColumns();
    if (primaryKey.size() != plan.KeyPositions.size())
        return false;
    for (const int at : plan.KeyPositions)
        if (std::none_of(primaryKey.begin(), primaryKey.end(),
                         [&](const std::string& column) { return SameText(column, SourceColumns[at]); }))
            return false;
    return true;
}

// A rowversion never repeats and is given when a row changes, not when its transaction commits:
// rows from the last mark on, up to this run's mark, which no transaction still open lies below.
// The rows at or above it are read by the next run.
std::string TRefreshPlanner::RowVersionRows(const std::string& column, const std::string& last,
                                            const std::string& mark) {
    std::string rows = column + " >= " + last;
    if (!mark.empty())
        rows += " and " + column + " < " + mark;
    return rows;
}

// Values can repeat in a modification time, so its last value is read again; the upsert makes that
// harmless. A time is written when the row changes, and its transaction may commit later: the rows
// of the overlap before the last mark are read again for those.
std::string TRefreshPlanner::ChangedSinceRows(const std::string& column, const std::string& type,
                                              const std::string& last, int overlapSeconds) {
    const std::string base = BaseType(type);
    if (overlapSeconds <= 0 || !IsTimeType(base))
        return column + " >= " + last;
    // A date has no seconds: the overlap is counted from its midnight.
    return fmt::format("{} >= dateadd(second, -{}, cast({} as {}))", column, overlapSeconds, last,
                       base == "date" ? "datetime2" : type);
}

// MIN_ACTIVE_ROWVERSION() is the lowest rowversion of a transaction still open (or the next one
// when none is): every row below it is committed. Without it, the one after @@DBTS (the last
// given), then after the column's maximum: a transaction that commits later with a lower rowversion
// is then missed.
std::string TRefreshPlanner::ReadRowVersionMark(const std::string& column) const {
    const std::string table = Trim(Dest.GetTable());
    const std::vector<std::pair<std::string, bool>> ways = {
        {"select min_active_rowversion()", false},
        {"select @@dbts", true},
        {"select max(" + Quote(column) + ") from " + SourceTableName(), true}};
    std::string failures;
    for (const auto& [sql, last] : ways) {
        try {
            const std::string mark = ReadLiteral(sql);
            if (!failures.empty())
                LogRunInfo(fmt::format("Refresh of {}: the source cannot say which rowversions are still in "
                                       "open transactions ({}); the mark is read by \"{}\", so changes "
                                       "committed while the rows are read may be missed.",
                                       table, failures, sql));
            return last ? NextRowVersion(mark) : mark;
        } catch (const std::exception& error) {
            failures += (failures.empty() ? "" : "; ") + sql + ": " + error.what();
        }
    }
    throw Exception(
        fmt::format("Refresh of {}: the mark of its rowversion cannot be read: {}", table, failures));
}

// Empty when the saved state allows copying only the changed rows.
std::string TRefreshPlanner::WhyWhole(const std::optional<TRefreshStateRow>& state,
                                      const TRefreshStateRow& now) {
    if (!state)
        return "no state of an earlier refresh";
    if (state->Source != now.Source)
        return "its last refresh read another source (" + state->Source + ")";
    if (state->ChangeColumn != now.ChangeColumn)
        return "its last refresh found the changes by " + WayOf(state->ChangeColumn) + ", this one by " +
               WayOf(now.ChangeColumn);
    if (state->LastValue.empty())
        return "its last refresh found no value of " + now.ChangeColumn;
    return {};
}

std::vector<std::string> TRefreshPlanner::KeyOf() const {
    std::vector<std::string> key;
    for (const std::string& part : SplitText(Dest.GetUpdateKey(), ','))
        if (!Trim(part).empty())
            key.push_back(Trim(part));
    if (key.empty())
        key = DestInfo->KeyColumns();
    if (!key.empty())
        return key;
    // A table without a key of its own is found by the source's key, through the column map.
    for (const std::string& column : SourceInfo->KeyColumns()) {
        const int at = SourceColumns.IndexOf(column);
        if (at < 0 || at >= Written.Count())
            return {};
        key.push_back(Written[at]);
    }
    return key;
}

void TRefreshPlanner::FindKey(TRefreshPlan& plan) const {
    const std::string table = Trim(Dest.GetTable());
    plan.KeyColumns = KeyOf();
    if (plan.KeyColumns.empty())
        throw Exception(
            fmt::format("Refresh of {} needs a key to find changed and deleted rows, and neither the "
                        "table nor its source has a primary key: name the key columns in UpdateKey.",
                        table));
    std::string sourceKey;
    for (const std::string& column : plan.KeyColumns) {
        const int at = Written.IndexOf(column);
        if (at < 0 || at >= SourceColumns.Count())
            throw Exception(fmt::format("Refresh of {}: the key column {} is not among the columns written.",
                                        table, column));
        plan.KeyPositions.push_back(at);
        sourceKey += (sourceKey.empty() ? "" : ", ") + Quote(SourceColumns[at]);
    }
    TUniConnection* connection = SourceDictionary.GetConnection();
    const std::string sql = "select " + sourceKey + " from " + SourceTableName();
    plan.ReadSourceKeys = [connection, sql, sourceKey](bool ordered,
                                                       const std::function<void(const TUniFields&)>& row) {
        ForEachRow(*connection, ordered ? sql + " order by " + sourceKey : sql, row);
    };
    plan.WholeNumberKey =
        plan.KeyColumns.size() == 1 &&
        IsWholeNumberType(SourceInfo->FieldTypes.Values(SourceColumns[plan.KeyPositions[0]]));
}

std::string TRefreshPlanner::FindChangeColumn() const {
    const std::string named = Trim(Dest.GetTableOptions().Load.RefreshColumn);
    if (!named.empty()) {
        const int at = SourceInfo->FieldNames.IndexOf(named);
        if (at >= 0)
            return SourceInfo->FieldNames[at];
        // A batch names one column for all its tables; a table without it is refreshed otherwise.
        LogRunInfo(fmt::format("Refresh of {}: {} has no column {} (RefreshColumn).", Trim(Dest.GetTable()),
                               SourceTableName(), named));
    }
    for (const std::string& column : SourceInfo->FieldNames)
        if (IsRowVersion(column))
            return column;
    return {};
}

bool TRefreshPlanner::IsRowVersion(const std::string& column) const {
    return IsRowVersionType(SourceInfo->FieldTypes.Values(column));
}

// The server's own name and the database, so a file refreshed from another server (a test copy
// of the same database, say) starts over instead of comparing unrelated rowversions.
std::string TRefreshPlanner::SourceIdentity() const {
    std::string server;
    ForEachRow(*SourceDictionary.GetConnection(), "select @@servername",
               [&](const TUniFields& row) { server = row[0].IsNull() ? "" : row[0].AsString(); });
    return fmt::format("{}/{}/{}", server, SourceDictionary.GetDatabaseName(), SourceTableName());
}

std::string TRefreshPlanner::ReadLastValue(const std::string& column) const {
    return ReadLiteral("select max(" + Quote(column) + ") from " + SourceTableName());
}

std::string TRefreshPlanner::ReadLiteral(const std::string& sql) const {
    std::string value;
    ForEachRow(*SourceDictionary.GetConnection(), sql, [&](const TUniFields& row) {
        const TUniField& field = row[0];
        switch (field.Rep()) {
        case TUniValueRep::Null:
            value.clear();
            break;
        case TUniValueRep::Bytes:
            value = HexLiteral(field.AsBytes());
            break;
        case TUniValueRep::Int64:
        case TUniValueRep::Double:
        case TUniValueRep::Single:
            value = field.AsString();
            break;
        case TUniValueRep::Text:
            value = SourceDictionary.GetHelper()->StringLiteral(field.AsString());
            break;
        }
    });
    return value;
}

void TRefreshPlanner::CheckColumnsUnchanged(const TRefreshStateRow& state) const {
    const std::string table = Trim(Dest.GetTable());
    const std::string now = TRefreshState(DestDictionary).ColumnsOf(table);
    if (state.Columns == now)
        return;
    throw Exception(fmt::format("Refresh of {}: the table was changed since its last refresh (its columns "
                                "were \"{}\", now \"{}\"). To start "
                                "over with a full copy, run it once with the load type Replace, or delete "
                                "its state: delete from {} where "
                                "dest_table = '{}'",
                                table, state.Columns, now, TRefreshState::TableName,
                                ReplaceAll(table, "'", "''")));
}

std::string TRefreshPlanner::Quote(const std::string& name) const {
    return SourceDictionary.GetHelper()->QuoteIdentifier(name);
}

std::string TRefreshPlanner::SourceTableName() const {
    return SourceDictionary.GetHelper()->QualifyName(Trim(Source.GetSchema()), Trim(Source.GetTable()));
}

} // namespace zandolin
