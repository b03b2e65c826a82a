#pragma once
// The "Save Session" dialog: a file name, checked by the session manager's rules before it closes.
#include "session/USessionManager.h"

#include <QDialog>

namespace zandolin {

class TFileNameEdit;

class TSessionSaveDlg : public QDialog, public TSessionSaveDialog {
    Q_OBJECT
public:
    explicit TSessionSaveDlg(QWidget* parent = nullptr);
    bool Execute(TSessionSaveRequest& request) override;

private:
    void TryAccept(bool makeBatchFile);
    TFileNameEdit* FileName;
    TSessionSaveRequest* Request = nullptr;
};

} // namespace zandolin
