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
    return LogonIsValid(SourceLogonOption, ErrorMessage) && LogonIsValid(TargetLogonOption, ErrorMessage) &&
           TBatchOptions::Validate();
}

void TLogonBatchOptions::WriteBatchFile() {
    if (SourceLogonOption)
        SourceLogonOption->SaveToIni(SessionFile, "SourceDB");
    if (TargetLogonOption)
        TargetLogonOption->SaveToIni(SessionFile, "TargetDB");
    TBatchOptions::WriteBatchFile();
}

} // namespace zandolin
