/*
 * Builds and drives the conversion wizards. Build creates the pages in a fixed order (source,
 * destination, the optional map page, summary, convert) and wires each page's Back, Next and Close
 * callbacks to the wizard. It then creates the session and the view configuration, whose
 * controllers bind the pages to that session. Next dispatches on the sending page to the
 * subclass's SourceNext, DestNext or MapNext, or to StartConvert from the summary page; each step
 * validates, saves into the session and moves on. Run spins a local event loop that CloseAll quits
 * when any page closes.
 */
#include "wizard/UConvertWizard.h"

#include "app/UConvertApp.h"
#include "base/UApp.h"
#include "base/UException.h"
#include "base/ULog.h"
#include "base/ULogger.h"
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestBatchDBOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UItemMapItem.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/USourceSetChoiceOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"
#include "ui/UHelp.h"
#include "wizard/UBatchWizardPages.h"
#include "wizard/UConvertSessionViewConfiguration.h"
#include "wizard/UDataConvertController.h"
#include "wizard/UItemMapController.h"
#include "wizard/UNItemSourceControllers.h"
#include "wizard/UWizardPages.h"
#include "wizard/UWizardTools.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace zandolin {

namespace {

// Every wizard has its page of the help; F1 on any of its pages opens it.
QString HelpTopic(const TConvertTypeOptions& type) {
    if (type.IsNToN())
        return "wizard_tables_to_tables.html";
    if (type.IsNToOne())
        return "wizard_similar_tables.html";
    // Any other one-to-one source type, not only "Table", gets the table-to-table topic.
    return type.SourceType == "Query" ? "wizard_query_to_table.html" : "wizard_table_to_table.html";
}

// What a load type does to the target table, as the summary page says it.
std::string LoadTypeEffect(const std::string& loadType) {
    if (loadType == "Append")
        return "the rows are added to the table";
    if (loadType == "Replace")
        return "the table's rows are replaced by the source's";
    if (loadType == "Update")
        return "rows whose key matches are updated; no row is added";
    if (loadType == "Upsert")
        return "rows whose key matches are updated, the others added";
    if (loadType == "Refresh")
        return "only what changed since the last refresh is copied";
    if (loadType == "Struct Only")
        return "the tables are created; no row is copied";
    // Unknown load types give an empty effect, which LoadTypeLine then leaves out.
    return {};
}

// Starts with CRLF so the line can be appended to the session description; e.g. ("Load Type",
// "Append") gives "\r\nLoad Type : Append (the rows are added to the table)", and an unknown type
// gives only the label and the type.
std::string LoadTypeLine(const std::string& label, const std::string& loadType) {
    const std::string effect = LoadTypeEffect(loadType);
    return "\r\n" + label + " : " + loadType + (effect.empty() ? "" : " (" + effect + ")");
}

// Null when no target factory is set yet.
TDBDictionary* TargetDictionary() {
    TDBObjectFactory* factory = TDestOptions::SideFactory();
    return factory ? factory->GetDictionary() : nullptr;
}

std::string TargetFileLine() {
    TDBDictionary* dictionary = TargetDictionary();
    // Empty without a target dictionary, so the summary simply omits the line.
    return dictionary ? "\r\nTarget File : " + dictionary->GetDatabaseName() : std::string();
}

bool TargetHasTable(const std::string& schema, const std::string& table) {
    TDBDictionary* dictionary = TargetDictionary();
    // False both when the table is absent and when no target dictionary exists.
    return dictionary && dictionary->GetTables(schema)->Contains(table);
}

// Throws rather than returning null, so Build stops before any session or controller is created.
TConvertSessionObjectFactory& SessionFactory() {
    TConvertSessionObjectFactory* factory = TConvertApp::ProcessSessionObjectFactory();
    if (!factory)
        throw Exception("No session object factory");
    return *factory;
}

std::unique_ptr<TWizardDlg> NewDestPage(const TConvertTypeOptions& type) {
    // N-to-N sessions pick a target schema; every other kind sets one target table.
    if (type.IsNToN())
        return std::make_unique<TSelectDestDBSchemaDlg>();
    return std::make_unique<TSetTableDlg>();
}

std::unique_ptr<TSummaryDlg> NewSummaryPage(const TConvertTypeOptions& type) {
    // Only a table destination gets the preview summary; other destination types get the plain
    // one.
    if (type.DestType == "Table")
        return std::make_unique<TPreviewSummaryDlg>();
    return std::make_unique<TSimpleSummaryDlg>();
}

std::unique_ptr<TConvertDlg> NewConvertPage(const TConvertTypeOptions& type) {
    // Set-type sources get the output page for several items; a single source gets the
    // single-output page.
    if (TConvertTypeOptions::IsSetType(type.SourceType))
        return std::make_unique<TOutputAllDlg>();
    return std::make_unique<TOutputDlg>();
}

} // namespace

