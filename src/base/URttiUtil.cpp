/*
 * Keeps a process-wide, mutex-guarded map from lower-cased qualified names to factories;
 * RegisterClass fills it, and CreateObject and CreateComponent look names up case-insensitively
 * through Create. Create copies the factory out under the lock and calls it after releasing it, so
 * a constructor that itself uses the registry does not deadlock on the non-recursive mutex.
 */
#include "base/URttiUtil.h"

#include "base/ULog.h"
#include "base/ULogger.h"
#include "base/UStrUtil.h"

#include <map>
#include <mutex>

namespace zandolin {

namespace {

struct TRegistry {
    std::mutex Lock;
    std::map<std::string, std::function<TObject*(TComponent*)>> Factories; // by lower-case name
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

} // namespace

void TRttiUtil::Add(std::string qualifiedName, TFactory factory) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.Lock);
    // try_emplace keeps the first factory stored under a name, so a later registration of it is
    // ignored.
    registry.Factories.try_emplace(LowerCase(qualifiedName), std::move(factory));
}

TObject* TRttiUtil::Create(std::string_view qualifiedName, TComponent* owner) {
    TFactory factory;
    {
        TRegistry& registry = Registry();
        std::lock_guard guard(registry.Lock);
        auto found = registry.Factories.find(LowerCase(qualifiedName));
        if (found != registry.Factories.end())
            factory = found->second;
    }
    if (!factory) {
        std::string message = "Can not find class type: " + std::string(qualifiedName);
        TLog::GetLogger("Global").Error(message);
        throw EClassNotFound(message);
    }
    // With a null owner a component factory builds an unowned component.
    return factory(owner);
}

std::unique_ptr<TObject> TRttiUtil::CreateObject(std::string_view qualifiedName) {
    return std::unique_ptr<TObject>(Create(qualifiedName, nullptr));
}

TComponent* TRttiUtil::CreateComponent(std::string_view qualifiedName, TComponent* owner) {
    std::unique_ptr<TObject> object(Create(qualifiedName, owner));
    // A plain object never joins the owner, so it is still ours to free when the cast fails.
    return Cast<TComponent>(std::move(object)).release();
}

// Declared noreturn, so Cast needs no return statement after calling it.
void TRttiUtil::RaiseCastError(std::string_view declared, std::string_view target, std::string_view real) {
    throw EInvalidCast("Cast Error: " + std::string(declared) + " to " + std::string(target) +
                       ", Real type: " + std::string(real));
}

} // namespace zandolin
