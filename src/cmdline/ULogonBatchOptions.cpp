/*
 * Validates and writes scripts whose session file also holds the source and target logons, storing
 * those logons before the script itself is written.
 */
#include "cmdline/ULogonBatchOptions.h"

#include "db/UDBLogonOption.h"

namespace zandolin {

namespace {

bool LogonIsValid(TDBLogonOption* option, std::string& errorMessage) {
    if (!option || option->Validate())
        return true;
    errorMessage = option->ErrorMessage;
    return false;
}

} // namespace

bool TLogonBatchOptions::Validate() {
    // Stops at the first failure, so ErrorMessage holds that logon's message, and the file names
    // are checked only once both present logons pass.
    return LogonIsValid(SourceLogonOption, ErrorMessage) && LogonIsValid(TargetLogonOption, ErrorMessage) &&
           TBatchOptions::Validate();
}

void TLogonBatchOptions::WriteBatchFile() {
    StoreLogons(SessionFile, SourceLogonOption, TargetLogonOption);
    TBatchOptions::WriteBatchFile();
}

void StoreLogons(const std::string& sessionFile, TDBLogonOption* source, TDBLogonOption* target) {
    if (source)
        source->SaveToIni(sessionFile, "SourceDB");
    if (target)
        target->SaveToIni(sessionFile, "TargetDB");
}

} // namespace zandolin
