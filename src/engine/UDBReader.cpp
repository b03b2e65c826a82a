/*
 * Answers a database reader's counts, descriptions and rejected-row file name from the fields the
 * concrete reader fills in.
 */
#include "engine/UDBReader.h"

#include "base/UFileUtil.h"
#include "base/UFolders.h"
#include "base/UStrUtil.h"

#include <algorithm>

namespace zandolin {

int64_t TDBReader::GetRowCount() {
    return RowCount;
}

int TDBReader::GetColumnCount() {
    return ColumnNames.Count();
}

std::string TDBReader::GetSourceDesc() {
    // A table without a schema is named bare, as "From Table: orders".
    if (SourceKind == "Table")
        return "From Table: " + (Schema.empty() ? TableName : Schema + "." + TableName);
    return "From Query: " + Abbreviate(Sql, 256, 40, 20);
}

std::string TDBReader::GetBadFileName() {
    std::string folder = IncludeTrailingPathDelimiter(GetDocumentsFolder()) + "Zandolin";
    ForceFolders(folder);
    // A "/" in a table name would point into another folder.
    std::string name = LowerCase(TableName);
    std::replace(name.begin(), name.end(), '/', '_');
    return folder + "/" + name + "_bad.csv";
}

} // namespace zandolin
