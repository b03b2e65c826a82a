#include "wizard/UConvertWizard.h"

#include "app/UApp.h"
#include "app/UConvertApp.h"
#include "app/UException.h"
#include "app/ULog.h"
#include "app/ULogger.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UTableDestOptions.h"
#include "wizard/UConvertSessionViewConfiguration.h"
#include "wizard/UDataConvertController.h"
#include "wizard/UWizardPages.h"
#include "wizard/UWizardTools.h"

#include <QEventLoop>

namespace zandolin {

namespace {

std::unique_ptr<TWizardDlg> NewSourcePage(const std::string& sourceType) {
    if (sourceType == "Table")
        return std::make_unique<TOpenTableDlg>();
    if (sourceType == "Query")
        return std::make_unique<TOpenQueryDlg>();
    throw Exception("Error ItemType/DlgType: " + sourceType + "/Source");
}

TConvertSessionObjectFactory& SessionFactory() {
    TConvertSessionObjectFactory* factory = TConvertApp::ProcessSessionObjectFactory();
    if (!factory)
        throw Exception("No session object factory");
    return *factory;
}

} // namespace

T1To1Wizard::T1To1Wizard(const std::string& convertType) {
    auto typeOptions = TConvertTypeOptions::FromConvertType(convertType);
    PageList.push_back(NewSourcePage(typeOptions->SourceType));
    SourcePage = PageList.back().get();
    PageList.push_back(std::make_unique<TSetTableDlg>());
    DestPage = PageList.back().get();
    auto summary = std::make_unique<TPreviewSummaryDlg>();
    SummaryPage = summary.get();
    PageList.push_back(std::move(summary));
    auto convert = std::make_unique<TOutputDlg>();
    ConvertPage = convert.get();
    PageList.push_back(std::move(convert));

    for (auto& page : PageList) {
        page->OnBack = [this](TWizardDlg& sender) { Back(sender); };
        page->OnNext = [this](TWizardDlg& sender) { Next(sender); };
        page->OnClose = [this](TWizardDlg& sender) { CloseAll(sender); };
    }
    ConvertPage->OnStop = [this](TWizardDlg&) { Configuration->Stop(); };
    ConvertPage->OnSaveSession = [this](TWizardDlg&) { Configuration->SaveSession(); };
    ConvertPage->OnCanClose = [this] { return Configuration->CanClose(); };
    ConvertPage->OnView = [this](TWizardDlg& sender) {
        if (auto* dest =
                dynamic_cast<TTableDestOptions*>(&ConvertSession->GetDestSetOptions().GetDestOptions()))
            ShowTableData(&sender, *dest);
    };

    ConvertSession = SessionFactory().NewSession(*typeOptions);
    Configuration = std::make_unique<TConvertSessionViewConfiguration>(
        *ConvertSession, TWizardPageSet{SourcePage, DestPage, SummaryPage, ConvertPage});

    const TWizardSteps steps{{"Source", "Open Source"},
                             {"Target", "Set Target"},
                             {"Summary", "Summary"},
                             {"Convert", "Convert Data"}};
    for (int i = 0; i < static_cast<int>(PageList.size()); ++i)
        PageList[i]->SetSteps(steps, i);
    SourcePage->HideBackButton();
}

T1To1Wizard::~T1To1Wizard() {
    // The controllers hold the pages' controls: they go before the pages.
    Configuration.reset();
}

void T1To1Wizard::Start() {
    SourcePage->show();
}

void T1To1Wizard::Run() {
    if (!VisiblePage())
        Start();
    QEventLoop loop;
    Loop = &loop;
    if (!IsClosed)
        loop.exec();
    Loop = nullptr;
}

void T1To1Wizard::OpenSession(const std::string& fileName) {
    TLog::GetLogger().Debug("Load session file: " + fileName);
    Configuration->LoadSession(fileName);
    ShowStartOfSession();
}

void T1To1Wizard::ShowStartOfSession() {
    SummaryPage->ShowSummary(ConvertSession->GetDescription());
    SummaryPage->show();
}

TWizardDlg* T1To1Wizard::VisiblePage() const {
    for (const auto& page : PageList)
        if (page->isVisible())
            return page.get();
    return nullptr;
}

int T1To1Wizard::IndexOf(const TWizardDlg& page) const {
    for (int i = 0; i < static_cast<int>(PageList.size()); ++i)
        if (PageList[i].get() == &page)
            return i;
    return -1;
}

void T1To1Wizard::MoveTo(TWizardDlg& from, TWizardDlg& to) {
    to.show();
    to.raise();
    to.activateWindow();
    from.hide();
}

void T1To1Wizard::Next(TWizardDlg& page) {
    if (&page == SourcePage)
        SourceNext();
    else if (&page == DestPage)
        DestNext();
    else if (&page == SummaryPage)
        StartConvert();
}

void T1To1Wizard::SourceNext() {
    if (Configuration->SourceSet().Validate())
        MoveTo(*SourcePage, *DestPage);
}

void T1To1Wizard::DestNext() {
    if (!Configuration->DestSet().Validate() || !Configuration->FieldMap().Validate())
        return;
    Configuration->FieldMap().SaveAndNotify();
    SummaryPage->ShowSummary(ConvertSession->GetDescription());
    MoveTo(*DestPage, *SummaryPage);
}

// Runs inside the Next click of the summary page; the record loop keeps the window responsive.
void T1To1Wizard::StartConvert() {
    Configuration->SaveAll();
    MoveTo(*SummaryPage, *ConvertPage);
    ConvertPage->BeginConvert();
    try {
        Configuration->Execute();
    } catch (...) {
        ConvertPage->EndConvert();
        throw;
    }
    ConvertPage->EndConvert();
}

void T1To1Wizard::Back(TWizardDlg& page) {
    const int index = IndexOf(page);
    if (index > 0)
        MoveTo(page, *PageList[index - 1]);
}

void T1To1Wizard::CloseAll(TWizardDlg& sender) {
    if (Closing)
        return;
    Closing = true;
    for (auto& page : PageList)
        if (page.get() != &sender)
            page->close();
    Closing = false;
    IsClosed = true;
    if (Loop)
        Loop->quit();
}

} // namespace zandolin