TConvertWizard::TConvertWizard(const std::string& convertType)
    : TypeOptions(TConvertTypeOptions::FromConvertType(convertType)) {}

TConvertWizard::~TConvertWizard() {
    // The controllers hold the pages' controls: they go before the pages.
    ViewConfiguration.reset();
}

void TConvertWizard::Build() {
    // Page order here is the order of PageList, which Back walks and SetSteps numbers; the base
    // CreateMapPage adds no page and returns null.
    SourcePage = CreateSourcePages();
    DestPage = AddPage(NewDestPage(*TypeOptions));
    MapPage = CreateMapPage();
    SummaryPage = static_cast<TSummaryDlg*>(AddPage(NewSummaryPage(*TypeOptions)));
    // When the error limit changes, the summary is rebuilt so ErrorLimitText shows the new value;
    // the session check matters because this connection exists before the session is created
    // below.
    if (auto* errors = SummaryPage->findChild<QSpinBox*>("edtErrorsToAllow"))
        QObject::connect(errors, &QSpinBox::valueChanged, SummaryPage, [this] {
            if (ConvertSession)
                SummaryPage->ShowSummary(SummaryText());
        });
    ConvertPage = static_cast<TConvertDlg*>(AddPage(NewConvertPage(*TypeOptions)));
    ConnectPages();
    // Runs after every page exists, so a subclass can reach controls on any page, such as the
    // convert page's view button.
    AfterPackagesCreated();
    // The session is made only after the pages, and the view configuration needs both, so it comes
    // last.
    ConvertSession = SessionFactory().NewSession(*TypeOptions);
    ViewConfiguration = std::make_unique<TConvertSessionViewConfiguration>(
        *ConvertSession, TWizardPageSet{SourcePage, DestPage, MapPage, SummaryPage, ConvertPage});
    // Each page gets the whole step list plus its own index so it can mark where it stands; all
    // pages share one help topic.
    const TWizardSteps steps = FillSteps();
    const QString help = HelpTopic(*TypeOptions);
    for (int i = 0; i < static_cast<int>(PageList.size()); ++i) {
        PageList[i]->SetSteps(steps, i);
        InstallHelpKey(PageList[i].get(), help);
    }
}

TWizardDlg* TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page) {
    PageList.push_back(std::move(page));
    return PageList.back().get();
}

// The convert-page hooks dereference ViewConfiguration only when clicked, so wiring them before it
// is created is fine.
void TConvertWizard::ConnectPages() {
    for (auto& page : PageList) {
        page->OnBack = [this](TWizardDlg& sender) { Back(sender); };
        page->OnNext = [this](TWizardDlg& sender) { Next(sender); };
        page->OnClose = [this](TWizardDlg& sender) { CloseAll(sender); };
    }
    ConvertPage->OnStop = [this](TWizardDlg&) { ViewConfiguration->Stop(); };
    ConvertPage->OnSaveSession = [this](TWizardDlg&) { ViewConfiguration->SaveSession(); };
    ConvertPage->OnCanClose = [this] { return ViewConfiguration->CanClose(); };
    // View works only for a single table destination; for any other destination the click does
    // nothing.
    ConvertPage->OnView = [this](TWizardDlg& sender) {
        if (auto* dest =
                dynamic_cast<TTableDestOptions*>(&ConvertSession->GetDestSetOptions().GetDestOptions()))
            ShowTableData(&sender, *dest);
    };
}

void TConvertWizard::Start() {
    SourcePage->show();
}

