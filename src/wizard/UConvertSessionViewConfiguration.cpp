/*
 * Ties one conversion session to the wizard's pages through a set of controllers. The constructor
 * creates the controllers that fit the session's shape, binds each to its part of the session,
 * initialises each on its page, and then builds the execution controller on the convert page.
 * OnChange callbacks carry source, destination and field map changes on to the controllers that
 * depend on them. Mapped fixes the order in which the controllers are loaded, saved and validated.
 * Saving goes through a session manager, then stores both logons and records the file among the
 * recent sessions of its kind.
 */
#include "wizard/UConvertSessionViewConfiguration.h"

#include "app/UConvertApp.h"
#include "base/UApp.h"
#include "base/UMruList.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "cmdline/ULogonBatchOptions.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UItemMapOptions.h"
#include "session/USessionManager.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"
#include "ui/UStartTaskDlg.h"
#include "wizard/UConvertExecuteController.h"
#include "wizard/UDestControllers.h"
#include "wizard/UFieldMapController.h"
#include "wizard/UItemMapController.h"
#include "wizard/UNItemDestControllers.h"
#include "wizard/UNItemSourceControllers.h"
#include "wizard/USessionSaveDlg.h"
#include "wizard/USourceControllers.h"
#include "wizard/USummaryControllers.h"
#include "wizard/UUIPackage.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QWidget>
#include <filesystem>

