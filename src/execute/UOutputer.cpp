#include "execute/UOutputer.h"

#include "app/UFileLogAppender.h"

namespace zandolin {

void TOutputer::Output(std::string_view text) {
    if (!FileName.empty())
        WriteLogLine(FileName, text);
}

} // namespace zandolin
