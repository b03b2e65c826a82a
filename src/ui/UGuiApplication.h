#pragma once
// The Qt application of the window run. An exception that escapes a slot or an event handler
// reaches the application object's handler (log, error report) and the event loop goes on.

#include <QApplication>

namespace zandolin {

class TApp;

class TGuiApplication : public QApplication {
    Q_OBJECT
public:
    explicit TGuiApplication(TApp& app);
    // Frees the logon windows that the logon drivers keep: no window may outlive the application.
    ~TGuiApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

private:
    TApp& App;
};

} // namespace zandolin