void TConvertWizard::Run() {
    // Starts only if no page is showing yet, e.g. when OpenSession already showed the summary
    // page.
    if (!VisiblePage())
        Start();
    QEventLoop loop;
    // Loop is published so CloseAll can quit it; if the pages closed before this point, exec is
    // skipped because no quit would ever come.
    Loop = &loop;
    if (!IsClosed)
        loop.exec();
    Loop = nullptr;
}

void TConvertWizard::OpenSession(const std::string& fileName) {
    TLog::GetLogger().Debug("Load session file: " + fileName);
    ViewConfiguration->LoadSession(fileName);
    NotifiedSourceChoice = SourceChoiceKey(); // the session's target belongs to its tables
    ShowStartOfSession();
}

void TConvertWizard::ShowStartOfSession() {
    SummaryPage->ShowSummary(SummaryText());
    SummaryPage->show();
}

TWizardDlg* TConvertWizard::VisiblePage() const {
    for (const auto& page : PageList)
        if (page->isVisible())
            return page.get();
    return nullptr;
}

int TConvertWizard::IndexOf(const TWizardDlg& page) const {
    for (int i = 0; i < static_cast<int>(PageList.size()); ++i)
        if (PageList[i].get() == &page)
            return i;
    return -1;
}

void TConvertWizard::MoveTo(TWizardDlg& from, TWizardDlg& to) {
    // The target is shown and focused before the source hides, so a page stays visible throughout
    // and VisiblePage never finds none mid-move.
    to.show();
    to.raise();
    to.activateWindow();
    from.hide();
}

void TConvertWizard::ShowSummaryFrom(TWizardDlg& page) {
    SummaryPage->ShowSummary(SummaryText());
    MoveTo(page, *SummaryPage);
}

std::string TConvertWizard::SummaryText() const {
    // Needs ConvertSession to exist, which is why the spin-box hook in Build checks it first.
    return ConvertSession->GetDescription() + PlanText() + ErrorLimitText();
}

// The table, whether the run creates it, the load type with what it does, and its key.
std::string TConvertWizard::PlanText() const {
    auto* dest = dynamic_cast<TTableDestOptions*>(&ConvertSession->GetDestSetOptions().GetDestOptions());
    // Only table destinations have a plan; other destinations add nothing to the summary.
    if (!dest)
        return {};
    const std::string table = Trim(dest->GetTable());
    const std::string& loadType = dest->GetLoadType();
    const std::string& key = dest->GetTableOptions().UpdateKey;
    std::string text = LoadTypeLine("Load Type", loadType);
    // The key is listed only when set and only for load types that match rows by key; e.g. Upsert
    // with key ID adds "\r\nKey : ID", while Append with a key adds nothing.
    if (!key.empty() && (loadType == "Update" || loadType == "Upsert" || loadType == "Refresh"))
        text += "\r\nKey : " + key;
    text += TargetFileLine() + "\r\nTarget Table : " + table;
    // An empty table name gets no remark; otherwise the remark appears when the target dictionary
    // does not list the trimmed schema and table.
    if (!table.empty() && !TargetHasTable(Trim(dest->GetSchema()), table))
        text += " (created by the run)";
    return text;
}

// The value the summary page shows, which the user may still change there.
std::string TConvertWizard::ErrorLimitText() const {
    const auto* errors = SummaryPage->findChild<QSpinBox*>("edtErrorsToAllow");
    // The spin box is read first because the user may have changed it after the session was saved;
    // without it the session's stored limit is used. E.g. 0 prints "Errors to allow : 0 (no
    // limit)".
    const int limit = errors ? errors->value() : ConvertSession->GetMiscOptions().ErrorsToAllow;
    return "\r\nErrors to allow : " + std::to_string(limit) + (limit == 0 ? " (no limit)" : "");
}

void TConvertWizard::Next(TWizardDlg& page) {
    // Dispatches on the page that sent the click; the convert page has no branch, so its Next does
    // nothing here.
    if (&page == SourcePage)
        SourceNext();
    else if (&page == DestPage)
        DestNext();
    else if (&page == MapPage)
        MapNext();
    else if (&page == SummaryPage)
        StartConvert();
}

