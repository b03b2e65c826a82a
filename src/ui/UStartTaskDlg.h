#pragma once
// "Start a task - Zandolin": the starting points after logon: a new conversion of each kind, or a
// saved session of each kind (chosen in the open dialog or from the recent sessions).

#include <QDialog>
#include <functional>

class QCheckBox;
class QGridLayout;
class QToolButton;

namespace zandolin {

class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    // The four kinds of conversion, in the order the dialog lists them.
    enum TSessionKind { skTable, skQuery, skAllTables, skSimilarTables };

    struct TActions {
        std::function<void(TSessionKind)> NewWizard;   // a new conversion of the kind
        std::function<void(TSessionKind)> OpenSession; // a saved session, chosen in the open dialog
        std::function<void(TSessionKind, const QString&)> OpenSessionFile; // a recent session
    };

    TStartTaskDlg(TActions actions, QWidget* parent = nullptr);

    // The registry key of the recent sessions of a kind.
    static const char* RecentSessionsKey(TSessionKind kind);

private:
    void AddWizardLink(QGridLayout* grid, TSessionKind kind, int row);
    void AddSessionLink(QGridLayout* grid, TSessionKind kind, int row);
    void FillRecentMenu(QToolButton* button, TSessionKind kind);
    void RunAndClose(const std::function<void()>& action);

    TActions Actions;
    QCheckBox* chkNotShow;
};

} // namespace zandolin
