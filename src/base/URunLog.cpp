#include "base/URunLog.h"

#include "base/ULog.h"

namespace zandolin {

void LogRunInfo(std::string_view text) {
    TLog::GetLogger().Info(text);
    TLog::GetLogger("cmdline").Info(text);
}

} // namespace zandolin
