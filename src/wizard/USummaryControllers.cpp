/*
 * These are the summary page's controllers: a preview grid that shows the source sample under the
 * destination field names, the choice of how many rows to convert and skip, and the error limit
 * with the log file. Each controller finds its controls in InitUI, copies the controls into its
 * options in UpdateModel, and copies the options back into the controls in UpdateView. Each cast
 * of Model assumes it is the controller's own options type. TGridPreviewController reads the
 * source and destination options it was built with, and it redraws whenever the source or the
 * field map changes. The log file is checked both when its name changes and again in IsValid.
 */
#include "wizard/USummaryControllers.h"

#include "base/UFolders.h"
#include "base/UTextFile.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"
#include "ui/UFileNameEdit.h"
#include "wizard/USourceControllers.h"
#include "wizard/UUIPackage.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>

namespace zandolin {

// FindControl is called with required left true, so a page without "grdPreview" raises here
// instead of leaving Grid null.
void TGridPreviewController::InitUI(QWidget& page) {
    Grid = FindControl<QTableWidget>(page, "grdPreview");
}

// The sample under the destination field of each converted column; columns not converted are hidden.
void TGridPreviewController::UpdateView() {
    // Grid is null only until InitUI has run, so an update that arrives earlier draws nothing.
    if (!Grid)
        return;
    FillSampleGrid(*Grid, Source);
    // Origin column c is shown in grid column c + 1. Example: with three origin columns and only
    // column 1 selected, IndexOfSelectedColumn gives 0 for it. Grid column 2 is then shown under
    // GetFieldName(0), and grid columns 1 and 3 are hidden.
    for (int column = 0; column < Source.OriginColumns.Count(); ++column) {
        const int item = Source.IndexOfSelectedColumn(column);
        // An empty selection counts as every column selected, so a fresh session previews all
        // columns.
        const bool selected = Source.SelectedColumnCount() == 0 || item >= 0;
        Grid->setColumnHidden(column + 1, !selected);
        // The header is replaced only when the selection index has a destination field. Otherwise
        // the header that FillSampleGrid set stays, and the table widget takes ownership of the
        // new item.
        if (item >= 0 && item < Dest.GetDestItemCount())
            Grid->setHorizontalHeaderItem(
                column + 1, new QTableWidgetItem(QString::fromStdString(Dest.GetFieldName(item))));
    }
}

// --- rows ------------------------------------------------------------------------------------------

namespace {

// These are the four controls of the rows area. ShowPart shows or hides the count, the skip box
// and the skip label together.
struct TRowsControls {
    QComboBox* Type;
    QSpinBox* Rows;
    QSpinBox* Skip;
    QLabel* SkipLabel;
    explicit TRowsControls(QWidget& page)
        : Type(FindControl<QComboBox>(page, "cbbConvertRows")),
          Rows(FindControl<QSpinBox>(page, "edtConvertRows")),
          Skip(FindControl<QSpinBox>(page, "edtSkipRows")),
          SkipLabel(FindControl<QLabel>(page, "lblSkipRows")) {}
    void ShowPart(bool part) const {
        Rows->setVisible(part);
        Skip->setVisible(part);
        SkipLabel->setVisible(part);
    }
};

// The view reports changes of the type and the count. A type change first shows the part controls
// only when the text is exactly "Part", then passes the change on through DoChange.
class TRowsSelectView : public TDataConvertView {
public:
    explicit TRowsSelectView(QWidget& page) : Controls(page) {
        RegisterEvent(Controls.Type, "OnChange");
        RegisterEvent(Controls.Rows, "OnChange");
        QObject::connect(Controls.Type, &QComboBox::currentIndexChanged, Controls.Type, [this] {
            Controls.ShowPart(Controls.Type->currentText() == "Part");
            DoChange(Controls.Type);
        });
    }
    TRowsControls Controls;
};

} // namespace

// The part controls are hidden directly because setting an index that is already current emits no
// change signal, so the lambda would not hide them.
void TConvertRowsSelectController::InitUI(QWidget& page) {
    auto view = std::make_unique<TRowsSelectView>(page);
    view->Controls.Type->setCurrentIndex(0);
    view->Controls.ShowPart(false);
    View = std::move(view);
}

void TConvertRowsSelectController::UpdateModel() {
    auto& options = static_cast<TConvertRowsSelectOptions&>(*Model);
    const TRowsControls& controls = static_cast<TRowsSelectView&>(*View).Controls;
    options.LoadRowsType = controls.Type->currentText().toStdString();
    // "All" stores a count of 0 whatever the spin box holds, while SkipRows is taken even when
    // hidden. Example: Part with 500 and skip 10 gives 500 and 10; All with the same boxes gives 0
    // and 10.
    options.LoadRows = options.LoadRowsType != "All" ? controls.Rows->value() : 0;
    options.SkipRows = controls.Skip->value();
}

void TConvertRowsSelectController::UpdateView() {
    auto& options = static_cast<TConvertRowsSelectOptions&>(*Model);
    const TRowsControls& controls = static_cast<TRowsSelectView&>(*View).Controls;
    ShowSilently([&] {
        // MatchFixedString compares without case, so a saved "part" still selects "Part". An
        // unknown type leaves the current item as it is.
        int index =
            controls.Type->findText(QString::fromStdString(options.LoadRowsType), Qt::MatchFixedString);
        if (index >= 0)
            controls.Type->setCurrentIndex(index);
        controls.ShowPart(options.IsPart());
        // The 64-bit counts are clamped to the spin box maximum before narrowing to int. Example:
        // with a maximum of 1000, a saved 5000 shows as 1000.
        controls.Rows->setValue(
            static_cast<int>(std::min<int64_t>(options.LoadRows, controls.Rows->maximum())));
        controls.Skip->setValue(
            static_cast<int>(std::min<int64_t>(options.SkipRows, controls.Skip->maximum())));
    });
}

// --- misc ------------------------------------------------------------------------------------------

void TConvertMiscController::InitUI(QWidget& page) {
    Errors = FindControl<QSpinBox>(page, "edtErrorsToAllow");
    LogFile = FindControl<TFileNameEdit>(page, "edtLogFile");
    // This reads Model, so the model must be set before InitUI runs.
    Errors->setValue(static_cast<TConvertMiscOptions&>(*Model).ErrorsToAllow);
    LogFile->LineEdit()->setReadOnly(true);
    // The default name is the config folder directly followed by today's date as yyyyMMdd and
    // ".log". The folder text is joined as it is, with no separator added.
    LogFile->SetFileName(QString::fromStdString(GetConfigFolder()) +
                         QDate::currentDate().toString("yyyyMMdd") + ".log");
    // Every name change is checked at once. The connection is tied to LogFile, so it ends when the
    // edit is destroyed.
    QObject::connect(LogFile, &TFileNameEdit::FileNameChanged, LogFile, [this] { CheckLogFile(); });
}

// A log file that cannot be written is refused at once, not at the end of a long run. The check
// appends nothing, so the lines of earlier runs stay (runs append their report to the file).
bool TConvertMiscController::CheckLogFile() {
    const std::string fileName = LogFile->FileName().toStdString();
    // An empty name means no log file and is accepted.
    if (fileName.empty())
        return true;
    std::string failure;
    try {
        // Any exception from opening the file for append fails the check. Its text is kept so the
        // message can be shown after the catch block.
        AppendToFile(fileName, "");
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    QMessageBox::information(LogFile->window(), "Zandolin",
                             QString::fromStdString("Can not create log file \"" + fileName +
                                                    "\": " + failure + ", please select another file."));
    // The signal is blocked so that clearing the name does not emit FileNameChanged and run this
    // check again.
    QSignalBlocker silence(LogFile);
    LogFile->SetFileName("");
    return false;
}

bool TConvertMiscController::IsValid() {
    // Before InitUI there is no edit to check, so the controller counts as valid.
    return !LogFile || CheckLogFile();
}

void TConvertMiscController::UpdateModel() {
    auto& options = static_cast<TConvertMiscOptions&>(*Model);
    options.ErrorsToAllow = Errors->value();
    options.LogFile = LogFile->FileName().toStdString();
}

void TConvertMiscController::UpdateView() {
    auto& options = static_cast<TConvertMiscOptions&>(*Model);
    Errors->setValue(options.ErrorsToAllow);
    // The signal is blocked so that loading a saved name does not check it now; IsValid checks it
    // before a run.
    QSignalBlocker silence(LogFile);
    LogFile->SetFileName(QString::fromStdString(options.LogFile));
}

} // namespace zandolin
