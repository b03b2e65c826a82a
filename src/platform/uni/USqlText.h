#pragma once
// SQL literals of the database access layer (the general string helpers are in base/UStrUtil.h).

#include "base/UStrUtil.h"

#include <string>
#include <string_view>

namespace zandolin {

// `text` as a SQL string literal: quotes doubled, enclosed in '...' (with N in front when `national`).
std::string QuoteSqlString(std::string_view text, bool national = false);
// `name` as a double-quoted SQL identifier, inner double quotes doubled.
std::string QuoteSqlIdentifier(std::string_view name);

} // namespace zandolin
