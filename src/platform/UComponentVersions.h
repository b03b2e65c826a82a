#pragma once
// The versions of the libraries the program runs with, for the about box and error reports. Asked
// of the libraries themselves at run time (not the headers the program was built with), without
// any connection.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

struct TComponentVersion {
    std::string Name;    // "Qt", "SQLite", "SQLCipher", "FreeTDS", "unixODBC", "libssh"
    std::string Version; // "3.40.1"; "not installed" when the library is missing
};

// The program's own licence, beside the versions wherever they are shown.
inline constexpr const char* ZandolinLicenceNote =
    "Published under the Apache License 2.0: see the LICENSE file, or "
    "/usr/share/doc/zandolin/copyright where it is installed as a package.";

inline constexpr std::string_view NotInstalled = "not installed";
inline constexpr std::string_view NotInThisBuild = "not in this build";

// Qt, SQLite, SQLCipher, FreeTDS, unixODBC and libssh, in this order.
std::vector<TComponentVersion> GetComponentVersions();

// The version of the Qt library the process runs with; "not in this build" in a process without it
// (the command-line build). Asked without linking Qt, so the core stays free of it.
std::string GetQtVersion();

// The system SQLite's own version.
std::string GetSqliteVersion();
// SQLCipher's cipher version and the SQLite version it is built on ("3.4.1 community (SQLite
// 3.15.2)"); loads the library, which is otherwise loaded only for encrypted files.
std::string GetSqlCipherVersion();
// The version of the ODBC driver registered as driverName ("FreeTDS"), read from its library file
// without a connection; "not installed" when no such driver is registered.
std::string GetFreeTdsVersion(const std::string& driverName = "FreeTDS");
// The ODBC driver manager's own version ("2.3.11").
std::string GetUnixOdbcVersion();
// "0.10.6".
std::string GetLibsshVersion();

// The version that a FreeTDS library embeds as "freetds v1.3.17"; empty when there is none.
std::string FindFreeTdsVersionMark(std::string_view libraryBytes);
// The value of "Driver=..." in the attributes that the driver manager lists for a driver
// ("Description=...\0Driver=libtdsodbc.so\0..."); empty when there is none.
std::string DriverLibraryOf(std::string_view attributes);

} // namespace zandolin
