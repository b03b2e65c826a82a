#pragma once
// The log outputer of a command-line run, plus one status line per item on a terminal: the item,
// rows done of the total, rows per second and the elapsed time, redrawn in place a few times a
// second and left on the screen when the item ends. The log file receives exactly what the wrapped
// outputer writes.

#include "execute/UConvertOutputer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zandolin {

class TConsoleConvertOutputer : public TConvertOutputer {
    ZANDOLIN_CLASS(TConsoleConvertOutputer)
public:
    using TItemNameProvider = std::function<std::string()>;

    // inner writes the log; itemName names the item being converted.
    TConsoleConvertOutputer(std::unique_ptr<TConvertOutputer> inner, TItemNameProvider itemName);
    ~TConsoleConvertOutputer() override;

    void Attach() override;
    void Reset() override;
    void Output(std::string_view text) override;

    void HandleError() override;
    void HandleMessage() override;
    void HandleStart() override;
    void HandleEnd() override;
    void HandleProgress() override;

    // The status line for the counts: "Customers  1200 / 5000 rows  800 rows/s  00:00:01".
    static std::string StatusText(std::string_view item, int64_t done, int64_t total, double elapsedMs);

private:
    void Draw();

    std::unique_ptr<TConvertOutputer> Inner;
    TItemNameProvider ItemName;
    std::string CurrentItem;
    std::chrono::steady_clock::time_point NextDraw{};
};

} // namespace zandolin
