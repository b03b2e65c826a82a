#pragma once
// Translates a SQL Server view definition into a SQLite CREATE VIEW, token by token: names mapped to
// the tables the copy made, TOP to LIMIT, T-SQL's functions, CASTs and "+" between texts to SQLite's
// own. A construct without a sure translation raises EViewNotTranslated naming it; nothing is guessed
// and no half-translated view is ever given.

#include "schema/UViewTranslationError.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandolin {

// A table or view of the source schema that a view may read, and what the destination calls it.
struct TViewSourceObject {
    std::string Name;
    std::string DestName;
    std::vector<std::pair<std::string, std::string>> Columns; // name, SQL Server type
};

// What the views of one schema may read.
struct TViewCatalog {
    std::string Database; // the source database, which three-part names may name
    std::string Schema;
    std::vector<TViewSourceObject> Objects;

    const TViewSourceObject* Find(std::string_view name) const;
};

struct TTranslatedView {
    std::string Sql;                // CREATE VIEW "name" ("column", ...) AS SELECT ...
    std::vector<std::string> Reads; // the catalog's objects it reads, by source name
};

// `columns` are the view's column names as the source describes it; they name the SQLite view's
// columns, whatever its select list's expressions turn into.
TTranslatedView TranslateView(std::string_view definition, std::string_view destName,
                              const std::vector<std::string>& columns, const TViewCatalog& catalog);

// An expression over the columns of one table (a computed column's, a CHECK constraint's) as a
// SQLite expression of the same columns; one that reads the clock or holds a query is refused, since
// SQLite keeps no such expression in a table.
std::string TranslateExpression(std::string_view expression, const TViewSourceObject& table);

} // namespace zandolin
