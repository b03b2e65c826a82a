#pragma once
// How a logon window is used: to test a logon in the settings, as the one logon dialog, as one page
// of the two-sided dialog, or to switch a side to another database.

namespace zandolin {

enum TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

} // namespace zandolin
