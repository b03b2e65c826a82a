/*
 * Puts the logon windows of the source and the target database on two tabs of one dialog and logs
 * both sides on when Ok is pressed. Each window is borrowed from its factory's logon driver.
 * AddPage reparents it into a page and records its window flags, and the destructor hands it back,
 * detached and with those flags restored. LogOnSide connects one side with what its page holds,
 * and Execute reports success only when both drivers are connected.
 */
#include "ui/UDBToDBLogonForm.h"

#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "ui/UDBLogonForm.h"
#include "ui/UHelp.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zandolin {

namespace {

QString ProviderName(TDBObjectFactory* factory) {
    return QString::fromStdString(factory->GetConnection()->ProviderName());
}

} // namespace

TDBToDBLogonForm::TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* target, QWidget* parent)
    : QDialog(parent), Source(source), Target(target), pcLogon(new QTabWidget(this)) {
    setObjectName("DBToDBLogonForm");
    setWindowTitle("Zandolin Logon");
    pcLogon->setObjectName("pcLogon");
    AddPage(Source, "tsSource", " (Source)");
    AddPage(Target, "tsDest", " (Target)");

    auto* buttons = new QDialogButtonBox(this);
    auto* btnHelp = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    auto* btnOk = buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
    auto* btnCancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    btnHelp->setObjectName("btnHelp");
    btnOk->setObjectName("btnOk");
    btnCancel->setObjectName("btnCancel");
    btnOk->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TDBToDBLogonForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TDBToDBLogonForm::btnHelpClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcLogon);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TDBToDBLogonForm::~TDBToDBLogonForm() {
    for (const TEmbeddedForm& embedded : FForms) {
        embedded.Form->hide();
        // Because each window is detached before the dialog is deleted, it does not die with its
        // page the way a Qt child would.
        embedded.Form->setParent(nullptr, embedded.Flags);
    }
}

QWidget* TDBToDBLogonForm::AddPage(TDBObjectFactory* factory, const char* pageName,
                                   const QString& sideCaption) {
    auto* form = dynamic_cast<TDBLogonForm*>(factory->GetLogon()->GetLogonForm());
    // The flags are recorded before setParent with Qt::Widget turns the window into a child, so
    // the destructor can restore them.
    FForms.push_back({form, form->windowFlags()});
    auto* page = new QWidget(pcLogon);
    page->setObjectName(pageName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setParent(page, Qt::Widget);
    layout->addWidget(form, 0, Qt::AlignTop);
    form->SetSideFactories(Source, Target);
    form->SetFormUseMode(fumMultiLogon);
    form->SetConnection(factory->GetConnection()); // again, now that the window knows its side
    form->show();
    // The tab caption reads, for example, "SQLite (Source)".
    pcLogon->addTab(page, ProviderName(factory) + sideCaption);
    return page;
}

bool TDBToDBLogonForm::LogOnSide(TDBObjectFactory* factory, const char* pageName) {
    // A side that is already connected is skipped, so a second Ok after a partial failure only
    // retries the other side.
    if (factory->GetLogon()->IsConnected())
        return true;
    // The page of the side being connected is brought to the front, so any message refers to what
    // is shown.
    pcLogon->setCurrentWidget(pcLogon->findChild<QWidget*>(pageName));
    // the page's window as the user filled it (asking the logon for its window shows it afresh)
    TDBLogonForm* form = FForms[factory == Source ? 0 : 1].Form;
    // FForms holds the source at 0 and the target at 1, the order in which AddPage was called; an
    // exception from ConnectByControls is shown as a warning and counts as not connected.
    try {
        return form->ConnectByControls() && factory->GetLogon()->IsConnected();
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
        return false;
    }
}

void TDBToDBLogonForm::btnOkClick() {
    // Short-circuit: the target is not tried while the source fails.
    if (LogOnSide(Source, "tsSource") && LogOnSide(Target, "tsDest"))
        accept();
}

void TDBToDBLogonForm::btnHelpClick() {
    // Tab 0 is the source page.
    TDBObjectFactory* active = pcLogon->currentIndex() == 0 ? Source : Target;
    ShowHelpTopic(this, LogonHelpTopic(active->GetConnection()->ProviderName()));
}

bool TDBToDBLogonForm::Execute() {
    exec();
    // The exec result is ignored: closing with Cancel still gives true when both sides were
    // already connected.
    return Source->GetLogon()->IsConnected() && Target->GetLogon()->IsConnected();
}

} // namespace zandolin
