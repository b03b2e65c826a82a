// The connection settings of a SQL Server logon as each driver takes them.
#include "platform/uni/UOdbcConnectString.h"
#include "platform/uni/UUniError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Builds a logon to db1 on port 1433 as sa with password x. The Driver option is set even when the
// name is empty, and the cases show that an empty name yields the FreeTDS string. The extra
// options are then set in their listed order.
TUniConnectParams Params(std::string driver, std::vector<std::pair<std::string, std::string>> options) {
    TUniConnectParams params;
    params.Server = "db1";
    params.Port = 1433;
    params.Username = "sa";
    params.Password = "x";
    params.Options.SetValue("Driver", driver);
    for (const auto& [name, value] : options)
        params.Options.SetValue(name, value);
    return params;
}

// FreeTDS gets SERVER and PORT as separate keys, while the Microsoft driver gets them joined as
// db1,1433. FreeTDS then always appends TDS_Version, ClientCharset and PacketSize after any
// Encryption key. The Encrypt value is matched without regard to case, so Require becomes
// Encryption=require.
TEST(OdbcConnectionString, EncryptionAndApplicationNameForEachDriver) {
    const std::string freeTds = "DRIVER={FreeTDS};SERVER=db1;PORT=1433;UID=sa;PWD=x";
    const std::string microsoft = "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db1,1433;UID=sa;PWD=x";
    // Each row pairs a driver and its options with the full connection string and the certificate
    // authorities FreeTDS is expected to get.
    struct Case {
        std::string Driver;
        // The options are applied in their listed order by Params.
        std::vector<std::pair<std::string, std::string>> Options;
        std::string Expected, Authorities; // what FreeTDS checks the certificate with
    } cases[] = {
        {"", {}, freeTds + ";TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767", ""},
        {"",
         {{"Encrypt", "Require"}},
         freeTds + ";Encryption=require;TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767",
         "system"},
        {"FreeTDS",
         {{"Encrypt", "request"}, {"CAFile", "/etc/ca.pem"}, {"ApplicationName", "Nightly; copy"}},
         freeTds +
             ";APP={Nightly; copy};Encryption=request;TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767",
         "/etc/ca.pem"},
        {"",
         {{"Encrypt", "require"}, {"TrustServerCertificate", "1"}},
         freeTds + ";Encryption=require;TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767",
         ""},
        {"",
         {{"Encrypt", "off"}},
         freeTds + ";Encryption=off;TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767",
         ""},
        {"ODBC Driver 18 for SQL Server", {}, microsoft, ""},
        {"ODBC Driver 18 for SQL Server", {{"Encrypt", "off"}}, microsoft + ";Encrypt=no", ""},
        {"ODBC Driver 18 for SQL Server",
         {{"Encrypt", "request"}, {"TrustServerCertificate", "yes"}, {"ApplicationName", "Nightly"}},
         microsoft + ";APP=Nightly;Encrypt=yes;TrustServerCertificate=yes",
         ""},
    };
    // Encrypt=require with no CAFile yields the authorities "system", and a CAFile yields its
    // path. TrustServerCertificate, Encrypt=off and the Microsoft driver yield an empty string. An
    // ApplicationName holding a semicolon is braced in APP, as in APP={Nightly; copy}.
    for (const Case& c : cases) {
        TUniConnectParams params = Params(c.Driver, c.Options);
        EXPECT_EQ(OdbcConnectionString(params), c.Expected);
        // The expected connection string is streamed so a failing row can be told apart from the
        // others.
        EXPECT_EQ(FreeTdsCertificateAuthorities(params.Options), c.Authorities) << c.Expected;
    }
    // A certificate check names the server through the section of FreeTDS's configuration that holds it.
    EXPECT_EQ(OdbcConnectionString(Params("", {{"Encrypt", "require"}}), "zandolin"),
              "DRIVER={FreeTDS};SERVERNAME=zandolin;UID=sa;PWD=x;Encryption=require;TDS_Version=7.4;"
              "ClientCharset=UTF-8;PacketSize=32767");
}

TEST(OdbcConnectionString, SettingsADriverCannotTakeAreRefused) {
    // Returns an empty string when no exception is thrown, so a setting that is wrongly accepted
    // fails as a message mismatch instead of escaping the test.
    auto error = [](const TUniConnectParams& params) {
        try {
            OdbcConnectionString(params);
            return std::string();
        } catch (const EUniError& e) {
            return std::string(e.what());
        }
    };
    // An Encrypt value outside off, request and require is refused, and the message lists the
    // accepted values.
    EXPECT_EQ(error(Params("", {{"Encrypt", "always"}})),
              "The option Encrypt takes off, request or require, not 'always'");
    // CAFile is a FreeTDS option, so the Microsoft driver refuses it. Only the start of the
    // message is checked.
    EXPECT_THAT(error(Params("ODBC Driver 18 for SQL Server", {{"CAFile", "/etc/ca.pem"}})),
                testing::StartsWith("The option CAFile works with the FreeTDS driver"));
}

} // namespace
} // namespace zandolin
