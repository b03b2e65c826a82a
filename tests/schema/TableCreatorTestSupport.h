#pragma once
// Helpers of the table creation tests: table descriptions written as a list of columns, and a SQLite
// table's structure read back as SQLite itself reports it, one text per column and per index, so
// that tests compare what a created table really is.

#include "platform/uni/UniTestSupport.h"
#include "schema/UTableInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace zandolin::test {

struct TColumn {
    std::string_view Name{}, Type{}, Default{};
    bool PrimaryKey = false, Identity = false, DefaultIsExpression = false;
};

inline std::unique_ptr<TTableInfo> MakeTable(std::string_view table, std::initializer_list<TColumn> columns,
                                             std::string_view schema = "") {
    auto info = std::make_unique<TTableInfo>(schema, table);
    for (const TColumn& c : columns) {
        info->FieldNames.Add(c.Name);
        info->FieldTypes.Add(std::string(c.Name) + "=" + std::string(c.Type));
        info->SetDefaultValue(c.Name, c.Default, c.DefaultIsExpression);
        if (c.PrimaryKey)
            info->PrimaryKeys.SetValue(c.Name, "-1");
        if (c.Identity)
            info->Identities.SetValue(c.Name, "-1");
    }
    return info;
}

inline void AddIndex(TTableInfo& info, std::string_view name, std::string_view columns,
                     std::string_view kind) {
    info.IndexFields.SetValue(name, columns);
    info.IndexKinds.SetValue(name, kind);
}

inline std::string SqlText(std::string_view text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

inline std::vector<std::string> JoinRows(TUniQuery& query) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : ReadAll(query)) {
        std::string line;
        for (const std::string& value : row)
            line += (line.empty() ? "" : " | ") + value;
        lines.push_back(line);
    }
    return lines;
}

// "name | type | notnull | default | pk" per column, in table order.
inline std::vector<std::string> TableColumns(TUniConnection& connection, std::string_view table) {
    TUniQuery query;
    query.SetConnection(&connection);
    query.SetSQL("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(" + SqlText(table) +
                 ")");
    query.Open();
    return JoinRows(query);
}

// "name | unique | columns" per index that a CREATE INDEX made (not the key's own), by name.
inline std::vector<std::string> TableIndexes(TUniConnection& connection, std::string_view table) {
    TUniQuery query;
    query.SetConnection(&connection);
    query.SetSQL("select il.name, il.\"unique\", (select group_concat(name, ',') from "
                 "(select name from pragma_index_info(il.name) order by seqno)) "
                 "from pragma_index_list(" +
                 SqlText(table) + ") il where il.origin = 'c' order by il.name");
    query.Open();
    return JoinRows(query);
}

} // namespace zandolin::test
