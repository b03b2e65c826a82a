/*
 * Tests the list of library versions against the libraries actually running and, where possible,
 * against Debian's package database. A check is skipped when its package is not installed or
 * SQLCipher cannot load. The file also tests two parsers: the search for the FreeTDS version mark
 * in a library's bytes, and the pick of the Driver attribute from a NUL-separated driver entry.
 */
#include "platform/UComponentVersions.h"
#include "platform/uni/USqliteApi.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <libssh/libssh.h>
#include <regex>
#include <sqlite3.h>
#include <string>

namespace zandolin {
namespace {

using namespace std::string_literals;

// The installed Debian package's version ("1.3.17+ds-2"), an account independent of the program's.
std::string PackageVersion(const std::string& package) {
    std::string version;
    // dpkg-query runs through the shell with its errors discarded. An uninstalled package, or no
    // dpkg at all, gives an empty text, which the tests take as a reason to skip; the output is
    // read in 128-byte pieces until its end.
    if (FILE* pipe = popen(("dpkg-query -W -f='${Version}' " + package + " 2>/dev/null").c_str(), "r")) {
        char buffer[128];
        while (fgets(buffer, sizeof buffer, pipe))
            version += buffer;
        pclose(pipe);
    }
    return version;
}

TEST(ComponentVersionsTest, ListsTheLibrariesWithTheirRunningVersions) {
    const auto versions = GetComponentVersions();
    // Exactly six entries, in this order; the index checks below rely on both.
    ASSERT_EQ(versions.size(), 6u);
    EXPECT_EQ(versions[0].Name, "Qt");
    EXPECT_EQ(versions[0].Version, NotInThisBuild) << "this test program does not link Qt";
    EXPECT_EQ(versions[1].Name, "SQLite");
    EXPECT_EQ(versions[1].Version, sqlite3_libversion());
    EXPECT_EQ(versions[2].Name, "SQLCipher");
    EXPECT_EQ(versions[3].Name, "FreeTDS");
    EXPECT_EQ(versions[4].Name, "unixODBC");
    EXPECT_EQ(versions[5].Name, "libssh");
    // The listed libssh version is either the whole text from ssh_version(0) or the part before
    // its first "/".
    EXPECT_TRUE(std::string(ssh_version(0)).starts_with(versions[5].Version + "/") ||
                versions[5].Version == ssh_version(0));
    for (const auto& component : versions) {
        // Qt has no version here ("NotInThisBuild"), so only the other entries must start with
        // digits, a dot and digits.
        if (component.Name == "Qt" || (component.Name == "SQLCipher" && !SqlCipherAvailable()))
            continue; // a sanitizer build cannot load SQLCipher, and says so
        EXPECT_TRUE(std::regex_search(component.Version, std::regex("^[0-9]+\\.[0-9]+")))
            << component.Name << ": " << component.Version;
    }
}

TEST(ComponentVersionsTest, UnixOdbcVersionIsTheInstalledDriverManagers) {
    const std::string package = PackageVersion("libodbc2");
    if (package.empty())
        GTEST_SKIP() << "unixODBC is not installed as a package here";
    const std::string version = GetUnixOdbcVersion();
    // A Debian version is the upstream version followed by "-" and the package revision.
    EXPECT_TRUE(package.starts_with(version + "-")) << version << " of " << package;
}

TEST(ComponentVersionsTest, FreeTdsVersionIsTheInstalledDriverPackages) {
    const std::string package = PackageVersion("tdsodbc");
    if (package.empty())
        GTEST_SKIP() << "the FreeTDS ODBC driver is not installed as a package here";
    const std::string version = GetFreeTdsVersion();
    // The FreeTDS package may put "+" (a repack mark) or "-" straight after the upstream version.
    EXPECT_TRUE(package.starts_with(version + "+") || package.starts_with(version + "-")) << version;
}

TEST(ComponentVersionsTest, SqlCipherVersionNamesItsCipherAndItsEngine) {
    const std::string package = PackageVersion("libsqlcipher0");
    if (package.empty())
        GTEST_SKIP() << "SQLCipher is not installed as a package here";
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "a sanitizer build cannot load SQLCipher";
    const std::string version = GetSqlCipherVersion();
    // The package's upstream part, up to its first "+" or "-", must open the text, and the text
    // must end with the SQLite engine version in parentheses.
    EXPECT_TRUE(version.starts_with(package.substr(0, package.find_first_of("+-")))) << version;
    EXPECT_TRUE(std::regex_search(version, std::regex(R"(\(SQLite 3\.[0-9]+\.[0-9]+\)$)"))) << version;
}

TEST(ComponentVersionsTest, UnregisteredDriverIsNotInstalled) {
    EXPECT_EQ(GetFreeTdsVersion("No Such Driver 42"), NotInstalled);
}

// The "s" suffix keeps embedded NULs in the bytes. The mark is "freetds v" followed by digits and
// dots, ended by a NUL or the end of the text. An earlier "freetds version" is passed over, and a
// bare "freetds v" gives an empty text.
TEST(ComponentVersionsTest, FindsTheVersionMarkInLibraryBytes) {
    struct TCase {
        std::string Bytes;
        std::string Expected;
    } cases[] = {
        {"\x7f"
         "ELF\0\0junk\0freetds v1.3.17\0more"s,
         "1.3.17"},
        {"freetds v1.4\0"s, "1.4"},
        {"freetds version\0freetds v0.91.112\0"s, "0.91.112"}, // a text mentioning the name first
        {"no mark at all"s, ""},
        {"freetds v"s, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFreeTdsVersionMark(c.Bytes), c.Expected) << c.Bytes;
}

TEST(ComponentVersionsTest, DriverLibraryComesFromTheDriverAttribute) {
    // Entries are NUL-separated, and the value after "Driver=" is returned, even from a last entry
    // with no NUL after it; with no Driver entry the result is empty.
    EXPECT_EQ(DriverLibraryOf("Description=TDS driver\0Driver=libtdsodbc.so\0Setup=libtdsS.so\0"s),
              "libtdsodbc.so");
    EXPECT_EQ(DriverLibraryOf("Driver=/opt/lib/x.so"s), "/opt/lib/x.so");
    EXPECT_EQ(DriverLibraryOf("Description=x\0Setup=y\0"s), "");
    EXPECT_EQ(DriverLibraryOf(""), "");
}

} // namespace
} // namespace zandolin
