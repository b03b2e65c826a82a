// The pictures of this group come with its windows.
#include "ScreenshotContext.h"

namespace zandolin {

void DrawWizards(TScreenshotContext&) {}

} // namespace zandolin
