#pragma once
// A conversion's two sides for session tests: a source (a SQLite file, or the test SQL Server) and a
// SQLite target, published as the side factories that models made by name bind to, and the
// product's session object factory.

#include "base/UFolders.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "session/OptionsTestSupport.h"
#include "session/UDBToDBSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"

#include <gtest/gtest.h>
#include <memory>

namespace zandolin::test {

class SessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TOptionsTestClasses::Register();
        RegisterSqliteConvertClasses(); // the target's table creator
    }

    void SetUp() override { UseTarget(); }
    void TearDown() override {
        TSourceOptions::SetSideFactories(nullptr, nullptr);
        TDestOptions::SetSideFactories(nullptr, nullptr);
    }

    // A SQLite source file holding the statements' tables.
    void UseSqliteSource(std::initializer_list<std::string_view> statements) {
        Source = SqliteSide(Dir.File("source.db"));
        Source->Exec(statements);
        TSourceOptions::SetSideFactories(&Source->Factory, &Source->Convert);
    }
    void UseSqlServerSource(const TestSqlServer& server) {
        Source = SqlServerSide(server);
        TSourceOptions::SetSideFactories(&Source->Factory, &Source->Convert);
    }
    void UseTarget(std::initializer_list<std::string_view> statements = {}) {
        Target = SqliteSide(Dir.File("target.db"));
        Target->Exec(statements);
        TDestOptions::SetSideFactories(&Target->Factory, &Target->Convert);
    }

    std::string File(const std::string& name) const { return Dir.File(name); }
    static void WriteFile(const std::string& path, std::string_view text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    TTempDir Dir;
    std::unique_ptr<TSide> Source;
    std::unique_ptr<TSide> Target;
};

} // namespace zandolin::test
