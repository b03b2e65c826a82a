#pragma once
// The error limit of a session's items, the file that receives the per-item results, and how many
// source connections a run reads on at once.

#include "session/UDataConvertModel.h"

#include <cstdint>
#include <string>

namespace zandolin {

class TConvertMiscOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TConvertMiscOptions)
public:
    // What a session file without the key gets, and what a new session starts with in every door
    // (the wizard's page, tables= of the command line), so the same session stops at the same row.
    static constexpr int32_t DefaultErrorsToAllow = 50;
    static constexpr int32_t DefaultSourceConnections = 4;

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    // An item stops once more rows than this have failed; 0 or less means no limit.
    int32_t ErrorsToAllow = DefaultErrorsToAllow;
    std::string LogFile;
    // A batch of tables reads this many tables at once, each on a source connection of its own, while
    // it writes them one after another; a large table is read in key ranges on this many connections.
    // 1 reads each table at its turn over the session's connection.
    // Written to the file only when it is not the default, so files stay as they were.
    int32_t SourceConnections = DefaultSourceConnections;
    // The whole-number column a large source is read on in key ranges, one range per connection at a
    // time: a table's by default the first column of its primary key; a query's only when named.
    std::string SplitColumn;
};

} // namespace zandolin
