#include "ui/UDBLogonForm.h"

namespace zandolin {

void RegisterLogonForms() {}

} // namespace zandolin
