#pragma once
// The SQL Server types of the items of a query's outer select list, for result columns that do not
// come straight from a table: literals, variables, CAST/CONVERT and functions of known type.

#include "Translator.h"

#include <vector>

namespace zandolin::tds {

// One entry per item; empty when the list has a star (its columns cannot be counted here).
std::vector<SelectItem> OuterSelectItems(const Toks& toks, size_t from, size_t to,
                                         const TranslationContext& context);

} // namespace zandolin::tds
