// Window tests run on Qt's offscreen platform. The QApplication is made when the tests start, not
// when the program lists them (ctest lists them with no display and no platform set).
#include "base/UApp.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

int ArgumentCount = 1;
char ProgramName[] = "zandolin-ui-test";
char* Arguments[] = {ProgramName, nullptr};

class TQtTestEnvironment : public testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        Application = std::make_unique<QApplication>(ArgumentCount, Arguments);
    }
    void TearDown() override { Application.reset(); }

private:
    std::unique_ptr<QApplication> Application;
};

[[maybe_unused]] testing::Environment* const Registered =
    testing::AddGlobalTestEnvironment(new TQtTestEnvironment);

} // namespace
