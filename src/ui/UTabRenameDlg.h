#pragma once
// "Rename Tab Name": asks for a new name for a tab.

#include <QDialog>

class QLineEdit;

namespace zandolin {

class TTabRenameDlg : public QDialog {
    Q_OBJECT
public:
    TTabRenameDlg(const QString& currentName, QWidget* parent = nullptr);
    QString NewName() const;

private:
    QLineEdit* edtNewName;
};

} // namespace zandolin
