/*
 * Reads one logon key from the command-line parameters, with its short name as fallback.
 */
#include "db/ULogonKey.h"

#include "base/UStrUtil.h"
#include "base/UStringList.h"

namespace zandolin {

std::string LogonKeyValue(const TStringList& params, const TLogonKey& key) {
    std::string value = Trim(params.Values(key.Name));
    // A value of only blanks trims to empty and so falls back too.
    return value.empty() && !key.ShortName.empty() ? Trim(params.Values(key.ShortName)) : value;
}

} // namespace zandolin
