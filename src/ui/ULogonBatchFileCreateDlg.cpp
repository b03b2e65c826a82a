#include "ui/ULogonBatchFileCreateDlg.h"

namespace zandolin {

void RegisterBatchFileDialog() {}

} // namespace zandolin
