/*
 * Checks TComponent ownership: deleting an owner deletes the components it owns, and a component
 * deleted first removes itself from its owner so it is not deleted twice.
 */
#include "base/UObject.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

struct TTracked : TComponent {
    explicit TTracked(TComponent* owner, int* freed) : TComponent(owner), Freed(freed) {}
    ~TTracked() override { ++*Freed; }
    int* Freed;
};

TEST(TComponent, OwnerFreesOwnedComponentsAndForgetsFreedOnes) {
    int freed = 0;
    auto* owner = new TComponent();
    new TTracked(owner, &freed);
    auto* early = new TTracked(owner, &freed);
    delete early; // leaves the owner's list
    EXPECT_EQ(freed, 1);
    delete owner;
    EXPECT_EQ(freed, 2);
}

} // namespace
} // namespace zandolin
