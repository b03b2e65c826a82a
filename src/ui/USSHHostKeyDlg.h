#pragma once
// Asks whether to trust an SSH server key seen for the first time: once, always (recorded in the
// program's known-hosts file) or not at all.

#include "platform/ssh/USSHSession.h"

#include <QDialog>

class QWidget;

namespace zandolin {

class TSSHHostKeyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSSHHostKeyDlg(const TSSHServerKey& key, QWidget* parent = nullptr);

    // The answer chosen; Refuse until a choice is made, and when the window is closed.
    TSSHKeyTrust Decision() const { return FDecision; }

    // Shows the window modally and returns the answer.
    static TSSHKeyTrust Ask(const TSSHServerKey& key, QWidget* parent);

private:
    void Decide(TSSHKeyTrust decision);

    TSSHKeyTrust FDecision = TSSHKeyTrust::Refuse;
};

} // namespace zandolin
