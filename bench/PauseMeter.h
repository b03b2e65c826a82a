#pragma once
// The longest time between two turns of the event loop, seen by a timer that wants to run every ms.
// The window benches read it while the program works from inside the loop (a logon, a conversion).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace zandolin::bench {

class TPauseMeter : public QObject {
public:
    TPauseMeter() {
        connect(&Tick, &QTimer::timeout, this, [this] {
            qint64 now = Clock.nsecsElapsed();
            Longest = std::max(Longest, now - Last);
            Last = now;
        });
    }
    void Start() {
        Longest = 0;
        Clock.start();
        Last = 0;
        Tick.start(1);
    }
    // Seconds; the time from the last turn to the stop counts too.
    double Stop() {
        Tick.stop();
        Longest = std::max(Longest, Clock.nsecsElapsed() - Last);
        return static_cast<double>(Longest) / 1e9;
    }

private:
    QTimer Tick;
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 Longest = 0;
};

} // namespace zandolin::bench
