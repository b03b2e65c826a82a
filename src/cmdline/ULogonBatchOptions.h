#pragma once
// Script options that also carry both databases' logons: writing the script first stores the logons
// in the session file's "SourceDB" and "TargetDB" sections, from which the command-line run logs on
// without asking anybody. The script itself never holds a password.

#include "cmdline/UBatchOptions.h"

#include <string>

namespace zandolin {

class TDBLogonOption;

class TLogonBatchOptions : public TBatchOptions {
    ZANDOLIN_CLASS(TLogonBatchOptions)
public:
    // Each present logon's own check first, then the file names.
    bool Validate() override;
    void WriteBatchFile() override;

    TDBLogonOption* SourceLogonOption = nullptr; // not owned; may be absent
    TDBLogonOption* TargetLogonOption = nullptr; // not owned; may be absent
};

// Stores the present logons in the session file's "SourceDB" and "TargetDB" sections (passwords
// protected, the file made 0600), so that the command line runs the session as it stands.
void StoreLogons(const std::string& sessionFile, TDBLogonOption* source, TDBLogonOption* target);

} // namespace zandolin
