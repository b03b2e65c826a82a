#include "session/UColumnPairing.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "engine/UDBTableStruct.h"
#include "session/USessionKeys.h"
#include "session/USourceOptions.h"
#include "session/UTableDestOptions.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zandolin {

namespace {

// The first field not taken yet that equals the name without regard to case, or -1.
int FreeFieldNamed(const TStringList& fields, const std::vector<bool>& taken, std::string_view name) {
    // One taken flag per field lets a field pair with at most one column. Between two equal free
    // fields, the first one wins.
    for (int i = 0; i < fields.Count(); ++i)
        if (!taken[i] && SameText(Trim(fields[i]), name))
            return i;
    return -1;
}

int FreeFieldFor(const TStringList& fields, const std::vector<bool>& taken, const std::string& column) {
    const std::string name = Trim(column);
    const int field = FreeFieldNamed(fields, taken, name);
    // A column "Order.Id" with no field of that name then matches a field "Order_Id".
    return field >= 0 ? field : FreeFieldNamed(fields, taken, Underscored(name));
}

} // namespace

std::string Underscored(std::string name) {
    for (char& c : name)
        if (c == '.' || c == ':' || c == '\\' || c == '/')
            c = '_';
    return name;
}

std::vector<TColumnPair> PairColumns(const TStringList& sourceColumns, const TStringList& destFields,
                                     std::string_view destTable) {
    // One pair per source column, in source order, so the destination items follow the source's
    // order.
    std::vector<TColumnPair> pairs(sourceColumns.Count());
    std::vector<bool> taken(destFields.Count(), false);
    for (int i = 0; i < sourceColumns.Count(); ++i) {
        pairs[i].Source = sourceColumns[i];
        if (const int field = FreeFieldFor(destFields, taken, sourceColumns[i]); field >= 0) {
            pairs[i].Field = destFields[field];
            taken[field] = true;
        }
    }
    // next only moves forward. With fields A, B, C and columns B, X, Y: B takes B by name, X gets
    // A, and Y gets C.
    int next = 0;
    std::vector<std::string> unpaired;
    for (TColumnPair& pair : pairs) {
        if (!pair.Field.empty())
            continue;
        while (next < destFields.Count() && taken[next])
            ++next;
        // Once every field is taken, the column is collected, so the error names all such columns
        // at once.
        if (next == destFields.Count()) {
            unpaired.push_back(pair.Source);
            continue;
        }
        pair.Field = destFields[next];
        pair.ByPosition = true;
        taken[next] = true;
    }
    if (!unpaired.empty())
        throw Exception(fmt::format("The destination table {} has no column for the source columns {}",
                                    destTable, fmt::join(unpaired, ", ")));
    return pairs;
}

TStringList ReadColumnNames(const TSourceOptions& source) {
    // A selection, when one is made, limits the columns; without one, every origin column is read.
    return source.SelectedColumnCount() > 0 ? source.GetSelectedColumnNames() : source.OriginColumns;
}

void LeaveOutComputedColumns(TSourceOptions& source, const TTableDestOptions& dest) {
    const TStringList& generated = dest.GetTableStruct().GetGeneratedColumns();
    if (generated.IsEmpty())
        return;
    const TStringList columns = ReadColumnNames(source);
    std::vector<std::string> kept, leftOut;
    for (const std::string& column : columns)
        (generated.Contains(Trim(column)) ? leftOut : kept).push_back(column);
    if (leftOut.empty())
        return;
    // The selection is rebuilt from the kept columns at their origin indexes. Even a source with
    // no selection before ends up with one, so the computed columns are not read.
    source.ClearColumnSelection();
    for (const std::string& column : kept)
        source.AddSelectedColumn(source.IndexOfOriginColumn(column), column);
    LogRunInfo(fmt::format("The destination table {} computes {} itself: not read from the source",
                           dest.GetItemName(), fmt::join(leftOut, ", ")));
}

void MapDestItemsByName(TSourceOptions& source, TTableDestOptions& dest, std::string_view dateFormat,
                        bool pairsByPosition) {
    // Computed columns leave first, so they neither pair nor use up free fields.
    LeaveOutComputedColumns(source, dest);
    const std::vector<TColumnPair> pairs =
        PairColumns(ReadColumnNames(source), dest.GetTableFieldNames(), dest.GetItemName());
    std::vector<std::string> byPosition;
    for (const TColumnPair& pair : pairs)
        if (pair.ByPosition)
            byPosition.push_back(pair.Source + " -> " + pair.Field);
    // The throw comes before ClearDestItems, so a refused pairing leaves the destination's items
    // as they were.
    if (!byPosition.empty() && !pairsByPosition)
        throw Exception(fmt::format(
            "No field map for the table {} and no column of the same name for some source columns: pairing "
            "them by position ({}) could put their values into other columns. Name the columns as the "
            "table's, give a field map, or set {}=1 to pair them by position.",
            dest.GetItemName(), fmt::join(byPosition, ", "), PairByPositionKey));
    dest.ClearDestItems();
    for (const TColumnPair& pair : pairs)
        dest.AddDestItem({pair.Field, std::string(dateFormat), "", false});
    if (!byPosition.empty())
        LogRunInfo(fmt::format(
            "Warning: no field map for the table {} and no column of the same name: paired by position {}",
            dest.GetItemName(), fmt::join(byPosition, ", ")));
}

bool ReadPairsByPosition(const TMyIniFile& ini, std::string_view section) {
    return ini.ReadBool(section, PairByPositionKey, false);
}

// False deletes the key instead of writing 0. The file holds the key only when it is set, and a
// missing key reads as false.
void WritePairsByPosition(TMyIniFile& ini, std::string_view section, bool pairsByPosition) {
    if (pairsByPosition)
        ini.WriteBool(section, PairByPositionKey, true);
    else if (ini.ValueExists(section, PairByPositionKey))
        ini.DeleteKey(section, PairByPositionKey);
}

} // namespace zandolin
