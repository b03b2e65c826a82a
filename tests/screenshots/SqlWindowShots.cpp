// The pictures of this group come with its windows.
#include "ScreenshotContext.h"

namespace zandolin {

void DrawSqlWindow(TScreenshotContext&) {}

} // namespace zandolin
