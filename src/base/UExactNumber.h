#pragma once
// How an exact decimal (decimal, numeric, money) is kept in SQLite without losing a digit: a whole
// number that 64 bits hold as an INTEGER, any other number of at most 15 significant digits (all a
// double keeps) as a REAL, and a longer one as its exact text. The writer binds values by this rule
// and the table creator writes column defaults by it, so a row that takes a default is stored like a
// copied one.

#include <string_view>

namespace zandolin {

enum class TExactNumberClass { Integer, Real, Text };

// A plain decimal number ("-12.50", "+3", ".5"): digits with at most one point and a sign, no
// exponent, no group separators.
bool IsPlainNumber(std::string_view text);

// "12.3400" -> "12.34", "100.00" -> "100", "-0.10" -> "-0.1", "+5" -> "5"; `number` is plain.
std::string_view CanonicalPlainNumber(std::string_view number);

// The class a plain number is kept in; `number` is canonical (above).
TExactNumberClass ExactNumberClass(std::string_view number);

} // namespace zandolin
