/*
 * Ties components into an ownership tree: each component joins its owner's list, and its
 * destructor deletes every owned component, last first.
 */
#include "base/UObject.h"

#include <algorithm>

namespace zandolin {

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (FOwner)
        FOwner->FOwned.push_back(this);
}

TComponent::~TComponent() {
    while (!FOwned.empty()) {
        TComponent* last = FOwned.back();
        FOwned.pop_back();
        // Cleared first so the dying child does not edit this list through RemoveOwned.
        last->FOwner = nullptr;
        delete last;
    }
    if (FOwner)
        FOwner->RemoveOwned(this);
}

void TComponent::RemoveOwned(TComponent* component) {
    FOwned.erase(std::remove(FOwned.begin(), FOwned.end(), component), FOwned.end());
}

} // namespace zandolin
