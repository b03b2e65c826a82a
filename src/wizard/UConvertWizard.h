#pragma once
// A conversion wizard of one source item into one destination table ("TableToTable",
// "QueryToTable"): source page, target page, summary, convert. The pages are top-level dialogs of
// which one is shown at a time; closing any of them ends the wizard.
#include "wizard/UWizardDlg.h"

#include <memory>
#include <string>
#include <vector>

class QEventLoop;

namespace zandolin {

class TConvertDlg;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TSummaryDlg;

class T1To1Wizard {
public:
    // convertType: "TableToTable" or "QueryToTable".
    explicit T1To1Wizard(const std::string& convertType);
    ~T1To1Wizard();

    // Shows the first page and returns at once (tests); Run waits until the pages are closed.
    void Start();
    void Run();
    // Loads the session file into every control and lands on the summary page.
    void OpenSession(const std::string& fileName);
    void ShowStartOfSession();

    const std::vector<std::unique_ptr<TWizardDlg>>& Pages() const { return PageList; }
    TWizardDlg* VisiblePage() const;
    TConvertSession& Session() const { return *ConvertSession; }
    bool Closed() const { return IsClosed; }

private:
    void Next(TWizardDlg& page);
    void Back(TWizardDlg& page);
    void SourceNext();
    void DestNext();
    void StartConvert();
    void CloseAll(TWizardDlg& sender);
    void MoveTo(TWizardDlg& from, TWizardDlg& to);
    int IndexOf(const TWizardDlg& page) const;

    std::vector<std::unique_ptr<TWizardDlg>> PageList;
    TWizardDlg* SourcePage;
    TWizardDlg* DestPage;
    TSummaryDlg* SummaryPage;
    TConvertDlg* ConvertPage;
    std::unique_ptr<TConvertSession> ConvertSession;
    std::unique_ptr<TConvertSessionViewConfiguration> Configuration;
    bool Closing = false;
    bool IsClosed = false;
    QEventLoop* Loop = nullptr;
};

} // namespace zandolin
