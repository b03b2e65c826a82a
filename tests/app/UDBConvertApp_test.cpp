/*
 * Tests the database-conversion application. TTestApp declares its source and destination kinds,
 * can fail while building its session factory, collects exception reports instead of showing them,
 * and never opens a window. The tests check that construction publishes the instance accessors,
 * the side factories and the session factory, and that the product object's Run withdraws them
 * all. They also check that a shared factory serves both sides, that declaring no kinds builds no
 * logon objects, and that a failed or second construction leaves the first application in place.
 */
#include "app/UDBConvertApp.h"
#include "app/UZandolin.h"
#include "base/UException.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "session/UDBToDBSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace zandolin {
namespace {

// An application of declared kinds, built the way the product's accessor builds it.
class TTestApp : public TDBConvertApp {
public:
    // When shares is true, SharesDBObjectFactory answers true and the destination side reuses the
    // source side's factory and logon option.
    TTestApp(std::vector<std::string> parameters, std::string source, std::string dest, bool shares = false)
        : TDBConvertApp(std::move(parameters)), Source(std::move(source)), Dest(std::move(dest)),
          Shares(shares) {}

    using TDBConvertApp::Construct;
    // Throwing here makes Construct fail, and its message ends up in Reports through
    // ShowExceptionReport.
    void CreateSessionObjectFactory() override {
        if (FailToBuild)
            throw std::runtime_error("no factory today");
        SessionObjectFactory = std::make_unique<TDBToDBSessionObjectFactory>();
    }
    bool SharesDBObjectFactory() const override { return Shares; }
    void RunWindow() override {}
    void ShowExceptionReport(std::string_view message) override { Reports.emplace_back(message); }

    bool FailToBuild = false;
    std::vector<std::string> Reports;

protected:
    std::string DeclaredSourceDBType() const override { return Source; }
    std::string DeclaredDestDBType() const override { return Dest; }

private:
    std::string Source, Dest;
    bool Shares;
};

class DBConvertAppTest : public testing::Test {
protected:
    // Registers the MsSql and Sqlite database classes once for the whole suite, so factories of
    // either kind can be built.
    static void SetUpTestSuite() {
        RegisterMsSqlDBClasses();
        RegisterSqliteDBClasses();
    }
};

TEST_F(DBConvertAppTest, ProductBuildsBothSidesAndPublishesThemUntilItEnds) {
    // With "--version", Run prints the name and version and returns 0; this object reports MsSql
    // as its source kind and Sqlite as its destination kind.
    TZandolin* app = TZandolin::Instance({"--version"});
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(TZandolin::Instance(), app) << "one application object";
    EXPECT_EQ(&TConvertApp::Instance(), app);
    EXPECT_EQ(&TDBConvertApp::Instance(), app);
    EXPECT_EQ(app->GetSourceDBType(), "MsSql");
    EXPECT_EQ(app->GetDestDBType(), "Sqlite");
    EXPECT_EQ(app->GetSourceDBObjectFactory()->GetDBType(), "MsSql");
    EXPECT_EQ(app->GetDestDBObjectFactory()->GetDBType(), "Sqlite");
    // The destination convert factory works over the same connection as the destination database
    // factory.
    EXPECT_EQ(app->GetDestConvertObjectFactory()->GetConnection(),
              app->GetDestDBObjectFactory()->GetConnection());
    EXPECT_EQ(TSourceOptions::SideFactory(), app->GetSourceDBObjectFactory());
    EXPECT_EQ(TDestOptions::SideConvertFactory(), app->GetDestConvertObjectFactory());
    EXPECT_EQ(TConvertApp::ProcessSessionObjectFactory(), app->GetSessionObjectFactory());
    EXPECT_TRUE(TApp::DateTimeAsText());
    EXPECT_NE(app->GetSessionManager(), nullptr);
    EXPECT_EQ(app->GetLogonBatchFileCreator()->SourceLogonOption,
              app->GetSourceDBObjectFactory()->GetLogon()->GetLogonOption());
    EXPECT_EQ(app->GetLogonBatchFileCreator()->TargetLogonOption, app->GetDestLogonOption());
    EXPECT_EQ(app->GetSourceDBInfo(), "") << "not connected";

    const std::string version = app->AppName() + " " + ZANDOLIN_VERSION + "\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with(version)); // then the libraries
    // Run freed the application object and withdrew what it published.
    EXPECT_THROW(TConvertApp::Instance(), Exception);
    try {
        TDBConvertApp::Instance();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TDBConvertApp not create.");
    }
    EXPECT_EQ(TSourceOptions::SideFactory(), nullptr);
    EXPECT_EQ(TDestOptions::SideFactory(), nullptr);
    EXPECT_EQ(TConvertApp::ProcessSessionObjectFactory(), nullptr);
}

TEST_F(DBConvertAppTest, SharedFactoryServesBothSides) {
    // The destination kind is empty and shares is true, so the destination factory and logon
    // option are taken from the source side.
    TTestApp app({}, "Sql", "", true);
    ASSERT_TRUE(app.Construct());
    EXPECT_EQ(app.GetSourceDBType(), "MsSql") << "the abbreviation is expanded";
    EXPECT_EQ(app.GetDestDBObjectFactory(), app.GetSourceDBObjectFactory());
    EXPECT_EQ(app.GetDestLogonOption(), app.GetSourceLogonOption());
}

TEST_F(DBConvertAppTest, WithoutKindsTheCommandLineRunsWithoutLogon) {
    test::TTempDir dir;
    const std::string log = dir.File("run.log");
    // With no declared kinds no factory or logon option is built, yet the command-line run still
    // goes ahead; the missing session file makes Run return 2 and write exactly one error line to
    // the log.
    TTestApp app({"session=" + dir.File("none.ula"), "logfile=" + log}, "", "");
    ASSERT_TRUE(app.Construct());
    EXPECT_EQ(app.GetSourceDBObjectFactory(), nullptr);
    EXPECT_EQ(app.GetSourceLogonOption(), nullptr);
    EXPECT_EQ(app.GetDestLogonOption(), nullptr);
    EXPECT_EQ(app.Run(), 2);
    EXPECT_EQ(test::LogLines(log),
              (test::TStrings{"[error]\tsession file: " + dir.File("none.ula") + " not exists."}));
}

TEST_F(DBConvertAppTest, FailedOrSecondConstructionIsAbandoned) {
    {
        // Kept in its own scope: after a failed Construct and the object's end, no instance or
        // side factory is left published.
        TTestApp failing({}, "MsSql", "Sqlite");
        failing.FailToBuild = true;
        EXPECT_FALSE(failing.Construct());
        EXPECT_EQ(failing.Reports, (std::vector<std::string>{"no factory today"}));
        EXPECT_THROW(TConvertApp::Instance(), Exception);
        EXPECT_EQ(TSourceOptions::SideFactory(), nullptr);
    }
    // An empty source kind with a destination kind still constructs; a second object constructed
    // while the first exists is refused, and the first stays the instance.
    TTestApp first({}, "", "Sqlite");
    ASSERT_TRUE(first.Construct());
    TTestApp second({}, "", "Sqlite");
    EXPECT_FALSE(second.Construct());
    EXPECT_EQ(&TConvertApp::Instance(), &first);
    EXPECT_EQ(TZandolin::Instance({"--version"}), nullptr) << "no product object beside another application";
}

} // namespace
} // namespace zandolin
