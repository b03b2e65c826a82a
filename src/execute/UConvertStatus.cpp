/*
 * Throttles the message pump and runs the status's lifecycle. Start resets the counters and texts
 * and stamps the start tick, and Finish stamps the end tick. Each event is called only when a
 * handler is set.
 */
#include "execute/UConvertStatus.h"

namespace zandolin {

void TMessagePump::SetHandler(std::function<void()> handler, std::chrono::steady_clock::duration interval) {
    Handler = std::move(handler);
    Interval = interval;
    // Due goes back to the clock's epoch, so the first Pump after a new handler runs it at once.
    Due = {};
}

void TMessagePump::PumpWhenDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now < Due)
        return;
    Due = now + Interval;
    Handler();
}

double TConvertStatus::Now() {
    using TMs = std::chrono::duration<double, std::milli>;
    return TMs(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TConvertStatus::Start() {
    ConvertedRows = 0;
    FailedRows = 0;
    Changes = {};
    MessageText.clear();
    ErrorText.clear();
    StartTick = Now();
    if (OnStart)
        OnStart();
}

void TConvertStatus::Finish() {
    EndTick = Now();
    if (OnEnd)
        OnEnd();
}

void TConvertStatus::SettleTotal() {
    // Example: 1000 rows announced, 980 converted and none failed gives a total of 980; with any
    // failed row the announced total stays.
    if (ConvertedRows != TotalRows && FailedRows == 0)
        TotalRows = ConvertedRows;
}

void TConvertStatus::RaiseError() {
    if (OnError)
        OnError();
}

void TConvertStatus::RaiseMessage() {
    if (OnMessage)
        OnMessage();
}

double TConvertStatus::ElapsedMs() const {
    return Now() - StartTick;
}

} // namespace zandolin
