// SQL Server logons with their connection settings, against the test server over real TDS and the
// real FreeTDS driver: TLS as SQL Server carries it (required by the server, by the client, with
// a certificate that is or is not trusted), NTLM logins of a DOMAIN\user, the application name, a
// driver that is not installed.
#include "platform/uni/UOdbcEnvironment.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "support/TestSqlServer.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlext.h>

namespace zandolin {
namespace {

using testing::HasSubstr;
using TEdit = std::function<void(TMsSqlDBLogonOption&)>;

// Certificate, key and authority files for the test server's TLS. ca.pem is the authority the
// tests name to make the server's certificate trusted.
const std::string TlsFolder = std::string(ZANDOLIN_SOURCE_DIR) + "/tests/tdsserver/tls/";
const std::string CaFile = TlsFolder + "ca.pem";

// The server gets a certificate and key, and force adds --force-encryption so that it refuses
// logons without encryption.
std::vector<std::string> TlsArguments(bool force) {
    std::vector<std::string> arguments{"--tls-cert", TlsFolder + "server.pem", "--tls-key",
                                       TlsFolder + "server.key"};
    if (force)
        arguments.push_back("--force-encryption");
    return arguments;
}

// Returns an edit that sets all three TLS options. An empty trust or CA file leaves that option
// empty.
TEdit Settings(std::string encrypt, std::string trust = "", std::string caFile = "") {
    return [=](TMsSqlDBLogonOption& option) {
        option.Encrypt = encrypt;
        option.TrustServerCertificate = trust;
        option.CAFile = caFile;
    };
}

// Logs on with the server's SQL login changed by `edit`; the failure's message, or the first row of
// `sql` joined by "|" when it connected.
std::string Logon(const test::TestSqlServer& server, const TEdit& edit,
                  const std::string& sql = "select suser_sname()") {
    // The logon starts as the server's SQL login and is then changed by edit, which may override
    // any field, Authentication included.
    TMsSqlDBLogonOption option;
    option.Server = "127.0.0.1";
    option.Port = std::to_string(server.Port());
    option.Database = server.Database();
    option.Authentication = "SQL Server Authentication";
    option.UserName = server.User();
    option.Password = server.Password();
    edit(option);
    TUniConnection connection;
    connection.SetProviderName("SQL Server");
    // The options are applied after the provider is named, onto the connection that is opened
    // next.
    option.ApplyToConnection(connection);
    // Any std::exception from connecting or querying becomes a "failed: " text, so each test
    // compares plain strings.
    try {
        connection.Connect();
        TUniQuery query;
        query.SetConnection(&connection);
        query.SetSQL(sql);
        query.Open();
        std::string row;
        // Fields are joined with "|", for example "TESTDOM\ann|Nightly Copy" for two columns.
        for (int i = 0; i < query.Fields().Count(); ++i)
            row += (i ? "|" : "") + query.Fields()[i].AsString();
        return row;
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

// The server forces encryption: only Encrypt "off" fails, and with "request" the named CA file
// makes the certificate trusted.
TEST(MsSqlConnections, EncryptionTheServerRequires) {
    test::TestSqlServer server("sample.sql", TlsArguments(true));
    EXPECT_EQ(Logon(server, Settings("", "")), server.User()); // FreeTDS asks for it by default
    EXPECT_EQ(Logon(server, Settings("require", "1")), server.User());
    EXPECT_EQ(Logon(server, Settings("request", "", CaFile)), server.User());
    EXPECT_THAT(Logon(server, Settings("off")), testing::StartsWith("failed: "));
}

// A plain server fails only a client that requires encryption. The TLS server accepts all three
// settings.
TEST(MsSqlConnections, EncryptionTheClientRequires) {
    test::TestSqlServer plain("sample.sql");
    EXPECT_THAT(Logon(plain, Settings("require", "1")), testing::StartsWith("failed: "));
    EXPECT_EQ(Logon(plain, Settings("request", "1")), plain.User()); // asked, not insisted on
    EXPECT_EQ(Logon(plain, Settings("off")), plain.User());

    test::TestSqlServer tls("sample.sql", TlsArguments(false));
    EXPECT_EQ(Logon(tls, Settings("require", "1")), tls.User());
    EXPECT_EQ(Logon(tls, Settings("request", "1")), tls.User()); // the login alone is encrypted
    EXPECT_EQ(Logon(tls, Settings("off")), tls.User());
}

// Requiring encryption without trust or an authority is refused, with a message that names the
// system check and TrustServerCertificate.
TEST(MsSqlConnections, CertificateNotTrustedIsRefusedUnlessTrustedOrItsAuthorityNamed) {
    test::TestSqlServer server("sample.sql", TlsArguments(false));
    std::string refused = Logon(server, Settings("require"));
    EXPECT_THAT(refused, HasSubstr("the server's certificate is checked against the system's certificate "
                                   "authorities"));
    EXPECT_THAT(refused, HasSubstr("TrustServerCertificate"));
    // A key file given as the authority fails as well.
    EXPECT_THAT(Logon(server, Settings("require", "", TlsFolder + "server.key")), HasSubstr("failed: "));
    EXPECT_EQ(Logon(server, Settings("require", "", CaFile)), server.User());
    EXPECT_EQ(Logon(server, Settings("require", "yes")), server.User());
}

TEST(MsSqlConnections, DomainUserLogsOnWithNtlmAndTheApplicationName) {
    test::TestSqlServer server(test::FixtureText{R"(CREATE DATABASE Corp
GO
USE Corp
CREATE LOGIN [TESTDOM\ann] WITH PASSWORD = 'Ntlm-Pass-1', DEFAULT_DATABASE = Corp
GO
CREATE TABLE dbo.t (a int)
)"});
    // Each call builds an edit for the domain user with the given password.
    auto domainUser = [](std::string password) {
        return [password](TMsSqlDBLogonOption& option) {
            option.Authentication = "Windows Authentication";
            option.UserName = "TESTDOM\\ann";
            option.Password = password;
            option.ApplicationName = "Nightly Copy";
        };
    };
    EXPECT_EQ(Logon(server, domainUser("Ntlm-Pass-1"), "select suser_sname(), app_name()"),
              "TESTDOM\\ann|Nightly Copy");
    EXPECT_THAT(Logon(server, domainUser("wrong")), HasSubstr("Login failed for user 'TESTDOM\\ann'"));
}

TEST(MsSqlConnections, DriverNotInstalledAndTimeoutThatIsNoNumberAreRefused) {
    test::TestSqlServer server("sample.sql");
    const std::string microsoft = "ODBC Driver 18 for SQL Server";
    // The environment's ODBC version is set before the driver list is read, as ODBC 3 requires,
    // and the handle is freed right after.
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    std::vector<std::string> installed = InstalledOdbcDrivers(env);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    EXPECT_THAT(installed, testing::Contains("FreeTDS"));
    // The message for the Microsoft driver is checked only where that driver is absent, because
    // where it is installed the logon would not fail this way.
    if (std::find(installed.begin(), installed.end(), microsoft) == installed.end()) {
        EXPECT_EQ(Logon(server, [&](TMsSqlDBLogonOption& option) { option.Driver = microsoft; }),
                  "failed: The ODBC driver \"ODBC Driver 18 for SQL Server\" is not installed (installed "
                  "drivers: FreeTDS). Install it (Microsoft's is \"ODBC Driver 18 for SQL Server\", package "
                  "msodbcsql18), or leave the driver empty for FreeTDS.");
    }
    // "freetds" in lower case still selects the FreeTDS driver.
    EXPECT_EQ(Logon(server, [](TMsSqlDBLogonOption& option) { option.Driver = "freetds"; }), server.User());
    EXPECT_EQ(Logon(server, [](TMsSqlDBLogonOption& option) { option.LoginTimeout = "soon"; }),
              "failed: The option LoginTimeout must be a number of seconds, not 'soon'");
}

} // namespace
} // namespace zandolin
