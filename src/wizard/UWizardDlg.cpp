/*
 * This builds the frame shared by every wizard page: a fixed-width step panel painted on the left,
 * a work area for the page's controls, and a right-aligned button bar. Pages fill the work area
 * with AddRow and the bar with AddButton. Button clicks and closes are passed on through OnBack,
 * OnNext and OnClose when these are set. Every close, including Escape, goes through closeEvent,
 * which asks CanCloseNow first so a page can refuse it.
 */
#include "wizard/UWizardDlg.h"

#include "ui/UIcons.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zandolin {

namespace {
constexpr int StepPanelWidth = 137;
}

TWizardStepPanel::TWizardStepPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("imgSteps");
    setFixedWidth(StepPanelWidth);
}

// An index outside the steps highlights no step, because no row matches it when painting.
void TWizardStepPanel::SetSteps(const TWizardSteps& steps, int current) {
    Steps = steps;
    CurrentIndex = current;
    update();
}

// A quiet gradient with the steps listed; the current step in bold on a light band.
void TWizardStepPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(38, 84, 140));
    gradient.setColorAt(1, QColor(18, 44, 82));
    painter.fillRect(rect(), gradient);
    const int margin = 10;
    ThemeIcon("document-import").paint(&painter, margin, margin, 32, 32);
    // Below the icon, each step takes a 40-pixel band plus a 6-pixel gap: the name at y and the
    // note 16 pixels lower. Example: the steps start at y 56, 102 and 148.
    int y = 56;
    QFont nameFont = font();
    nameFont.setBold(true);
    QFont noteFont = font();
    noteFont.setPointSizeF(font().pointSizeF() * 0.85);
    for (int i = 0; i < static_cast<int>(Steps.size()); ++i) {
        const bool current = i == CurrentIndex;
        const int bandHeight = 40;
        // The highlight begins 4 pixels above the name line and is inset 4 pixels on each side.
        if (current)
            painter.fillRect(QRect(4, y - 4, width() - 8, bandHeight), QColor(255, 255, 255, 60));
        painter.setPen(current ? Qt::white : QColor(190, 205, 225));
        painter.setFont(nameFont);
        painter.drawText(QRect(margin, y, width() - 2 * margin, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QString("%1. %2").arg(i + 1).arg(Steps[i].first));
        painter.setFont(noteFont);
        painter.drawText(QRect(margin + 14, y + 16, width() - 2 * margin - 14, 16),
                         Qt::AlignLeft | Qt::AlignVCenter, Steps[i].second);
        y += bandHeight + 6;
    }
}

TWizardDlg::TWizardDlg(const QString& name, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle("Wizard Dlg");
    setWindowModality(Qt::ApplicationModal);
    resize(624, 442);
    setMinimumSize(560, 400);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Steps = new TWizardStepPanel(this);
    outer->addWidget(Steps);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(10, 10, 10, 10);
    WorkArea = new QWidget(this);
    WorkArea->setObjectName("pnlWork");
    right->addWidget(WorkArea, 1);
    auto* bottomPanel = new QWidget(this);
    bottomPanel->setObjectName("pnlBottom");
    Bottom = new QHBoxLayout(bottomPanel);
    Bottom->setContentsMargins(0, 6, 0, 0);
    // The stretch comes first, so buttons added later sit right-aligned in the order they are
    // added.
    Bottom->addStretch();
    right->addWidget(bottomPanel);
    outer->addLayout(right, 1);
}

void TWizardDlg::SetSteps(const TWizardSteps& steps, int index) {
    Steps->SetSteps(steps, index);
    // With an index outside the steps, the window keeps its earlier title.
    if (index >= 0 && index < static_cast<int>(steps.size()))
        setWindowTitle(steps[index].first);
}

void TWizardDlg::HideBackButton() {
    // Pages built without a Back button are allowed; the lookup then finds nothing.
    auto* back = findChild<QPushButton*>("btnBack");
    if (back)
        back->hide();
}

void TWizardDlg::closeEvent(QCloseEvent* event) {
    // A refused close keeps the page open and does not call OnClose. OnClose runs only after the
    // close is accepted.
    if (!CanCloseNow()) {
        event->ignore();
        return;
    }
    event->accept();
    if (OnClose)
        OnClose(*this);
}

// Escape closes the page like the close box, so the wizard hears of it.
void TWizardDlg::reject() {
    // QDialog's own reject hides the dialog through done() and sends no close event, so it would
    // skip CanCloseNow and OnClose.
    close();
}

QPushButton* TWizardDlg::AddButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    // With autoDefault off, Enter does not press whichever button has focus; only the button set
    // as default responds to it.
    button->setAutoDefault(false);
    Bottom->addWidget(button);
    return button;
}

QLabel* TWizardDlg::AddRow(QGridLayout* grid, int row, const char* labelName, const QString& caption,
                           QWidget* field, int span) {
    auto* label = new QLabel(caption, WorkArea);
    label->setObjectName(labelName);
    // The buddy makes the caption's & key move focus to the field.
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    // The field starts in column 1 and spans span columns.
    grid->addWidget(field, row, 1, 1, span);
    return label;
}

void TWizardDlg::AddNavigationButtons() {
    QPushButton* back = AddButton("btnBack", "&Back");
    QPushButton* next = AddButton("btnNext", "&Next");
    QPushButton* cancel = AddButton("btnCancel", "Cancel");
    // Enter anywhere on the page presses Next.
    next->setDefault(true);
    connect(back, &QPushButton::clicked, this, [this] {
        if (OnBack)
            OnBack(*this);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (OnNext)
            OnNext(*this);
    });
    // Cancel closes like the close box, so it goes through CanCloseNow and OnClose.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace zandolin
