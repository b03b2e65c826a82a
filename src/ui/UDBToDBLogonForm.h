#pragma once
// "Zandolin Logon": the logon windows of the source and the target on two pages of one dialog.

#include <QDialog>

namespace zandolin {

class TDBObjectFactory;

class TDBToDBLogonForm : public QDialog {
    Q_OBJECT
public:
    TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* target, QWidget* parent = nullptr);
    // Shows the dialog modally; true only when both sides are connected afterwards.
    bool Execute();

private:
    TDBObjectFactory* Source;
    TDBObjectFactory* Target;
};

} // namespace zandolin
