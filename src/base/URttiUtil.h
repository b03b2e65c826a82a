#pragma once
// The class registry: turns a unit-qualified class name ("UMsSqlDBHelper.TMsSqlDBHelper") into a
// new object, and checks afterwards that an object is of the class the caller needs. Classes are
// registered by explicit calls at start-up (a self-registering static in a static library would be
// dropped by the linker).

#include "base/UException.h"
#include "base/UObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace zandolin {

// A name that no registered class carries.
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

// An object that is not of the class its user expects.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

class TRttiUtil {
public:
    // Registers TClass as unitName + "." + its class name. A class derived from TComponent that is
    // constructible from an owner is created with one; any other class by its default constructor.
    // Registering a name again changes nothing.
    template <class TClass> static void RegisterClass(std::string_view unitName);

    // A new instance of the registered class (a component gets no owner). Raises EClassNotFound,
    // after logging it, when the name is not registered.
    static std::unique_ptr<TObject> CreateObject(std::string_view qualifiedName);

    // A new component made with the owner. With an owner the owner frees it; without one the caller
    // must delete it. Raises EClassNotFound as CreateObject does, and EInvalidCast (freeing the
    // object) when the class is not a component.
    static TComponent* CreateComponent(std::string_view qualifiedName, TComponent* owner);

    // The object typed as TTarget; a null object stays null. S is the class under which the caller
    // holds the object; the error message names it, the target and the object's real class.
    template <class TTarget, class S> static TTarget* Cast(S* object);

    // The same for an owned object; the object is freed when the cast fails.
    template <class TTarget, class S> static std::unique_ptr<TTarget> Cast(std::unique_ptr<S>&& object);

private:
    using TFactory = std::function<TObject*(TComponent* owner)>;
    static void Add(std::string qualifiedName, TFactory factory);
    static TObject* Create(std::string_view qualifiedName, TComponent* owner);
    [[noreturn]] static void RaiseCastError(std::string_view declared, std::string_view target,
                                            std::string_view real);
};

template <class TClass> void TRttiUtil::RegisterClass(std::string_view unitName) {
    static_assert(std::is_base_of_v<TObject, TClass>, "registered classes derive from TObject");
    std::string name = std::string(unitName) + "." + std::string(TClass::StaticClassName());
    if constexpr (std::is_base_of_v<TComponent, TClass> && std::is_constructible_v<TClass, TComponent*>) {
        Add(std::move(name), [](TComponent* owner) -> TObject* { return new TClass(owner); });
    } else {
        static_assert(std::is_default_constructible_v<TClass>, "a plain class needs a default constructor");
        Add(std::move(name), [](TComponent*) -> TObject* { return new TClass(); });
    }
}

template <class TTarget, class S> TTarget* TRttiUtil::Cast(S* object) {
    if (object == nullptr)
        return nullptr;
    if (auto* typed = dynamic_cast<TTarget*>(object))
        return typed;
    RaiseCastError(S::StaticClassName(), TTarget::StaticClassName(), object->ClassName());
}

template <class TTarget, class S> std::unique_ptr<TTarget> TRttiUtil::Cast(std::unique_ptr<S>&& object) {
    std::unique_ptr<S> owned = std::move(object); // frees the object if the cast raises
    TTarget* typed = Cast<TTarget>(owned.get());
    owned.release();
    return std::unique_ptr<TTarget>(typed);
}

} // namespace zandolin
