#pragma once
// "Zandolin Logon": the logon windows of the source and the target on two pages of one dialog.

#include <QDialog>
#include <vector>

class QTabWidget;

namespace zandolin {

class TDBLogonForm;
class TDBObjectFactory;

class TDBToDBLogonForm : public QDialog {
    Q_OBJECT
public:
    TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* target, QWidget* parent = nullptr);
    // The logon windows belong to their logon drivers: they are taken off the pages again.
    ~TDBToDBLogonForm() override;

    // Shows the dialog modally; true only when both sides are connected afterwards.
    bool Execute();

    // The "Ok" button: each side not connected yet logs on with what its page holds; the dialog
    // closes once both are connected, else the page of the side that could not stays in front with
    // the reason.
    void btnOkClick();

private:
    QWidget* AddPage(TDBObjectFactory* factory, const char* pageName, const QString& sideCaption);
    bool LogOnSide(TDBObjectFactory* factory, const char* pageName);
    void btnHelpClick();

    TDBObjectFactory* Source;
    TDBObjectFactory* Target;
    QTabWidget* pcLogon;
    struct TEmbeddedForm {
        TDBLogonForm* Form;
        Qt::WindowFlags Flags;
    };
    std::vector<TEmbeddedForm> FForms;
};

} // namespace zandolin
