#include "ui/UDBToDBLogonForm.h"

#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"

namespace zandolin {

TDBToDBLogonForm::TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* target, QWidget* parent)
    : QDialog(parent), Source(source), Target(target) {
    setObjectName("TDBToDBLogonForm");
    setWindowTitle("Zandolin Logon");
}

bool TDBToDBLogonForm::Execute() {
    exec();
    return Source->GetLogon()->IsConnected() && Target->GetLogon()->IsConnected();
}

} // namespace zandolin