void TConvertWizard::SetSourceNext() {
    auto& sourceSet = static_cast<TNItemSourceSetController&>(ViewConfiguration->SourceSet());
    // The choice is saved and notified before Validate, so the checks see the tables just picked.
    sourceSet.Choice().SaveAndNotify();
    if (!sourceSet.Validate())
        return;
    ConvertSession->GetSourceSetOptions().SelectItem(0);
    // Back and Next with the same tables keep the target and the column map the user made
    const std::string chosen = SourceChoiceKey();
    // True only when a choice had already been notified and now differs. E.g. a first Next with
    // tables A,B notifies silently; Next again with A,B only saves; then A,C notifies and shows
    // the message.
    const bool remade = chosen != NotifiedSourceChoice && !NotifiedSourceChoice.empty();
    if (chosen != NotifiedSourceChoice) {
        NotifiedSourceChoice = chosen;
        // Only a new choice runs the change cascade that rebuilds the target and the column map;
        // an unchanged choice merely stores the options.
        sourceSet.SaveAndNotify();
    } else {
        sourceSet.SaveSessionOptions();
    }
    MoveTo(*SourcePage, *DestPage);
    // What the user chose on the next pages belonged to the other tables
    if (remade)
        QMessageBox::information(
            DestPage->window(), "Zandolin",
            "The source tables changed: the target and its column map were made again for them.");
}

std::string TConvertWizard::SourceChoiceKey() const {
    // Empty when the source controller is not a set controller.
    auto* sourceSet = dynamic_cast<TNItemSourceSetController*>(&ViewConfiguration->SourceSet());
    if (!sourceSet)
        return {};
    const TSourceSetChoiceOptions& choice = sourceSet->SourceSet().GetChoice();
    // Description and item list are joined by a newline, so a change to either alters the key.
    return choice.GetDescription() + "\n" + choice.GetItems().Text();
}

void TConvertWizard::TableDestNext() {
    // Both the destination and its field map must pass before anything is saved.
    if (!ViewConfiguration->DestSet().Validate() || !ViewConfiguration->FieldMap()->Validate())
        return;
    ViewConfiguration->FieldMap()->SaveAndNotify();
    ShowSummaryFrom(*DestPage);
}

// Runs inside the Next click of the summary page; the record loop keeps the window responsive.
void TConvertWizard::StartConvert() {
    // Nothing is saved or shown when the summary checks fail.
    if (!ViewConfiguration->ValidateSummary())
        return;
    // Every controller saves into the session before Execute reads it.
    ViewConfiguration->SaveAll();
    MoveTo(*SummaryPage, *ConvertPage);
    ConvertPage->BeginConvert();
    // EndConvert and ConvertFinished run on both paths, so a failed run still resets the convert
    // page before the exception propagates.
    try {
        ViewConfiguration->Execute();
    } catch (...) {
        ConvertPage->EndConvert();
        ViewConfiguration->ConvertFinished();
        throw;
    }
    ConvertPage->EndConvert();
    ViewConfiguration->ConvertFinished();
}

void TConvertWizard::Back(TWizardDlg& page) {
    // Walks PageList order; the first page (index 0) and an unknown page (-1) go nowhere.
    const int index = IndexOf(page);
    if (index > 0)
        MoveTo(page, *PageList[index - 1]);
}

void TConvertWizard::CloseAll(TWizardDlg& sender) {
    // Closing each other page fires its OnClose and re-enters here; the Closing flag makes those
    // calls return at once, and the sender is skipped because it is already closing.
    if (Closing)
        return;
    Closing = true;
    for (auto& page : PageList)
        if (page.get() != &sender)
            page->close();
    Closing = false;
    // Lets Run skip its loop when the pages close before the loop starts.
    IsClosed = true;
    if (Loop)
        Loop->quit();
}

// --- one to one ----------------------------------------------------------------------------------

T1To1Wizard::T1To1Wizard(const std::string& convertType) : TConvertWizard(convertType) {
    // Called here, not in the base constructor, because only once this class is being constructed
    // do Build's virtual calls reach these overrides.
    Build();
    // The source page comes first, so there is nowhere to go back to.
    SourcePage->HideBackButton();
}

TWizardDlg* T1To1Wizard::CreateSourcePages() {
    if (TypeOptions->SourceType == "Table")
        return AddPage(std::make_unique<TOpenTableDlg>());
    if (TypeOptions->SourceType == "Query")
        return AddPage(std::make_unique<TOpenQueryDlg>());
    // Any other source type throws, which aborts the wizard's construction.
    throw Exception("Error ItemType/DlgType: " + TypeOptions->SourceType + "/Source");
}

