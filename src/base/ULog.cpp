#include "base/ULog.h"

#include "base/UStrUtil.h"

#include <map>
#include <memory>
#include <mutex>

namespace zandolin {

namespace {

struct TLoggerRegistry {
    std::mutex Lock; // a logger may be requested from the SSH forwarding thread too
    std::map<std::string, std::unique_ptr<TLogger>> Loggers; // by lower-case name
};

// Never destroyed: appenders and loggers in other static objects may still use it at exit.
TLoggerRegistry& Registry() {
    static auto* registry = new TLoggerRegistry;
    return *registry;
}

} // namespace

TLogger& TLog::GetLogger(std::string_view name) {
    TLoggerRegistry& registry = Registry();
    std::lock_guard guard(registry.Lock);
    auto& logger = registry.Loggers[LowerCase(name)];
    if (!logger)
        logger = std::make_unique<TLogger>(std::string(name));
    return *logger;
}

void TLog::RemoveAppenderEverywhere(TLogAppender* appender) {
    TLoggerRegistry& registry = Registry();
    std::lock_guard guard(registry.Lock);
    for (auto& entry : registry.Loggers)
        entry.second->RemoveAppender(appender);
}

} // namespace zandolin
