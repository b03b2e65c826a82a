#pragma once
// Decides how "Refresh" copies one source table into one destination table, before its rows are
// read: the key, the column that tells changed rows (the table's rowversion, or the session's
// "RefreshColumn"), whether the saved state allows copying only the changed rows, and, if so,
// narrows the source's rows to them.

#include "base/UStringList.h"
#include "engine/URefreshPlan.h"

#include <memory>
#include <optional>
#include <string>

namespace zandolin {

class TDBDictionary;
class TTableDestOptions;
class TTableInfo;
class TTableSourceOptions;

class TRefreshPlanner {
public:
    // The state's change column of a table whose changes the source tracks (no column is so named).
    static constexpr std::string_view ChangeTrackingWay = "(Change Tracking)";

    // `sessionFile` is kept with the state, for whoever reads it.
    TRefreshPlanner(TTableSourceOptions& source, TTableDestOptions& dest, std::string sessionFile);
    ~TRefreshPlanner();

    // Raises, naming the table, when the table has no key, a key column is not written, the
    // refresh column does not exist, or the table was changed by hand since its last refresh.
    std::unique_ptr<TRefreshPlan> Plan();

private:
    struct TChangeTracking {
        std::string Current;  // CHANGE_TRACKING_CURRENT_VERSION()
        std::string MinValid; // the table's oldest version whose changes are still kept
    };

    void FindKey(TRefreshPlan& plan) const;
    std::optional<TChangeTracking> ReadChangeTracking(const TRefreshPlan& plan) const;
    bool KeyIsSourcePrimaryKey(const TRefreshPlan& plan) const;
    // CHANGE_TRACKING_MIN_VALID_VERSION() of the source table, as an expression and as a query.
    std::string MinValidVersion() const;
    std::string MinValidVersionSql() const;
    void PlanByChangeTracking(TRefreshPlan& plan, const std::optional<TRefreshStateRow>& state,
                              const TChangeTracking& tracking);
    static std::string WhyNotSince(const std::string& last, const TChangeTracking& tracking);
    static std::string WhyNotFromRowVersion(const std::string& last, const std::string& mark);
    static std::string WhyWhole(const std::optional<TRefreshStateRow>& state, const TRefreshStateRow& now);
    std::vector<std::string> KeyOf() const;
    std::string FindChangeColumn() const;
    std::string SourceIdentity() const;
    // The largest value of the change column now, as a literal of the source; empty when none.
    std::string ReadLastValue(const std::string& column) const;
    // The rowversion below which every row is committed, as a literal of the source.
    std::string ReadRowVersionMark(const std::string& column) const;
    // The first column of the statement's one row, as a literal of the source; empty for NULL.
    std::string ReadLiteral(const std::string& sql) const;
    // The condition of the rows to read since the last run's mark.
    static std::string RowVersionRows(const std::string& column, const std::string& last,
                                      const std::string& mark);
    static std::string ChangedSinceRows(const std::string& column, const std::string& type,
                                        const std::string& last, int overlapSeconds);
    bool IsRowVersion(const std::string& column) const;
    void CheckColumnsUnchanged(const TRefreshStateRow& state) const;
    std::string Quote(const std::string& name) const;
    std::string SourceTableName() const;

    TTableSourceOptions& Source;
    TTableDestOptions& Dest;
    std::string SessionFile;
    TDBDictionary& SourceDictionary;
    TDBDictionary& DestDictionary;
    std::unique_ptr<TTableInfo> SourceInfo;
    std::unique_ptr<TTableInfo> DestInfo;
    // Column i of the source's selection is written into column i of the destination's.
    TStringList SourceColumns;
    TStringList Written;
};

} // namespace zandolin
