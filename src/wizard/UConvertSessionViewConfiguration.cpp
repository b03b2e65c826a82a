#include "wizard/UConvertSessionViewConfiguration.h"

#include "app/UApp.h"
#include "app/UConvertApp.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "engine/UGridDataConverter.h"
#include "execute/UConvertSessionExecutor.h"
#include "execute/UConvertStatus.h"
#include "platform/UMruList.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/USessionManager.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"
#include "ui/UStartTaskDlg.h"
#include "wizard/UDestControllers.h"
#include "wizard/UFieldMapController.h"
#include "wizard/UProgressConvertOutputer.h"
#include "wizard/USessionSaveDlg.h"
#include "wizard/USourceControllers.h"
#include "wizard/USummaryControllers.h"
#include "wizard/UUIPackage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QWidget>
#include <filesystem>

namespace zandolin {

namespace {

TTableDestOptions& TableDest(TConvertSession& session) {
    auto* dest = dynamic_cast<TTableDestOptions*>(&session.GetDestSetOptions().GetDestOptions());
    if (!dest)
        throw Exception("Error ItemType/DlgType: " + session.GetDestSetOptions().GetKind() + "/Dest");
    return *dest;
}

// A broken connection is reopened; a failure to reopen is shown and stops the run from starting.
bool SideConnected(TDBObjectFactory* factory) {
    if (!factory || !factory->GetLogon())
        return true;
    try {
        return factory->GetLogon()->CheckConnection();
    } catch (const std::exception& e) {
        QMessageBox::warning(QApplication::activeWindow(), "Zandolin", e.what());
        return false;
    }
}

// "Save && Make Batch File" goes on to the batch file dialog, preset from the saved session.
TSessionManager SessionManager() {
    return TSessionManager([](const std::string& sessionFile) {
        if (TLogonBatchFileCreator* creator = TConvertApp::Instance().GetLogonBatchFileCreator())
            creator->ShowDialogForSession(sessionFile);
    });
}

// The recent sessions of each kind, as the start dialog lists them.
const char* RecentKeyOf(const std::string& convertType) {
    return TStartTaskDlg::RecentSessionsKey(convertType == "QueryToTable" ? TStartTaskDlg::skQuery
                                                                          : TStartTaskDlg::skTable);
}

} // namespace

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   const TWizardPageSet& pages)
    : Session(session), ConvertPage(pages.Convert) {
    TSourceOptions& source = session.GetSourceSetOptions().GetSourceOptions();
    TTableDestOptions& dest = TableDest(session);
    SourceSetController =
        std::make_unique<T1ItemSourceSetController>(session.GetSourceSetOptions().GetKind());
    DestSetController = std::make_unique<T1ItemDestSetController>();
    FieldMapController = std::make_unique<TTableFieldMapController>(source, dest);
    PreviewController = std::make_unique<TGridPreviewController>(source, dest);
    RowsController = std::make_unique<TConvertRowsSelectController>();
    MiscController = std::make_unique<TConvertMiscController>();
    SourceSetController->OnChange = [this](QObject*) { SourceChanged(); };
    DestSetController->OnChange = [this](QObject*) { DestChanged(); };
    FieldMapController->OnChange = [this](QObject*) { FieldMapChanged(); };

    SourceSetController->SetModel(&session.GetSourceSetOptions());
    DestSetController->SetModel(&session.GetDestSetOptions());
    RowsController->SetModel(&session.GetRowsSelectOptions());
    MiscController->SetModel(&session.GetMiscOptions());

    SourceSetController->Init(*pages.Source);
    DestSetController->Init(*pages.Dest);
    FieldMapController->Init(*pages.Dest);
    PreviewController->Init(*pages.Summary);
    RowsController->Init(*pages.Summary);
    MiscController->Init(*pages.Summary);

    Outputer = std::make_unique<TProgressConvertOutputer>();
    Outputer->Bind(FindControl<QProgressBar>(*pages.Convert, "pbConvert"),
                   FindControl<QLabel>(*pages.Convert, "lblNotify"),
                   FindControl<QLabel>(*pages.Convert, "lblPercent"),
                   FindControl<QLabel>(*pages.Convert, "lblMessage"),
                   FindControl<QPlainTextEdit>(*pages.Convert, "memOutput"));
    Executor = std::make_unique<TConvertSessionExecutor>();
    Executor->SetSession(&session);
    Executor->SetOutputer(Outputer.get());
    // Repaints and the Stop button are served from inside the record loop.
    Executor->GetConverter().GetStatus().MessagePump.SetHandler([] { QCoreApplication::processEvents(); });
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

TDataConvertController& TConvertSessionViewConfiguration::SourceSet() const {
    return *SourceSetController;
}

TDataConvertController& TConvertSessionViewConfiguration::DestSet() const {
    return *DestSetController;
}

TDataConvertController& TConvertSessionViewConfiguration::FieldMap() const {
    return *FieldMapController;
}

void TConvertSessionViewConfiguration::SourceChanged() {
    DestSetController->SourceChanged(Session.GetSourceSetOptions().GetSourceOptions());
    FieldMapController->SourceChanged();
    PreviewController->SourceChanged();
}

void TConvertSessionViewConfiguration::DestChanged() {
    FieldMapController->DestChanged();
}

void TConvertSessionViewConfiguration::FieldMapChanged() {
    PreviewController->FieldMapChanged();
}

void TConvertSessionViewConfiguration::LoadAll() {
    for (TDataConvertController* controller : std::initializer_list<TDataConvertController*>{
             SourceSetController.get(), DestSetController.get(), FieldMapController.get(),
             PreviewController.get(), RowsController.get(), MiscController.get()})
        controller->LoadSessionOptions();
}

void TConvertSessionViewConfiguration::SaveAll() {
    for (TDataConvertController* controller : std::initializer_list<TDataConvertController*>{
             SourceSetController.get(), DestSetController.get(), FieldMapController.get(),
             PreviewController.get(), RowsController.get(), MiscController.get()})
        controller->SaveSessionOptions();
}

bool TConvertSessionViewConfiguration::ValidateAll() {
    for (TDataConvertController* controller : std::initializer_list<TDataConvertController*>{
             SourceSetController.get(), DestSetController.get(), FieldMapController.get(),
             PreviewController.get(), RowsController.get(), MiscController.get()})
        if (!controller->Validate())
            return false;
    return true;
}

bool TConvertSessionViewConfiguration::Execute() {
    if (!SideConnected(TSourceOptions::SideFactory()) || !SideConnected(TDestOptions::SideFactory()))
        return false;
    Outputer->FileName = Session.GetMiscOptions().LogFile;
    Outputer->Reset();
    Outputer->Output("Converting...");
    return Executor->Execute();
}

void TConvertSessionViewConfiguration::Stop() {
    Executor->Stop();
    QApplication::setApplicationDisplayName("ZandolinConvert Stop");
}

void TConvertSessionViewConfiguration::LoadSession(const std::string& fileName) {
    Session.Load(fileName);
    Session.FileName = fileName;
    LoadAll();
}

bool TConvertSessionViewConfiguration::SaveSession() {
    if (!ValidateAll())
        return false;
    SaveAll();
    TSessionSaveDlg dialog(ConvertPage);
    const bool saved = SessionManager().SaveSession(Session, dialog);
    if (saved)
        RememberSession();
    return saved;
}

void TConvertSessionViewConfiguration::RememberSession() const {
    TMruList(RecentKeyOf(Session.GetTypeOptions().ConvertType)).Add(Session.FileName);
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
        if (!SessionManager().AskSaveChanged(Session, confirm))
            return true;
        result = ValidateAll();
        if (result) {
            TSessionSaveDlg dialog(ConvertPage);
            if (SessionManager().SaveSession(Session, dialog))
                RememberSession();
        }
    } catch (const std::exception&) {
        // Closing must never be blocked by a failure on the way.
    }
    return result;
}

} // namespace zandolin
