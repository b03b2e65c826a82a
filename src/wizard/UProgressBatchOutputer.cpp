/*
 * Reports a batch run on the progress monitor, counted in items rather than rows. Bind sets the
 * unit word with a step of 1 and no throttling, so every counted item moves the bar. Clear resets
 * the counters and the start time, and SetItemCount sets the total. SetSourceItem clears the
 * destination name, so Update moves the monitor only once SetDestItem has named the new pair's
 * destination.
 */
#include "wizard/UProgressBatchOutputer.h"

#include "execute/UConvertSessionExecutor.h"
#include "execute/UConvertStatus.h"

#include <fmt/format.h>

namespace zandolin {

void TProgressBatchOutputer::Bind(QProgressBar* progressBar, QLabel* infoLabel, std::string_view unitText,
                                  QLabel* percentLabel, QLabel* messageLabel) {
    Monitor.Bind(progressBar, infoLabel, percentLabel, messageLabel);
    Monitor.UnitText = unitText;
    Monitor.Step = 1;
    Monitor.Throttled = false;
}

void TProgressBatchOutputer::Clear() {
    Monitor.Reset();
    Monitor.StartTick = TConvertStatus::Now();
    SourceItem.clear();
    DestItem.clear();
    DoneCount = 0;
    Records = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
    Monitor.SetTotal(count);
    ItemCount = count;
}

void TProgressBatchOutputer::SetSourceItem(std::string_view name) {
    SourceItem = name;
    DestItem.clear();
    Records = 0;
}

// Any status other than StatusFailed adds one done item; the calls "ok", "ok", StatusFailed leave
// DoneCount at 2.
void TProgressBatchOutputer::SetStatus(std::string_view status) {
    if (status != TConvertSessionExecutor::StatusFailed)
        ++DoneCount;
    Update();
}

void TProgressBatchOutputer::SetRecords(int64_t count) {
    Records = count;
    Update();
}

void TProgressBatchOutputer::SetDestItem(std::string_view name) {
    DestItem = name;
    Update();
}

// Shown once both ends of the pair are known.
void TProgressBatchOutputer::Update() {
    if (!SourceItem.empty() && !DestItem.empty())
        Monitor.Progress(DoneCount);
}

void TProgressBatchOutputer::Finish(int64_t totalRecords) {
    Monitor.AppendInfo(fmt::format("Total Records: {}", totalRecords));
}

void TProgressBatchOutputer::ShowMessage(std::string_view text) {
    Monitor.SetMessage(text);
}

} // namespace zandolin
