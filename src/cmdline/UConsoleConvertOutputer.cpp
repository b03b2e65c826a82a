/*
 * Wraps a TConvertOutputer for a terminal. Every event goes to the inner outputer first, and the
 * start, progress and end events also draw a status line through TConsole. HandleStart reads the
 * item name and draws at once. HandleProgress redraws only when the clock has passed NextDraw,
 * which each Draw sets DrawInterval ahead. HandleEnd writes the final counts, adding failed rows
 * and change counts when there are any, and ends the line so it stays on screen.
 */
#include "cmdline/UConsoleConvertOutputer.h"

#include "cmdline/UConsole.h"
#include "execute/UConvertStatus.h"
#include "formats/UValueTexts.h"

#include <cmath>
#include <fmt/format.h>
#include <utility>

namespace zandolin {

namespace {

// Often enough to look alive, rarely enough to cost nothing next to the rows.
constexpr std::chrono::milliseconds DrawInterval{200};

} // namespace

TConsoleConvertOutputer::TConsoleConvertOutputer(std::unique_ptr<TConvertOutputer> inner,
                                                 TItemNameProvider itemName)
    : Inner(std::move(inner)), ItemName(std::move(itemName)) {
    // Copied so that this wrapper reports the inner outputer's log file name.
    FileName = Inner->FileName;
}

TConsoleConvertOutputer::~TConsoleConvertOutputer() = default;

void TConsoleConvertOutputer::Attach() {
    // The inner outputer gets this wrapper's status before the base class attaches.
    Inner->SetStatus(GetStatus());
    TConvertOutputer::Attach();
}

void TConsoleConvertOutputer::Reset() {
    Inner->Reset();
}

void TConsoleConvertOutputer::Output(std::string_view text) {
    Inner->Output(text);
}

void TConsoleConvertOutputer::HandleError() {
    Inner->HandleError();
}

void TConsoleConvertOutputer::HandleMessage() {
    Inner->HandleMessage();
}

void TConsoleConvertOutputer::HandleStart() {
    Inner->HandleStart();
    // An empty provider gives an empty item name. The name is read once per item, at its start.
    CurrentItem = ItemName ? ItemName() : std::string();
    NextDraw = {};
    Draw();
}

void TConsoleConvertOutputer::HandleProgress() {
    Inner->HandleProgress();
    // Progress may come for every batch of rows. At most one draw per DrawInterval keeps the
    // terminal writes to about five a second.
    if (std::chrono::steady_clock::now() >= NextDraw)
        Draw();
}

void TConsoleConvertOutputer::HandleEnd() {
    Inner->HandleEnd();
    const TConvertStatus& status = CurrentStatus();
    std::string text = StatusText(CurrentItem, status.ConvertedRows, status.TotalRows, status.ElapsedMs());
    if (status.FailedRows > 0)
        text += fmt::format("  {} failed", status.FailedRows);
    if (status.Changes.Counted)
        text += fmt::format("  {} updated, {} inserted, {} deleted, {} unmatched", status.Changes.Updated,
                            status.Changes.Inserted, status.Changes.Deleted, status.Changes.Unmatched);
    TConsole::EndStatus(text);
}

void TConsoleConvertOutputer::Draw() {
    const TConvertStatus& status = CurrentStatus();
    TConsole::ShowStatus(StatusText(CurrentItem, status.ConvertedRows, status.TotalRows, status.ElapsedMs()));
    NextDraw = std::chrono::steady_clock::now() + DrawInterval;
}

std::string TConsoleConvertOutputer::StatusText(std::string_view item, int64_t done, int64_t total,
                                                double elapsedMs) {
    // A negative total means the total is unknown. For example, done 1200 with total 5000 gives
    // "1200 / 5000 rows", and total -1 gives "1200 rows".
    std::string counts = total >= 0 ? fmt::format("{} / {} rows", done, total) : fmt::format("{} rows", done);
    const double seconds = elapsedMs / 1000.0;
    // For example, 1200 rows in 1500 ms is 1200 / 1.5 = 800 rows/s. Zero elapsed time gives 0
    // instead of dividing by zero.
    const int64_t rate = seconds > 0 ? std::llround(static_cast<double>(done) / seconds) : 0;
    return fmt::format("{}  {}  {} rows/s  {}", item, counts, rate,
                       FormatElapsedTime(std::llround(elapsedMs)));
}

} // namespace zandolin
