#pragma once
// Base of the views: a view wraps the controls of one UI package, fills them, reads them back,
// checks what the user entered and reports changes. While a controller fills a view from its model
// the registered controls are silenced, so filling never starts the change cascade.
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QString;
class QWidget;

namespace zandolin {

class TDataConvertView {
public:
    using TChangeEvent = std::function<void(QObject* sender)>;

    virtual ~TDataConvertView() = default;

    // The control's signals stay silent between SuspendEvents and ResumeEvents.
    void RegisterEvent(QObject* control, std::string_view eventName);
    void SuspendEvents();
    // Puts back the state each control had at its first suspension; raises when never suspended.
    void ResumeEvents();
    bool EventsSuspended() const { return Suspended; }
    void DoChange(QObject* sender) {
        if (OnChange)
            OnChange(sender);
    }
    // True when the entered values are acceptable; a view that refuses shows its message and focuses
    // the control.
    virtual bool Validate() { return true; }

    TChangeEvent OnChange;

protected:
    // Shows the message, focuses the control and returns false.
    static bool Refuse(QWidget* focus, const QString& message);

private:
    struct TEvent {
        std::string Key;
        QPointer<QObject> Control;
    };
    std::vector<TEvent> Events;
    std::multimap<std::string, bool> SavedStates; // first entry of a key wins
    bool Suspended = false;
};

} // namespace zandolin
