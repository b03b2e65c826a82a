/*
 * Implements the shared controller flow. Init builds the view and routes its change events into
 * ViewChanged, which saves the view into the model and then notifies the listener. Loading visits
 * the parent before the sub-controllers, saving visits the sub-controllers before the parent, and
 * validation stops at the first failure.
 */
#include "wizard/UDataConvertController.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/ULogger.h"
#include "session/UDataConvertModel.h"

namespace zandolin {

TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::Init(QWidget& page) {
    InitUI(page);
    if (View)
        View->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    // Runs after the view hook is set, so sub-controllers are prepared against a fully initialised
    // parent.
    InitUIForSubControllers(page);
}

void TDataConvertController::InitUIForSubControllers(QWidget& page) {
    (void)page;
    // A composite controller must override this to hand each sub-controller its part of the page;
    // the default refuses any.
    if (!SubControllers.empty())
        throw Exception(std::string("Should inherited InitUIForSubControllers for ") + ClassName());
}

void TDataConvertController::ViewChanged(QObject* sender) {
    UpdateModel();
    Changed(sender);
}

void TDataConvertController::Changed(QObject* sender) {
    // Without a listener even the model refresh is skipped.
    if (!OnChange)
        return;
    if (Model)
        Model->Refresh();
    OnChange(sender);
}

void TDataConvertController::LoadSessionOptions() {
    try {
        UpdateView();
        for (TDataConvertController* sub : SubControllers)
            sub->LoadSessionOptions();
    } catch (const std::exception& e) {
        // Logs the class and the cause, then replaces the exception with a generic one so the
        // caller sees a single message.
        TLog::GetLogger().Error(std::string("Class: ") + ClassName() + ".LoadSessionOptions, " + e.what());
        throw Exception("Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions() {
    try {
        for (TDataConvertController* sub : SubControllers)
            sub->SaveSessionOptions();
        UpdateModel();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(std::string("Class: ") + ClassName() + ".SaveSessionOptions, " + e.what());
        throw Exception("Can not save session");
    }
}

bool TDataConvertController::Validate() {
    if (View && !View->Validate())
        return false;
    if (!IsValid())
        return false;
    for (TDataConvertController* sub : SubControllers)
        if (!sub->Validate())
            return false;
    return true;
}

void TDataConvertController::SaveAndNotify() {
    SaveSessionOptions();
    Changed(nullptr);
}

void TDataConvertController::ShowSilently(const std::function<void()>& show) {
    if (!View) {
        show();
        return;
    }
    View->SuspendEvents();
    // Events are resumed on both paths, and a failure still propagates.
    try {
        show();
    } catch (...) {
        View->ResumeEvents();
        throw;
    }
    View->ResumeEvents();
}

} // namespace zandolin
