#pragma once
// T-SQL's date functions as SQLite expressions over the text a copy stores dates in
// ('2024-02-29 13:14:15.997', '2024-02-29'): DATEPART (YEAR, MONTH, DAY), DATEADD and DATEDIFF for
// the parts whose meaning does not depend on the session's settings. The arguments are SQLite
// expressions already; a part that is not translated raises EViewNotTranslated.

#include <string>
#include <string_view>

namespace zandolin {

std::string DatePartSql(std::string_view part, const std::string& date);
std::string DateAddSql(std::string_view part, const std::string& number, const std::string& date);
std::string DateDiffSql(std::string_view part, const std::string& from, const std::string& to);
// GETDATE(), SYSDATETIME() and CURRENT_TIMESTAMP: the local time, in the layout of a copied datetime.
std::string NowSql();

} // namespace zandolin
