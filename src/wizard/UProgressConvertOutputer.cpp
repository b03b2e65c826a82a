/*
 * Shows a single conversion on the convert page. Output sends each line to the memo when one is
 * bound and then on to the base outputer. The Handle* callbacks read CurrentStatus to drive the
 * monitor: HandleStart sets the start time, total and step and shows zero, and HandleProgress
 * moves to the converted count. HandleEnd sets the final totals and writes one summary line to
 * both the info label and the output.
 */
#include "wizard/UProgressConvertOutputer.h"

#include "base/UStrUtil.h"
#include "execute/UConvertStatus.h"

#include <QPlainTextEdit>
#include <fmt/format.h>

namespace zandolin {

namespace {

// Rounds to the nearest second and formats as hh:mm:ss: 3725400 ms becomes 3725 s, shown as
// 01:02:05. Hours do not wrap, so 100 hours shows as 100:00:00.
std::string Duration(double ms) {
    const int64_t seconds = static_cast<int64_t>(ms / 1000.0 + 0.5);
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace

void TProgressConvertOutputer::Bind(QProgressBar* progressBar, QLabel* infoLabel, QLabel* percentLabel,
                                    QLabel* messageLabel, QPlainTextEdit* messageMemo) {
    Monitor.Bind(progressBar, infoLabel, percentLabel, messageLabel);
    MessageMemo = messageMemo;
}

void TProgressConvertOutputer::Reset() {
    if (MessageMemo)
        MessageMemo->clear();
    Monitor.Reset();
}

// MessageMemo is a QPointer, so a memo that has been deleted reads as null here instead of
// dangling.
void TProgressConvertOutputer::Output(std::string_view text) {
    if (MessageMemo)
        MessageMemo->appendPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    TConvertOutputer::Output(text);
}

void TProgressConvertOutputer::HandleError() {
    Output(CurrentStatus().ErrorText);
}

void TProgressConvertOutputer::HandleStart() {
    const TConvertStatus& status = CurrentStatus();
    Monitor.StartTick = TConvertStatus::Now();
    Monitor.SetTotal(status.TotalRows);
    Monitor.Step = TProgressMonitor::StepForTotal(status.TotalRows);
    Monitor.Progress(0);
}

void TProgressConvertOutputer::HandleProgress() {
    Monitor.Progress(CurrentStatus().ConvertedRows);
}

void TProgressConvertOutputer::HandleEnd() {
    const TConvertStatus& status = CurrentStatus();
    Monitor.SetTotal(status.TotalRows);
    Monitor.Finish(status.ConvertedRows);
    std::string text =
        fmt::format("{} records,    Elapsed: {}", status.ConvertedRows, Duration(status.ElapsedMs()));
    if (!status.SourceDescription.empty() && !status.DestDescription.empty())
        text += ".    " + status.SourceDescription + ",    " + status.DestDescription;
    text += ".    ";
    if (status.FailedRows > 0)
        text += fmt::format("{} rows can not convert.", status.FailedRows);
    Monitor.SetInfo(text);
    Output(text);
    // The message line gets an error notice when ErrorText is set, followed by any MessageText;
    // when both are empty the line is left unchanged.
    std::string message = status.ErrorText.empty() ? "" : "Error, please see log.    ";
    message += status.MessageText;
    if (!message.empty())
        Monitor.SetMessage(message);
}

} // namespace zandolin
