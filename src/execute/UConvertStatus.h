#pragma once
// The status of the item being converted: counters, texts and five events that the record
// converter raises and an outputer turns into log lines or a progress display. Each event is
// raised only when a handler is set.

#include "base/UObject.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace zandolin {

using TStatusEvent = std::function<void()>;

// Lets a window run handle pending user input (repaints, the Stop button) from inside the record
// loop. Without a handler, as in a command-line run, Pump costs one test. With one, the handler
// runs at most once per interval: handling input costs far more than converting a row.
class TMessagePump {
public:
    static constexpr std::chrono::milliseconds DefaultInterval{30};

    void SetHandler(std::function<void()> handler,
                    std::chrono::steady_clock::duration interval = DefaultInterval);
    bool HasHandler() const { return static_cast<bool>(Handler); }

    void Pump() {
        if (Handler)
            PumpWhenDue();
    }

private:
    void PumpWhenDue();

    std::function<void()> Handler;
    std::chrono::steady_clock::duration Interval = DefaultInterval;
    std::chrono::steady_clock::time_point Due{};
};

// What an update, upsert or refresh did to the destination table's rows. Counted is false for the
// load types where the converted rows say it all (Append, Replace).
struct TRowChanges {
    bool Counted = false;
    int64_t Updated = 0;
    int64_t Inserted = 0;
    int64_t Deleted = 0;
    int64_t Unmatched = 0; // source rows that found no row with their key to update, and went nowhere

    TRowChanges Since(const TRowChanges& before) const {
        return {Counted, Updated - before.Updated, Inserted - before.Inserted, Deleted - before.Deleted,
                Unmatched - before.Unmatched};
    }
};

class TConvertStatus : public TObject {
    ZANDOLIN_CLASS(TConvertStatus)
public:
    // Milliseconds of the steady clock.
    static double Now();

    // Counters and texts cleared, start tick taken, OnStart raised.
    void Start();
    // End tick taken, OnEnd raised.
    void Finish();
    // An announced total that was wrong is corrected once the rows ran out without errors.
    void SettleTotal();
    void RaiseError();
    void RaiseMessage();
    void RaiseProgress() {
        if (OnProgress)
            OnProgress();
    }
    double ElapsedMs() const;
    // Lets the window run handle pending input; nothing in a command-line run.
    void ProcessMessages() { MessagePump.Pump(); }

    TStatusEvent OnStart;
    TStatusEvent OnEnd;
    TStatusEvent OnError;
    TStatusEvent OnMessage;
    TStatusEvent OnProgress;
    int64_t TotalRows = -1; // -1 when unknown
    int64_t ConvertedRows = 0;
    int64_t FailedRows = 0;
    TRowChanges Changes;
    double StartTick = 0;
    double EndTick = 0;
    std::string MessageText;
    std::string ErrorText;
    std::string SourceDescription;
    std::string DestDescription;
    TMessagePump MessagePump;
};

} // namespace zandolin
