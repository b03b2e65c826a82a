#pragma once
// Starts the test SQL Server (tests/tdsserver) for one test or fixture and stops it again.
//
//   zandolin::test::TestSqlServer server;                     // the sample shop database
//   zandolin::test::TestSqlServer server("types.sql");        // a fixture of tests/tdsserver/fixtures
//   zandolin::test::TestSqlServer server("/tmp/mine.sql", {"--drop-after-rows", "100"});
//   zandolin::test::TestSqlServer server(zandolin::test::FixtureText{"CREATE TABLE t (a int)"});
//   std::string cs = server.OdbcConnectionString();           // for SQLDriverConnect, FreeTDS driver
//   server.Port(), server.User(), server.Password(), server.Database()
//
// The server listens on a free port of 127.0.0.1 and keeps its data in a private temporary folder;
// the destructor stops it and removes the folder. Construction throws std::runtime_error (with the
// server's own message) when the server cannot start, e.g. because the fixture has an error.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zandolin::test {

// A fixture given as SQL text. The server keeps it in its own folder: test processes run side by
// side, so a file of a fixed name in the temporary folder would be rewritten or removed by another
// process while this one's server reads it.
struct FixtureText {
    std::string_view Sql;
};

class TestSqlServer {
public:
    // fixture: a file name in tests/tdsserver/fixtures or a path; extraArguments: server options
    // such as the fault switches ("--drop-after-rows", "N", "--packet-delay-ms", "M",
    // "--fail-statement", "N", "--fail-match", "TEXT", "--fail-error", "NUMBER", "--stall-match",
    // "TEXT").
    explicit TestSqlServer(const std::string& fixture = "sample.sql",
                           std::vector<std::string> extraArguments = {});
    explicit TestSqlServer(FixtureText fixture, std::vector<std::string> extraArguments = {});
    ~TestSqlServer();
    TestSqlServer(const TestSqlServer&) = delete;
    TestSqlServer& operator=(const TestSqlServer&) = delete;

    int Port() const { return PortNumber; }
    const std::string& User() const { return UserName; }
    const std::string& Password() const { return UserPassword; }
    // The login's default database, where the fixture's tables are.
    const std::string& Database() const { return DatabaseName; }

    // "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=...;UID=...;PWD=...;DATABASE=...;TDS_Version=7.4;ClientCharset=UTF-8"
    std::string OdbcConnectionString() const { return OdbcConnectionString(DatabaseName); }
    std::string OdbcConnectionString(const std::string& database) const;

    // Path of a fixture file shipped in tests/tdsserver/fixtures.
    static std::string FixturePath(const std::string& name);
    // The server program (built by the zandolin-test-sqlserver target).
    static std::string ServerProgram();

    void Stop();

private:
    void MakeFolder();
    void Start(const std::string& fixturePath, const std::vector<std::string>& extraArguments);

    pid_t Pid = -1;
    std::string Folder;
    int PortNumber = 0;
    std::string UserName, UserPassword, DatabaseName;
};

} // namespace zandolin::test
