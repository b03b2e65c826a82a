/*
 * A modal dialog that asks for a session file name. Execute fills the controls from the request,
 * runs the dialog and returns whether it was accepted. Both save buttons go through TryAccept,
 * which has the session manager check the name. Only on success does TryAccept write the checked
 * name and the batch-file choice back into the request. Request points at the caller's object only
 * while Execute runs.
 */
#include "wizard/USessionSaveDlg.h"

#include "ui/UFileNameEdit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zandolin {

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent) : QDialog(parent), FileName(new TFileNameEdit(this)) {
    setObjectName("SessionSaveDlg");
    setWindowTitle("Save Session");
    FileName->setObjectName("edtFileName");
    FileName->SetDialogKind(TFileNameEdit::dkSave);
    FileName->setMinimumWidth(420);
    auto* label = new QLabel(this);
    label->setObjectName("lblFileName");
    label->setBuddy(FileName);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton("&Save", QDialogButtonBox::AcceptRole);
    save->setObjectName("btnSave");
    // "&&" shows a literal ampersand, and "&M" makes M the mnemonic.
    QPushButton* batch = buttons->addButton("Save && &Make Batch File", QDialogButtonBox::ActionRole);
    batch->setObjectName("btnSaveBatch");
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    connect(save, &QPushButton::clicked, this, [this] { TryAccept(false); });
    connect(batch, &QPushButton::clicked, this, [this] { TryAccept(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FileName);
    layout->addWidget(buttons);
}

bool TSessionSaveDlg::Execute(TSessionSaveRequest& request) {
    Request = &request;
    // The '&' prefix makes the label's first letter a mnemonic; through the buddy set in the
    // constructor, it moves focus to the file name edit.
    findChild<QLabel*>("lblFileName")->setText("&" + QString::fromStdString(request.Label));
    FileName->LineEdit()->setAccessibleName(QString::fromStdString(request.Label));
    FileName->SetFileName(QString::fromStdString(request.FileName));
    FileName->SetDefaultExt(QString::fromStdString(request.FileExt));
    FileName->SetFilter(QString::fromStdString(request.FileFilter));
    const bool accepted = exec() == QDialog::Accepted;
    Request = nullptr;
    return accepted;
}

// The dialog stays open while the name cannot be used.
void TSessionSaveDlg::TryAccept(bool makeBatchFile) {
    TSessionFileNameCheck check =
        TSessionManager::CheckSessionFileName(FileName->FileName().toStdString(), Request->FileExt);
    if (!check.Ok) {
        QMessageBox::information(this, "Zandolin", QString::fromStdString(check.Message));
        return;
    }
    Request->FileName = check.FileName;
    Request->MakeBatchFile = makeBatchFile;
    accept();
}

} // namespace zandolin
