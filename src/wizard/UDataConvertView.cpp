/*
 * Keeps a list of registered controls keyed by object name and event. It blocks their signals
 * while a controller fills the view, and afterwards restores each control's earlier blocked state.
 */
#include "wizard/UDataConvertView.h"

#include "base/UException.h"

#include <QMessageBox>
#include <QWidget>

namespace zandolin {

void TDataConvertView::RegisterEvent(QObject* control, std::string_view eventName) {
    // The key is the object name plus the event, e.g. "edtTable" and "OnChange" give
    // "edtTable.OnChange".
    Events.push_back({control->objectName().toStdString() + "." + std::string(eventName), control});
}

void TDataConvertView::SuspendEvents() {
    for (const TEvent& event : Events) {
        // A destroyed control leaves a null pointer and is skipped.
        if (!event.Control)
            continue;
        SavedStates.emplace(event.Key, event.Control->signalsBlocked());
        event.Control->blockSignals(true);
    }
    Suspended = true;
}

void TDataConvertView::ResumeEvents() {
    for (const TEvent& event : Events) {
        auto saved = SavedStates.find(event.Key);
        if (saved == SavedStates.end())
            throw Exception("No saved event handler for " + event.Key);
        if (event.Control)
            event.Control->blockSignals(saved->second);
    }
    Suspended = false;
}

bool TDataConvertView::Refuse(QWidget* focus, const QString& message) {
    // Without a focus control the message box has no parent window.
    QMessageBox::information(focus ? focus->window() : nullptr, "Zandolin", message);
    if (focus)
        focus->setFocus();
    return false;
}

} // namespace zandolin