namespace zandolin {

namespace {

// "Save && Make Batch File" goes on to the batch file dialog, preset from the saved session.
TSessionManager SessionManager() {
    // Each call builds a new manager. Its callback opens the batch file dialog only when the
    // application has a batch file creator.
    return TSessionManager([](const std::string& sessionFile) {
        if (TLogonBatchFileCreator* creator = TConvertApp::Instance().GetLogonBatchFileCreator())
            creator->ShowDialogForSession(sessionFile);
    });
}

// A saved session runs from the command line as it stands: it carries both logons, stored as the
// batch file dialog stores them.
bool SaveSessionWithLogons(TTaskSession& session, TSessionSaveDialog& dialog) {
    // Logons are stored only after the session file was saved, and only when a batch file creator
    // exists to supply them.
    if (!SessionManager().SaveSession(session, dialog))
        return false;
    if (TLogonBatchFileCreator* creator = TConvertApp::Instance().GetLogonBatchFileCreator())
        StoreLogons(session.FileName, creator->SourceLogonOption, creator->TargetLogonOption);
    return true;
}

// The recent sessions of each kind, as the start dialog lists them.
const char* RecentKeyOf(const TConvertTypeOptions& type) {
    // N-to-N sessions use the all-tables list and N-to-one sessions the similar-tables list.
    // Otherwise a SourceType of "Query" picks the query list, and anything else the table list.
    if (type.IsNToN())
        return TStartTaskDlg::RecentSessionsKey(TStartTaskDlg::skAllTables);
    if (type.IsNToOne())
        return TStartTaskDlg::RecentSessionsKey(TStartTaskDlg::skSimilarTables);
    return TStartTaskDlg::RecentSessionsKey(type.SourceType == "Query" ? TStartTaskDlg::skQuery
                                                                       : TStartTaskDlg::skTable);
}

} // namespace

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   const TWizardPageSet& pages)
    : Session(session), ConvertPage(pages.Convert) {
    // The order matters. Controllers must exist before models are bound, and models must be bound
    // before views are initialised. The execution controller comes last, once the pages are wired.
    CreateControllers();
    BindModels();
    InitControllers(pages);
    Execution = std::make_unique<TConvertSessionExecuteController>(session, *pages.Convert);
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

// The shape of the session decides the controllers: one source or a set of tables, one destination
// table (with its column map and preview) or a set of tables (with the item map).
void TConvertSessionViewConfiguration::CreateControllers() {
    const TConvertTypeOptions& type = Session.GetTypeOptions();
    TSourceOptions& source = Session.GetSourceSetOptions().GetSourceOptions();
    // A one-to-one session gets a single-source controller built for its source type. Every other
    // shape gets the set-of-sources controller.
    if (type.IsOneToOne())
        SourceSetController = std::make_unique<T1ItemSourceSetController>(type.SourceType);
    else
        SourceSetController = std::make_unique<TNItemSourceSetController>();
    if (type.IsNToN()) {
        DestSetController = std::make_unique<TNItemDestSetController>();
        ItemMapController = std::make_unique<TNToNItemMapController>();
    } else {
        // Outside N-to-N, the destination options are taken as a table destination. The field map
        // and preview are built on that table and on the source, which is why BindModels does not
        // bind them.
        auto& table = *TRttiUtil::Cast<TTableDestOptions>(&Session.GetDestSetOptions().GetDestOptions());
        DestSetController = std::make_unique<T1ItemDestSetController>();
        ItemMapController = std::make_unique<TNullItemMapController>();
        FieldMapController = std::make_unique<TTableFieldMapController>(source, table);
        PreviewController = std::make_unique<TGridPreviewController>(source, table);
        // A change to the column map reaches the preview only, through FieldMapChanged.
        FieldMapController->OnChange = [this](QObject*) { FieldMapChanged(); };
    }
    RowsController = std::make_unique<TConvertRowsSelectController>();
    MiscController = std::make_unique<TConvertMiscController>();
    SourceSetController->OnChange = [this](QObject*) { SourceChanged(); };
    DestSetController->OnChange = [this](QObject* sender) { DestChanged(sender); };
    // The list order is the order of load, save and validate. Null controllers are skipped, so an
    // N-to-N session maps 5 controllers and any other shape maps 7.
    const std::initializer_list<TDataConvertController*> inOrder{
        SourceSetController.get(), DestSetController.get(), ItemMapController.get(), FieldMapController.get(),
        PreviewController.get(),   RowsController.get(),    MiscController.get()};
    for (TDataConvertController* controller : inOrder)
        if (controller)
            Mapped.push_back(controller);
}

// Models before views: a view is filled from its model when it is created.
void TConvertSessionViewConfiguration::BindModels() {
    SourceSetController->SetModel(&Session.GetSourceSetOptions());
    DestSetController->SetModel(&Session.GetDestSetOptions());
    ItemMapController->SetModel(&Session.GetItemMapOptions());
    RowsController->SetModel(&Session.GetRowsSelectOptions());
    MiscController->SetModel(&Session.GetMiscOptions());
}

void TConvertSessionViewConfiguration::InitControllers(const TWizardPageSet& pages) {
    SourceSetController->Init(*pages.Source);
    DestSetController->Init(*pages.Dest);
    // The destination controller is given the source options after its own Init, so it can follow
    // the current source.
    DestSetController->BindSource(Session.GetSourceSetOptions().GetSourceOptions());
    // The Map page may be null; it exists only for a batch of tables.
    if (pages.Map)
        ItemMapController->Init(*pages.Map);
    if (FieldMapController)
        FieldMapController->Init(*pages.Dest);
    if (PreviewController)
        PreviewController->Init(*pages.Summary);
    RowsController->Init(*pages.Summary);
    MiscController->Init(*pages.Summary);
}

TDataConvertController& TConvertSessionViewConfiguration::SourceSet() const {
    return *SourceSetController;
}

TDataConvertController& TConvertSessionViewConfiguration::DestSet() const {
    return *DestSetController;
}

TItemMapController& TConvertSessionViewConfiguration::ItemMap() const {
    return *ItemMapController;
}

TDataConvertController* TConvertSessionViewConfiguration::FieldMap() const {
    return FieldMapController.get();
}

void TConvertSessionViewConfiguration::SourceChanged() {
    DestSetController->SourceChanged(Session.GetSourceSetOptions().GetSourceOptions());
    ItemMapController->SourceChanged();
    if (FieldMapController)
        FieldMapController->SourceChanged();
    if (PreviewController)
        PreviewController->SourceChanged();
}

void TConvertSessionViewConfiguration::DestChanged(QObject* sender) {
    ItemMapController->DestChanged();
    // how the rows are loaded (the load type, its update key) leaves the columns as the user mapped them
    const QString control = sender ? sender->objectName() : QString();
    // A null sender gives an empty name, so the field map updates. Only a change of cbbLoadType or
    // cbbUpdateKey leaves it as it is.
    if (FieldMapController && control != "cbbLoadType" && control != "cbbUpdateKey")
        FieldMapController->DestChanged();
}

void TConvertSessionViewConfiguration::FieldMapChanged() {
    if (PreviewController)
        PreviewController->FieldMapChanged();
}

void TConvertSessionViewConfiguration::LoadAll() {
    for (TDataConvertController* controller : Mapped)
        controller->LoadSessionOptions();
}

void TConvertSessionViewConfiguration::SaveAll() {
    for (TDataConvertController* controller : Mapped)
        controller->SaveSessionOptions();
}

bool TConvertSessionViewConfiguration::ValidateAll() {
    for (TDataConvertController* controller : Mapped)
        if (!controller->Validate())
            return false;
    return true;
}

bool TConvertSessionViewConfiguration::ValidateSummary() {
    // Only the rows and misc controllers are checked here, unlike ValidateAll.
    return RowsController->Validate() && MiscController->Validate();
}

bool TConvertSessionViewConfiguration::Execute() {
    return Execution->Execute();
}

void TConvertSessionViewConfiguration::Stop() {
    Execution->Stop();
}

void TConvertSessionViewConfiguration::ConvertFinished() {
    ItemMapController->ConvertFinished();
}

void TConvertSessionViewConfiguration::LoadSession(const std::string& fileName) {
    // The file name is set after Load, and LoadAll then pushes the loaded values into the
    // controls.
    Session.Load(fileName);
    Session.FileName = fileName;
    LoadAll();
}

bool TConvertSessionViewConfiguration::SaveSession() {
    if (!ValidateAll())
        return false;
    // The controls' values are written into the session before the save dialog, so the file gets
    // what the pages show.
    SaveAll();
    TSessionSaveDlg dialog(ConvertPage);
    const bool saved = SaveSessionWithLogons(Session, dialog);
    if (!saved)
        return false;
    RememberSession();
    // The confirmation goes to the output pane only when the convert page has one.
    if (auto* output = ConvertPage->findChild<QPlainTextEdit*>("memOutput"))
        output->appendPlainText(QString::fromStdString("Session saved to " + Session.FileName));
    return true;
}

void TConvertSessionViewConfiguration::RememberSession() const {
    // Stored under the key for the session's kind, so the start dialog lists it with sessions of
    // the same shape.
    TMruList(RecentKeyOf(Session.GetTypeOptions())).Add(Session.FileName);
}

bool TConvertSessionViewConfiguration::CanClose() {
    bool result = true;
    try {
        SaveAll();
        auto confirm = [this](std::string_view question) {
            return QMessageBox::question(ConvertPage, "Zandolin",
                                         QString::fromUtf8(question.data(), question.size())) ==
                   QMessageBox::Yes;
        };
        // An unchanged session, or a user who declines to save, closes at once with true.
        if (!SessionManager().AskSaveChanged(Session, confirm))
            return true;
        // A value that fails validation keeps the window open (false). A failed or cancelled save
        // still lets it close.
        result = ValidateAll();
        if (result) {
            TSessionSaveDlg dialog(ConvertPage);
            if (SaveSessionWithLogons(Session, dialog))
                RememberSession();
        }
    } catch (const std::exception&) {
        // Closing must never be blocked by a failure on the way.
    }
    // After an exception, result holds whatever it had when the exception was thrown. That is true
    // unless validation had already failed.
    return result;
}

} // namespace zandolin
