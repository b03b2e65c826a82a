#pragma once
// Roots of the class hierarchy: every class that the class registry creates by name or casts
// derives from TObject and reports its own class name, so error messages can name real types.

#include <string_view>
#include <vector>

namespace zandolin {

// Declares the static and the virtual class name of a TObject descendant.
#define ZANDOLIN_CLASS(Name)                                                                                 \
public:                                                                                                      \
    static constexpr std::string_view StaticClassName() {                                                    \
        return #Name;                                                                                        \
    }                                                                                                        \
    std::string_view ClassName() const override {                                                            \
        return #Name;                                                                                        \
    }                                                                                                        \
                                                                                                             \
private:

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static constexpr std::string_view StaticClassName() { return "TObject"; }
    virtual std::string_view ClassName() const { return "TObject"; }
};

// A component is owned by its owner (when it has one) and freed with it.
class TComponent : public TObject {
    ZANDOLIN_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }

private:
    void RemoveOwned(TComponent* component);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FOwned;
};

} // namespace zandolin
