#pragma once
// Pairs the columns a source yields with the fields of an existing destination table when the
// session holds no field map for it: by name without regard to case (also with "." ":" "\" "/"
// read as "_"), and only the columns whose names find no field by their order, over the fields
// left. Never by position alone where names say otherwise.

#include "base/UStringList.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TMyIniFile;
class TSourceOptions;
class TTableDestOptions;

struct TColumnPair {
    std::string Source;
    std::string Field;
    bool ByPosition = false;
};

// The name with the characters a field name cannot hold made "_".
std::string Underscored(std::string name);

// One pair per source column, in source order. Raises naming the source columns for which the
// table has no field left.
std::vector<TColumnPair> PairColumns(const TStringList& sourceColumns, const TStringList& destFields,
                                     std::string_view destTable);

// The columns the source will read: its selection, else every column.
TStringList ReadColumnNames(const TSourceOptions& source);

// Leaves out of the source's reading each column that the destination table computes itself (a
// generated column of its name): its values have nowhere to go, and pairing by position would shift
// every later column. The log names them.
void LeaveOutComputedColumns(TSourceOptions& source, const TTableDestOptions& dest);

// Gives the destination one item per column the source reads (but those LeaveOutComputedColumns
// leaves out), paired as above, each with the date format. Columns paired by position are refused,
// naming them, unless the session asks for that (pairsByPosition); then a warning names them.
void MapDestItemsByName(TSourceOptions& source, TTableDestOptions& dest, std::string_view dateFormat,
                        bool pairsByPosition);

// The session's "PairByPosition" flag; written only when set, so other files stay as they were.
bool ReadPairsByPosition(const TMyIniFile& ini, std::string_view section);
void WritePairsByPosition(TMyIniFile& ini, std::string_view section, bool pairsByPosition);

} // namespace zandolin
