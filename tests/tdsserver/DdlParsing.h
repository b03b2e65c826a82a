#pragma once
// Pieces of DDL syntax shared by CREATE and ALTER: column options, key column lists, defaults.

#include "Catalog.h"
#include "Lexer.h"

#include <optional>
#include <string>
#include <vector>

namespace zandolin::tds::ddl {

// A word that ends a column's DEFAULT expression (the next column option).
bool EndsColumnPart(const Tok& t);
// Skips [CLUSTERED|NONCLUSTERED]; tells whether it said CLUSTERED.
std::optional<bool> ClusteredOption(const Toks& s, size_t& i, size_t end);
// "(a, b DESC)" at s[i]; i moves past the closing bracket.
std::vector<IndexColumn> IndexColumns(const Toks& s, size_t& i, size_t end);
// "(a, b)" at s[i] as plain names; i moves past the closing bracket.
std::vector<std::string> NameList(const Toks& s, size_t& i, size_t end);
// NO ACTION, CASCADE, SET NULL or SET DEFAULT at s[i]; i moves past it.
ReferentialAction ReferentialActionAt(const Toks& s, size_t& i, size_t end);
// The default as SQL Server shows it in the catalog: ((0)), ('abc'), (N'abc'), (getdate()).
std::string DefaultText(const Toks& s, size_t a, size_t b);
// Text columns compare without regard to case, as the default collation does.
bool IsCharStorage(const SqlType& t);

} // namespace zandolin::tds::ddl
