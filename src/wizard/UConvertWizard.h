#pragma once
// The conversion wizards: the pages that build one session of a kind, one shown at a time, and the
// run on the last page. One subclass per shape of session: one source item into one table
// ("TableToTable", "QueryToTable"), several similar tables into one ("TableSetToTable"), a batch
// of tables into tables ("TableSetToTableSet"). The pages are top-level dialogs; closing any of
// them ends the wizard.
#include "wizard/UWizardDlg.h"

#include <memory>
#include <string>
#include <vector>

class QEventLoop;

namespace zandolin {

class TConvertDlg;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertTypeOptions;
class TSummaryDlg;

class TConvertWizard {
public:
    virtual ~TConvertWizard();

    // Shows the first page and returns at once (tests); Run waits until the pages are closed.
    void Start();
    void Run();
    // Loads the session file into every control and lands on the summary page.
    void OpenSession(const std::string& fileName);
    void ShowStartOfSession();

    const std::vector<std::unique_ptr<TWizardDlg>>& Pages() const { return PageList; }
    TWizardDlg* VisiblePage() const;
    TConvertSession& Session() const { return *ConvertSession; }
    TConvertSessionViewConfiguration& Configuration() const { return *ViewConfiguration; }
    bool Closed() const { return IsClosed; }

protected:
    explicit TConvertWizard(const std::string& convertType);
    // Builds the pages, the session and its controllers; the subclass's constructor calls it, once
    // its overrides are in place.
    void Build();

    // Appends the source page(s) and returns the first.
    virtual TWizardDlg* CreateSourcePages() = 0;
    // The item-map page, where the kind has one.
    virtual TWizardDlg* CreateMapPage() { return nullptr; }
    // (step name, description) of each page in order.
    virtual TWizardSteps FillSteps() const = 0;
    virtual void AfterPackagesCreated() {}
    virtual void SourceNext() = 0;
    virtual void DestNext() = 0;
    virtual void MapNext() {}

    TWizardDlg* AddPage(std::unique_ptr<TWizardDlg> page);
    void MoveTo(TWizardDlg& from, TWizardDlg& to);
    // The summary of the session, shown in place of the page.
    void ShowSummaryFrom(TWizardDlg& page);
    // The set source page: the chosen tables reach the model, the first becomes the current
    // source and the source-changed cascade runs; then the destination page.
    void SetSourceNext();
    // The summary page's text: what the run will do, so that a load type picked by a slip shows
    // before Convert.
    std::string SummaryText() const;
    // The target and what the run does to it.
    virtual std::string PlanText() const;
    std::string ErrorLimitText() const;
    // The chosen schema and tables of a set source; empty for one source.
    std::string SourceChoiceKey() const;
    // The page of one destination table: its checks, then its column map reaches the preview.
    void TableDestNext();

    std::unique_ptr<TConvertTypeOptions> TypeOptions;
    TWizardDlg* SourcePage = nullptr;
    TWizardDlg* DestPage = nullptr;
    TWizardDlg* MapPage = nullptr;
    TSummaryDlg* SummaryPage = nullptr;
    TConvertDlg* ConvertPage = nullptr;

private:
    void Next(TWizardDlg& page);
    void Back(TWizardDlg& page);
    void StartConvert();
    void CloseAll(TWizardDlg& sender);
    void ConnectPages();
    int IndexOf(const TWizardDlg& page) const;

    std::vector<std::unique_ptr<TWizardDlg>> PageList;
    std::unique_ptr<TConvertSession> ConvertSession;
    std::unique_ptr<TConvertSessionViewConfiguration> ViewConfiguration;
    std::string NotifiedSourceChoice; // the source set the destination pages were last told of
    bool Closing = false;
    bool IsClosed = false;
    QEventLoop* Loop = nullptr;
};

// One table or one query into one table.
class T1To1Wizard : public TConvertWizard {
public:
    // convertType: "TableToTable" or "QueryToTable".
    explicit T1To1Wizard(const std::string& convertType);

protected:
    TWizardDlg* CreateSourcePages() override;
    TWizardSteps FillSteps() const override;
    void SourceNext() override;
    void DestNext() override;
};

// Several similar tables appended into one table.
class TNTo1Wizard : public TConvertWizard {
public:
    TNTo1Wizard();

protected:
    TWizardDlg* CreateSourcePages() override;
    TWizardSteps FillSteps() const override;
    void SourceNext() override { SetSourceNext(); }
    void DestNext() override;
};

// A batch of tables, each into a table of its own.
class TNToNWizard : public TConvertWizard {
public:
    TNToNWizard();

protected:
    TWizardDlg* CreateSourcePages() override;
    TWizardDlg* CreateMapPage() override;
    TWizardSteps FillSteps() const override;
    void AfterPackagesCreated() override;
    void SourceNext() override { SetSourceNext(); }
    void DestNext() override;
    void MapNext() override;
    std::string PlanText() const override;
};

// The wizard of a kind ("TableToTable", "QueryToTable", "TableSetToTable", "TableSetToTableSet").
std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType);

} // namespace zandolin
