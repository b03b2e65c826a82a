#pragma once
// Translates a T-SQL expression or query into SQLite SQL: quoting, schema-qualified and catalog
// names, TOP n, T-SQL functions and literals. It also guesses the SQL Server type of each item of
// the outer select list, for columns that do not come straight from a table.

#include "Lexer.h"
#include "SqlTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace zandolin::tds {

// What the translator needs to know about the session.
class TranslationContext {
public:
    virtual ~TranslationContext() = default;
    virtual std::string CurrentDatabase() const = 0;
    // Value of @@name as SQL literal text, nothing when unknown.
    virtual std::optional<std::string> SystemVariable(const std::string& lowerName) const = 0;
    // Declared type of a session variable (@name), nothing when not declared.
    virtual std::optional<SqlType> VariableType(const std::string& lowerName) const = 0;
    // CHANGETABLE(CHANGES schema.table, last) as a SQLite subquery; `lastVersion` is SQLite SQL.
    virtual std::string ChangeTable(const std::string& schema, const std::string& table,
                                    const std::string& lastVersion) const;
};

// An item of the outer select list.
struct SelectItem {
    std::optional<SqlType> Type; // known when the item is a literal, a variable or a typed function
    bool Unnamed = false;        // an expression without alias: the column has no name
};

struct Translation {
    std::string Sql;
    std::vector<std::string> Variables; // lower-case names (without @) the statement reads
    std::vector<SelectItem> Items;      // outer select list; empty when it has a *
    bool UsesCatalog = false;
};

Translation Translate(const Toks& toks, size_t from, size_t to, const TranslationContext& context);
inline Translation Translate(const Toks& toks, const TranslationContext& context) {
    return Translate(toks, 0, toks.size(), context);
}

// The SQL Server type a CAST or CONVERT target names, from its tokens ("decimal ( 10 , 2 )").
std::optional<SqlType> TypeFromTokens(const Toks& toks, size_t& i, size_t end);

std::string QuoteSqliteName(const std::string& name);
std::string QuoteSqliteString(const std::string& text);

// Index of the token that closes the bracket opened at `open`, or `end` when unbalanced.
size_t MatchingParen(const Toks& toks, size_t open, size_t end);

} // namespace zandolin::tds
