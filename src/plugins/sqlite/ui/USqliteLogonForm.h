#pragma once
// The SQLite logon window: the database file (the destination side may create a new one, asking
// first when Connect names a file that is not there), its password when it is encrypted, and the
// Unicode switch.

#include "ui/UDBLogonForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zandolin {

class TFileNameEdit;

class TSqliteLogonForm : public TDBLogonForm {
    Q_OBJECT
    ZANDOLIN_CLASS(TSqliteLogonForm)
public:
    explicit TSqliteLogonForm(TComponent* owner = nullptr);

    void InitControls() override;
    bool CheckInput() override;
    void BeforeConnect() override;
    void Connect() override;
    std::string GetErrorHint() const override;
    void ShowOption(TDBLogonOption& option) override;
    void StoreOption(TDBLogonOption& option) override;

    // What the "New" button does with the name chosen in its save dialog: puts it into the file field
    // and creates the file (encrypted with the typed password, if any).
    void CreateNewFile(const QString& fileName);

private:
    void BuildControls();
    void btnNewClick();
    std::string FileName() const;
    std::string Password() const;
    bool FileExists() const;

    QComboBox* cbbRecentDatabases;
    TFileNameEdit* edtSqliteFile;
    QLineEdit* edtPassword;
    QCheckBox* chkSavePassword;
    QCheckBox* chkUseUnicode;
    QPushButton* btnNew;
};

} // namespace zandolin
