#pragma once
// Small text helpers of the database access layer.

#include <string>
#include <string_view>

namespace zandolin {

// ASCII case-insensitive comparison (SQL keywords, option and parameter names).
bool SameText(std::string_view a, std::string_view b);
std::string_view TrimView(std::string_view text);
std::string LowerCase(std::string_view text);

// `text` as a SQL string literal: quotes doubled, enclosed in '...' (with N in front when `national`).
std::string QuoteSqlString(std::string_view text, bool national = false);
// `name` as a double-quoted SQL identifier, inner double quotes doubled.
std::string QuoteSqlIdentifier(std::string_view name);

} // namespace zandolin