TWizardSteps T1To1Wizard::FillSteps() const {
    return {{"Source", "Open Source"},
            {"Target", "Set Target"},
            {"Summary", "Summary"},
            {"Convert", "Convert Data"}};
}

void T1To1Wizard::SourceNext() {
    if (!Configuration().SourceSet().Validate())
        return;
    Configuration().SourceSet().SaveSessionOptions(); // a query typed without "Show Data" counts too
    MoveTo(*SourcePage, *DestPage);
}

void T1To1Wizard::DestNext() {
    TableDestNext();
}

// --- many to one ---------------------------------------------------------------------------------

TNTo1Wizard::TNTo1Wizard() : TConvertWizard("TableSetToTable") {
    Build();
}

TWizardDlg* TNTo1Wizard::CreateSourcePages() {
    return AddPage(std::make_unique<TSelectSourceDBSchemaDlg>());
}

TWizardSteps TNTo1Wizard::FillSteps() const {
    return {{"Open Source", "Open Source Set"},
            {"Target", "Set Target"},
            {"Summary", "Summary"},
            {"Convert", "Convert Data"}};
}

void TNTo1Wizard::DestNext() {
    TableDestNext();
}

// --- many to many --------------------------------------------------------------------------------

TNToNWizard::TNToNWizard() : TConvertWizard("TableSetToTableSet") {
    Build();
}

TWizardDlg* TNToNWizard::CreateSourcePages() {
    return AddPage(std::make_unique<TSelectSourceDBSchemaDlg>());
}

TWizardDlg* TNToNWizard::CreateMapPage() {
    return AddPage(std::make_unique<TItemMapDlg>());
}

TWizardSteps TNToNWizard::FillSteps() const {
    return {{"Open Source", "Open Source Set"},
            {"Target", "Set Target Set"},
            {"Map", "Map Items"},
            {"Summary", "Summary"},
            {"Convert", "Convert Data"}};
}

// The item map shows the last converted table.
void TNToNWizard::AfterPackagesCreated() {
    // Renames the convert page's view button to match what its handler shows for a batch.
    ConvertPage->findChild<QPushButton*>("btnView")->setText("&View Last");
}

// The import type and every table with the table it goes to (or that the run creates for it).
std::string TNToNWizard::PlanText() const {
    std::string text;
    // The batch destination holds a container; only a schema container carries the import type.
    auto& container = TRttiUtil::Cast<TNItemDestSetOptions>(&Session().GetDestSetOptions())->GetContainer();
    if (auto* schema = dynamic_cast<TSchemaContainOptions*>(&container))
        text += LoadTypeLine("Import Type", schema->GetBatchOptions().LoadType);
    text += TargetFileLine();
    const auto* map = dynamic_cast<const TNToNItemMapOptions*>(&Session().GetItemMapOptions());
    // Without an N-to-N item map the plan ends after the target file line.
    if (!map)
        return text;
    text += "\r\nTables :";
    // Only included pairs are listed, each as "\r\n  source -> dest".
    for (const TItemMapItem& item : map->GetItems())
        if (item.Include)
            text += "\r\n  " + item.SourceName + " -> " + item.DestName;
    return text;
}

// The schema and the import type reach the model; the pairs keep what the map page shows.
void TNToNWizard::DestNext() {
    if (!Configuration().DestSet().Validate())
        return;
    Configuration().DestSet().SaveSessionOptions();
    // The N-to-N wizard goes on to the map page rather than to the summary.
    MoveTo(*DestPage, *MapPage);
}

void TNToNWizard::MapNext() {
    // The map is checked and saved before the summary, so the summary lists the pairs as the user
    // left them.
    if (!Configuration().ItemMap().Validate())
        return;
    Configuration().ItemMap().SaveSessionOptions();
    ShowSummaryFrom(*MapPage);
}

std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType) {
    if (convertType == "TableSetToTable")
        return std::make_unique<TNTo1Wizard>();
    if (convertType == "TableSetToTableSet")
        return std::make_unique<TNToNWizard>();
    // Every other kind goes to the one-to-one wizard, whose constructor throws unless the source
    // type is Table or Query.
    return std::make_unique<T1To1Wizard>(convertType);
}

} // namespace zandolin
