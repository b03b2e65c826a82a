// The pictures of this group come with its windows.
#include "ScreenshotContext.h"

namespace zandolin {

void DrawDatabaseTools(TScreenshotContext&) {}

} // namespace zandolin
