#pragma once
// "Create Batch File": writes the script that runs a saved session from the command line, after
// storing both logons in the session file.

#include "cmdline/UBatchFileCreator.h"

#include <QDialog>
#include <memory>
#include <string_view>

class QLabel;

namespace zandolin {

class TFileNameEdit;
class TLogonBatchFileCreator;
class TLogonBatchOptions;

class TLogonBatchFileCreateDlg : public QDialog, public TBatchFileDialog {
    Q_OBJECT
    ZANDOLIN_CLASS(TLogonBatchFileCreateDlg)
public:
    // Shows the creator's two logons; the file fields start empty.
    explicit TLogonBatchFileCreateDlg(const TLogonBatchFileCreator& creator, QWidget* parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    void PresetFromSessionFile(std::string_view sessionFile) override;
    bool ShowModal() override;

    const TLogonBatchOptions& Options() const { return *FOptions; }

private:
    void OkClicked();
    void ScheduleTaskClicked();
    // Validates and writes the script and the session's logon sections; false after telling the
    // user what is missing.
    bool CreateScript();
    void CopyFileNames();

    std::unique_ptr<TLogonBatchOptions> FOptions;
    TFileNameEdit* edtSessionFile;
    TFileNameEdit* edtLogFile;
    TFileNameEdit* edtBatchFile;
};

// Installs the dialog as the one the application's script maker opens.
void RegisterBatchFileDialog();

} // namespace zandolin
