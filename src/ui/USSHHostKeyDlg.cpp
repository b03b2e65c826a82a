/*
 * Shows an SSH server's unrecognised key (server and port, key type with its bit count,
 * fingerprint) under the server's own question, and turns the button the user presses into a trust
 * answer. Ask builds the dialog on the stack, runs it modally and then reads Decision. Each button
 * goes through Decide, which stores the answer before the dialog closes. Escape or closing the
 * window ends the dialog without Decide, so the answer stays at Refuse.
 */
#include "ui/USSHHostKeyDlg.h"

#include "ui/UHelp.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// The minimum width is the text's width plus 16 pixels, so the whole value shows without scrolling
// inside the field. A read-only field can still be selected and copied, but not changed.
QLineEdit* ReadOnlyField(const char* name, const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(text) + 16);
    return field;
}

// The buddy makes the caption's mnemonic (the letter after "&") move focus to the field. The label
// takes the field's parent, so the field must already have one.
void AddRow(QFormLayout* form, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

} // namespace

TSSHHostKeyDlg::TSSHHostKeyDlg(const TSSHServerKey& key, QWidget* parent) : QDialog(parent) {
    setObjectName("SSHHostKeyDlg");
    setWindowTitle("Unknown SSH Server Key");
    InstallHelpKey(this, "ssh_host_key.html");

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    // Line breaks written as "\r\n" become a single "\n", so each line of the question breaks once
    // in the label.
    auto* question = new QLabel(QString::fromStdString(key.Question).replace("\r\n", "\n"), this);
    question->setObjectName("lblQuestion");
    question->setWordWrap(true);
    question->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The icon sits at the top left; the question takes all the remaining width (stretch 1).
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(question, 1);

    auto* form = new QFormLayout;
    AddRow(
        form, "&Server",
        ReadOnlyField("edHost", QString("%1:%2").arg(QString::fromStdString(key.Host)).arg(key.Port), this));
    AddRow(form, "Key &type",
           ReadOnlyField("edKeyType",
                         QString("%1 (%2 bits)").arg(QString::fromStdString(key.TypeName)).arg(key.Bits),
                         this));
    AddRow(form, "&Fingerprint",
           ReadOnlyField("edFingerprint", QString::fromStdString(key.Fingerprint), this));

    auto* buttons = new QDialogButtonBox(this);
    // Both trust buttons have the accept role, so the role alone cannot tell them apart. The
    // clicked handlers below record which one was chosen.
    auto* once = buttons->addButton("Trust &Once", QDialogButtonBox::AcceptRole);
    auto* always = buttons->addButton("Trust &Always", QDialogButtonBox::AcceptRole);
    auto* refuse = buttons->addButton("&Refuse", QDialogButtonBox::RejectRole);
    once->setObjectName("btnTrustOnce");
    once->setToolTip("Connect this time; ask again next time.");
    always->setObjectName("btnTrustAlways");
    always->setToolTip("Connect and remember the key, so it is not asked again.");
    refuse->setObjectName("btnRefuse");
    refuse->setDefault(true); // Enter must not trust a key by accident
    connect(once, &QPushButton::clicked, this, [this] { Decide(TSSHKeyTrust::TrustOnce); });
    connect(always, &QPushButton::clicked, this, [this] { Decide(TSSHKeyTrust::TrustAlways); });
    connect(refuse, &QPushButton::clicked, this, [this] { Decide(TSSHKeyTrust::Refuse); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The window takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    refuse->setFocus();
}

// The answer is stored before reject or accept ends exec, so Decision already holds it when Ask
// reads it.
void TSSHHostKeyDlg::Decide(TSSHKeyTrust decision) {
    FDecision = decision;
    if (decision == TSSHKeyTrust::Refuse)
        reject();
    else
        accept();
}

// The return value of exec is not used, because it cannot tell the two trust answers apart.
// Decision carries the answer instead.
TSSHKeyTrust TSSHHostKeyDlg::Ask(const TSSHServerKey& key, QWidget* parent) {
    TSSHHostKeyDlg dialog(key, parent);
    dialog.exec();
    return dialog.Decision();
}

} // namespace zandolin
