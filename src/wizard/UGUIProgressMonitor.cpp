/*
 * Drives the convert page's progress bar and labels from a run's position reports. Bind attaches
 * the widgets and clears them. SetTotal decides whether the bar has a known maximum. Progress
 * updates the bar, percentage and info text at step positions, throttled by elapsed time. Finish
 * sets the final bar and percentage. Widgets are held through QPointer and every write checks them
 * first, so a destroyed widget is skipped.
 */
#include "wizard/UGUIProgressMonitor.h"

#include "execute/UConvertStatus.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace zandolin {

namespace {

// Sets the tooltip as well as the text, so text cut off by the label can still be read. repaint
// draws immediately instead of scheduling an update.
void ShowText(QLabel* label, std::string_view text) {
    if (!label)
        return;
    // The explicit size is passed because a string_view need not end in a null character.
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    label->setText(shown);
    label->setToolTip(shown);
    label->repaint();
}

} // namespace

void TGUIProgressMonitor::Bind(QProgressBar* progressBar, QLabel* infoLabel, QLabel* percentLabel,
                               QLabel* messageLabel) {
    ProgressBar = progressBar;
    InfoLabel = infoLabel;
    PercentLabel = percentLabel;
    MessageLabel = messageLabel;
    // UnitText names what the info text counts.
    UnitText = "records";
    if (MessageLabel)
        MessageLabel->setStyleSheet("color: blue");
    Reset();
}

void TGUIProgressMonitor::SetTotal(int64_t total) {
    // A negative total marks the count as unknown; a maximum of 0 makes QProgressBar show a busy
    // indicator.
    Indeterminate = total < 0;
    Total = total;
    if (ProgressBar)
        ProgressBar->setMaximum(Indeterminate ? 0 : static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
}

// The bar counts in int; a table beyond 2^31 rows is shown scaled so it still moves.
void TGUIProgressMonitor::SetBar(int64_t position) {
    if (!ProgressBar)
        return;
    if (Indeterminate)
        ProgressBar->setMaximum(static_cast<int>(std::min<int64_t>(position + 1, INT32_MAX)));
    // The value is clamped to the bar's range because QProgressBar ignores a value outside it.
    ProgressBar->setValue(static_cast<int>(std::clamp<int64_t>(position, 0, ProgressBar->maximum())));
}

// Repainting the labels costs far more than a row, so the display changes at most as often as the
// window is served; the end of the run is always shown by Finish.
void TGUIProgressMonitor::Progress(int64_t position) {
    if (!IsStepPosition(position, Step))
        return;
    const double now = TConvertStatus::Now();
    // Position 0 always passes, so the start is shown. Otherwise, a report arriving 12 ms after
    // the last shown one is dropped under the 30 ms minimum.
    if (Throttled && position > 0 && now - LastShown < MinIntervalMs)
        return;
    LastShown = now;
    SetBar(position);
    if (Total > 0 && PercentLabel)
        ShowText(PercentLabel, PercentText(position, Total));
    // With an unknown total, -1 is passed so the info text shows no total; elapsed time is counted
    // from StartTick.
    SetInfo(ProgressInfoText(position, Indeterminate ? -1 : Total, UnitText, now - StartTick));
}

void TGUIProgressMonitor::Finish(int64_t position) {
    // An unknown total is settled to the final position, so the bar ends full.
    if (Indeterminate && ProgressBar)
        ProgressBar->setMaximum(static_cast<int>(std::min<int64_t>(position, INT32_MAX)));
    SetBar(position);
    if (Total > 0)
        ShowText(PercentLabel, PercentText(position, Total));
}

void TGUIProgressMonitor::Reset() {
    // Zeroing LastShown lets the next report pass the time check.
    LastShown = 0;
    if (ProgressBar)
        ProgressBar->setValue(0);
    ShowText(InfoLabel, "");
    ShowText(PercentLabel, "");
    ShowText(MessageLabel, "");
}

void TGUIProgressMonitor::SetMessage(std::string_view text) {
    ShowText(MessageLabel, text);
}

void TGUIProgressMonitor::SetInfo(std::string_view text) {
    ShowText(InfoLabel, text);
}

std::string TGUIProgressMonitor::GetInfo() const {
    return InfoLabel ? InfoLabel->text().toStdString() : std::string();
}

} // namespace zandolin
