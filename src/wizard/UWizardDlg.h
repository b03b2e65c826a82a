#pragma once
// One page of a conversion wizard: a step panel on the left that lists the wizard's steps with the
// current one highlighted, the page's controls in the work area, and the button bar. The wizard
// sets the three notifications; Cancel and the close box close the page, which ends the wizard.
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace zandolin {

// (step name, step description)
using TWizardSteps = std::vector<std::pair<QString, QString>>;

class TWizardStepPanel : public QWidget {
    Q_OBJECT
public:
    explicit TWizardStepPanel(QWidget* parent);
    void SetSteps(const TWizardSteps& steps, int current);
    int Current() const { return CurrentIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TWizardSteps Steps;
    int CurrentIndex = 0;
};

class TWizardDlg : public QDialog {
    Q_OBJECT
public:
    using TNotify = std::function<void(TWizardDlg& sender)>;

    explicit TWizardDlg(const QString& name, QWidget* parent = nullptr);

    // The steps in the panel, the current one selected, and the page's caption its step name.
    void SetSteps(const TWizardSteps& steps, int index);
    void HideBackButton();
    TWizardStepPanel& StepPanel() const { return *Steps; }

    TNotify OnBack;
    TNotify OnNext;
    TNotify OnClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Pages decide whether a close may happen (the convert page asks first).
    virtual bool CanCloseNow() { return true; }
    QWidget* Work() const { return WorkArea; }
    QHBoxLayout* ButtonBar() const { return Bottom; }
    QPushButton* AddButton(const char* name, const QString& caption);
    // A row of the work area's grid: the label with the field as its buddy, then the field.
    QLabel* AddRow(QGridLayout* grid, int row, const char* labelName, const QString& caption, QWidget* field,
                   int span = 1);
    // The Back, Next and Cancel buttons of an ordinary page.
    void AddNavigationButtons();

private:
    TWizardStepPanel* Steps;
    QWidget* WorkArea;
    QHBoxLayout* Bottom;
};

} // namespace zandolin
