/*
 * Forwards the main window's questions about one side to the logon and dictionary its factory
 * provides, so SetFactory must be called before any of them.
 */
#include "db/UDBFacade.h"

#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"

namespace zandolin {

bool TDBFacade::Logoff() {
    Factory->GetLogon()->Logoff();
    return !IsConnected();
}

bool TDBFacade::IsConnected() const {
    return Factory->GetLogon()->IsConnected();
}

std::string TDBFacade::GetConnectionDescription() const {
    return Factory->GetDictionary()->GetConnectionDescription();
}

} // namespace zandolin
