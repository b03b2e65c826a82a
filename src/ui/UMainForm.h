#pragma once
// The main window of the window run.

#include <QMainWindow>

namespace zandolin {

class TDBToDB;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TDBToDB& app, QWidget* parent = nullptr);

private:
    TDBToDB& App;
};

} // namespace zandolin
