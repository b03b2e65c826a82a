/*
 * Asks the libraries loaded into the running process for their versions and pairs each version
 * with a display name. Qt is found by symbol lookup, and SQLCipher is asked through an in-memory
 * database. FreeTDS is found by locating its driver in the ODBC driver manager's list, taking the
 * library file named in its attributes, and scanning that file's bytes for a version mark. A
 * component that cannot be asked gives one of the fixed texts instead of an error.
 */
#include "platform/UComponentVersions.h"

#include "platform/uni/USqliteApi.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libssh/libssh.h>
#include <memory>
#include <sql.h>
#include <sqlext.h>

namespace zandolin {

namespace {

constexpr std::string_view UnknownVersion = "unknown version";

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as empty, and the later scan for the mark turns that into
    // "unknown version".
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The attributes the driver manager lists for the driver; false when it is not registered.
bool FindDriverAttributes(const std::string& driverName, std::string& attributes) {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return false;
    std::unique_ptr<void, void (*)(void*)> guard(env, [](void* h) { SQLFreeHandle(SQL_HANDLE_ENV, h); });
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR description[256];
    SQLCHAR buffer[4096];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT bufferLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, description, sizeof description, &descriptionLength,
                                    buffer, sizeof buffer, &bufferLength))) {
        direction = SQL_FETCH_NEXT;
        if (driverName != reinterpret_cast<const char*>(description))
            continue;
        // bufferLength is the full length even when the list was cut to fit the buffer, hence the
        // clamp. Assigning by length keeps the NULs that separate the key=value pairs.
        attributes.assign(reinterpret_cast<const char*>(buffer),
                          std::min<size_t>(bufferLength, sizeof buffer));
        return true;
    }
    return false;
}

// The driver manager finds a library registered without a folder in its own driver folder: the
// "odbc" folder beside its library, as the distributions install it.
std::filesystem::path ResolveDriverLibrary(const std::string& library) {
    std::filesystem::path path(library);
    if (path.is_absolute())
        return path;
    Dl_info info{};
    // dladdr names the file that provides SQLDrivers: with it at /usr/lib/libodbc.so.2,
    // "libtdsodbc.so" is tried as /usr/lib/odbc/libtdsodbc.so and then as /usr/lib/libtdsodbc.so.
    if (dladdr(reinterpret_cast<void*>(&SQLDrivers), &info) && info.dli_fname) {
        const std::filesystem::path managerFolder = std::filesystem::path(info.dli_fname).parent_path();
        for (const auto& folder : {managerFolder / "odbc", managerFolder})
            if (std::filesystem::exists(folder / path))
                return folder / path;
    }
    // When the name is found in neither folder, it is later opened relative to the working
    // directory.
    return path;
}

} // namespace

std::vector<TComponentVersion> GetComponentVersions() {
    return {{"Qt", GetQtVersion()},
            {"SQLite", GetSqliteVersion()},
            {"SQLCipher", GetSqlCipherVersion()},
            {"FreeTDS", GetFreeTdsVersion()},
            {"unixODBC", GetUnixOdbcVersion()},
            {"libssh", GetLibsshVersion()}};
}

std::string GetQtVersion() {
    // Qt declares qVersion with C linkage; the window build links Qt into the process.
    using TQtVersion = const char* (*)();
    // RTLD_DEFAULT searches the symbols already loaded, so qVersion is found only when Qt is in
    // the process.
    const auto qtVersion = reinterpret_cast<TQtVersion>(dlsym(RTLD_DEFAULT, "qVersion"));
    return qtVersion ? qtVersion() : std::string(NotInThisBuild);
}

std::string GetSqliteVersion() {
    return sqlite3_libversion();
}

std::string GetSqlCipherVersion() {
    if (!SqlCipherAvailable())
        return "not available in this build";
    const TSqliteApi* api = nullptr;
    try {
        // A library that cannot be loaded makes SqlCipherApi throw, and that is reported as not
        // installed.
        api = &SqlCipherApi();
    } catch (const std::exception&) {
        return std::string(NotInstalled);
    }
    std::string cipherVersion;
    sqlite3* db = nullptr;
    if (api->open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (api->prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
            api->step(statement) == SQLITE_ROW)
            cipherVersion = reinterpret_cast<const char*>(api->column_text(statement, 0));
        // finalize and close_v2 also run after a failed prepare or open; SQLite accepts a null
        // statement or handle there.
        api->finalize(statement);
    }
    api->close_v2(db);
    const std::string engine = std::string("SQLite ") + api->libversion();
    return cipherVersion.empty() ? std::string(UnknownVersion) + " (" + engine + ")"
                                 : cipherVersion + " (" + engine + ")";
}

std::string GetFreeTdsVersion(const std::string& driverName) {
    std::string attributes;
    if (!FindDriverAttributes(driverName, attributes))
        return std::string(NotInstalled);
    const std::filesystem::path library = ResolveDriverLibrary(DriverLibraryOf(attributes));
    const std::string version = FindFreeTdsVersionMark(ReadWholeFile(library));
    return version.empty() ? std::string(UnknownVersion) : version;
}

std::string GetUnixOdbcVersion() {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return std::string(UnknownVersion);
    // The buffer starts zeroed, so a call that succeeds but writes nothing still fails the
    // version[0] test.
    char version[64] = {};
    SQLINTEGER length = 0;
    const bool known =
        SQL_SUCCEEDED(SQLGetEnvAttr(env, SQL_ATTR_UNIXODBC_VERSION, version, sizeof version, &length));
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return known && version[0] ? std::string(version) : std::string(UnknownVersion);
}

std::string GetLibsshVersion() {
    // "0.10.6/openssl/zlib": the number is what a user compares.
    const std::string full = ssh_version(0);
    // Without a '/', find gives npos and substr keeps the whole text.
    return full.substr(0, full.find('/'));
}

std::string FindFreeTdsVersionMark(std::string_view libraryBytes) {
    constexpr std::string_view Mark = "freetds v";
    // Every occurrence is tried, each search resuming one byte after the last. The run of digits
    // and dots after the mark is the candidate, and the first candidate that starts with a digit
    // is returned, so "freetds v." is passed over and "freetds v1.3.17" gives "1.3.17".
    for (size_t at = libraryBytes.find(Mark); at != std::string_view::npos;
         at = libraryBytes.find(Mark, at + 1)) {
        size_t end = at + Mark.size();
        while (end < libraryBytes.size() &&
               (std::isdigit(static_cast<unsigned char>(libraryBytes[end])) || libraryBytes[end] == '.'))
            ++end;
        const std::string_view version = libraryBytes.substr(at + Mark.size(), end - at - Mark.size());
        if (!version.empty() && std::isdigit(static_cast<unsigned char>(version.front())))
            return std::string(version);
    }
    return {};
}

std::string DriverLibraryOf(std::string_view attributes) {
    constexpr std::string_view Key = "Driver=";
    while (!attributes.empty()) {
        const std::string_view attribute = attributes.substr(0, attributes.find('\0'));
        if (attribute.starts_with(Key))
            return std::string(attribute.substr(Key.size()));
        // With no NUL left, the attribute ran to the end of the list and there is nothing after it
        // to skip to.
        if (attribute.size() >= attributes.size())
            break;
        // Skips the attribute and its NUL: "Description=x\0Driver=libtdsodbc.so" yields
        // "libtdsodbc.so" on the second pass.
        attributes.remove_prefix(attribute.size() + 1);
    }
    return {};
}

} // namespace zandolin
