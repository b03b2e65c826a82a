#pragma once
// The logon window of one database kind.

namespace zandolin {

// Registers the logon windows of both databases and installs their creation into the logon drivers.
void RegisterLogonForms();

} // namespace zandolin
