#pragma once
// Computed columns and CHECK constraints: their definitions as the catalog shows them, and the type
// SQL Server gives a computed column from its expression.

#include "Catalog.h"
#include "Lexer.h"
#include "Translator.h"

#include <string>

namespace zandolin::tds {

// An expression as SQL Server keeps it in the catalog: within one pair of brackets, column names in
// [ ], numbers in ( ), no blanks around operators: "Price * Qty" gives ([Price]*[Qty]).
std::string DefinitionText(const Toks& s, size_t a, size_t b, const TableDef& table);

// The type of a computed column: a column's own, a CAST's or a typed function's, or what SQL
// Server's rules make of + - * / between them. Throws SqlError for an expression it cannot type.
SqlType ComputedColumnType(const std::string& definition, const TableDef& table,
                           const TranslationContext& context);

} // namespace zandolin::tds
