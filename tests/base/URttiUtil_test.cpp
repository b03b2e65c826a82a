/*
 * Tests TRttiUtil. Classes declared with ZANDOLIN_CLASS are registered under a unit name and
 * created from a unit.Class string, either as plain objects or as components with an optional
 * owner. Cast checks the real class and raises an error naming the declared, target and real
 * classes. Registration runs once per suite in SetUpTestSuite. FreedShapes counts TShape
 * destructions, so tests can check that a failed create or cast frees the object.
 */
#include "base/ULog.h"
#include "base/ULogger.h"
#include "base/UMemoryLogAppender.h"
#include "base/URttiUtil.h"
#include "support/TestCapture.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using test::MessageOf;

int FreedShapes = 0;

class TShape : public TObject {
    ZANDOLIN_CLASS(TShape)
public:
    ~TShape() override { ++FreedShapes; }
};

class TCircle : public TShape {
    ZANDOLIN_CLASS(TCircle)
};

class TSquare : public TShape {
    ZANDOLIN_CLASS(TSquare)
};

// Declared but never registered, so creating it by name must fail.
class TUnregistered : public TShape {
    ZANDOLIN_CLASS(TUnregistered)
};

class TLogonWindow : public TComponent {
    ZANDOLIN_CLASS(TLogonWindow)
public:
    using TComponent::TComponent;
};

class TOtherWindow : public TComponent {
    ZANDOLIN_CLASS(TOtherWindow)
public:
    using TComponent::TComponent;
};

class TRttiUtilTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TRttiUtil::RegisterClass<TCircle>("UShapes");
        TRttiUtil::RegisterClass<TSquare>("UShapes");
        TRttiUtil::RegisterClass<TLogonWindow>("UWindows");
        TRttiUtil::RegisterClass<TOtherWindow>("UWindows");
        TRttiUtil::RegisterClass<TCircle>("UShapes"); // again: harmless
    }
};

TEST_F(TRttiUtilTest, CreatesRegisteredClassesByQualifiedName) {
    // The name is the unit, a dot and the class; the new object comes back held by a unique_ptr.
    std::unique_ptr<TObject> circle = TRttiUtil::CreateObject("UShapes.TCircle");
    EXPECT_EQ(circle->ClassName(), "TCircle");
    std::unique_ptr<TObject> window = TRttiUtil::CreateObject("UWindows.TLogonWindow");
    EXPECT_EQ(static_cast<TComponent*>(window.get())->Owner(), nullptr);
}

TEST_F(TRttiUtilTest, UnknownNamesAreLoggedAndRaised) {
    TMemoryLogAppender log;
    log.Level = llError;
    TLog::GetLogger("Global").AddAppender(&log);
    // An unregistered class, a name with no unit, a wrong unit and an empty name each raise this
    // message and log it as an error on the global logger.
    for (std::string_view name : {"UShapes.TUnregistered", "TCircle", "UShape.TCircle", ""}) {
        std::string expected = "Can not find class type: " + std::string(name);
        EXPECT_EQ(MessageOf([&] { TRttiUtil::CreateObject(name); }), expected);
        EXPECT_EQ(MessageOf([&] { TRttiUtil::CreateComponent(name, nullptr); }), expected);
        EXPECT_NE(log.GetText().find("[error]\t" + expected + "\r\n"), std::string::npos) << name;
    }
    TLog::GetLogger("Global").RemoveAppender(&log);
}

TEST_F(TRttiUtilTest, ComponentsBelongToTheirOwnerOrToTheCaller) {
    TComponent owner;
    TComponent* owned = TRttiUtil::CreateComponent("UWindows.TLogonWindow", &owner);
    EXPECT_EQ(owned->ClassName(), "TLogonWindow");
    EXPECT_EQ(owned->Owner(), &owner); // freed with owner
    // With no owner the caller owns the component, here through a unique_ptr.
    std::unique_ptr<TComponent> free(TRttiUtil::CreateComponent("UWindows.TLogonWindow", nullptr));
    EXPECT_EQ(free->Owner(), nullptr);
}

TEST_F(TRttiUtilTest, CreatingAPlainClassAsComponentFailsAndFreesIt) {
    FreedShapes = 0;
    // The TCircle is created, fails the component cast and is deleted before the error is raised,
    // so FreedShapes becomes 1.
    EXPECT_EQ(MessageOf([] { TRttiUtil::CreateComponent("UShapes.TCircle", nullptr); }),
              "Cast Error: TObject to TComponent, Real type: TCircle");
    EXPECT_EQ(FreedShapes, 1);
}

TEST_F(TRttiUtilTest, CastNamesDeclaredTargetAndRealClassInThatOrder) {
    TSquare square;
    TShape* declared = &square;
    EXPECT_EQ(TRttiUtil::Cast<TSquare>(declared), &square);
    EXPECT_EQ(TRttiUtil::Cast<TShape>(static_cast<TObject*>(&square)), declared);
    // A null pointer casts to null without raising.
    EXPECT_EQ(TRttiUtil::Cast<TCircle>(static_cast<TShape*>(nullptr)), nullptr);
    // The message names the argument's declared type first, then the target, then the real class.
    EXPECT_EQ(MessageOf([&] { TRttiUtil::Cast<TCircle>(declared); }),
              "Cast Error: TShape to TCircle, Real type: TSquare");

    std::unique_ptr<TComponent> window(TRttiUtil::CreateComponent("UWindows.TOtherWindow", nullptr));
    EXPECT_EQ(MessageOf([&] { TRttiUtil::Cast<TLogonWindow>(window.get()); }),
              "Cast Error: TComponent to TLogonWindow, Real type: TOtherWindow");
}

TEST_F(TRttiUtilTest, OwnedCastHandsOverOrFreesTheObject) {
    // The owning overload takes the unique_ptr and returns it as the target type on success.
    std::unique_ptr<TCircle> circle = TRttiUtil::Cast<TCircle>(TRttiUtil::CreateObject("UShapes.TCircle"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->ClassName(), "TCircle");

    FreedShapes = 0;
    std::unique_ptr<TObject> square = TRttiUtil::CreateObject("UShapes.TSquare");
    // On failure the owning Cast still takes the object: square is left null and the object is
    // freed once.
    EXPECT_EQ(MessageOf([&] { TRttiUtil::Cast<TCircle>(std::move(square)); }),
              "Cast Error: TObject to TCircle, Real type: TSquare");
    EXPECT_EQ(square, nullptr);
    EXPECT_EQ(FreedShapes, 1);
}

} // namespace
} // namespace zandolin
