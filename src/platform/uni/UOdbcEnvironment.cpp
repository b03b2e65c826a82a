/*
 * Supports ODBC connections on this platform. It lists the drivers the driver manager knows and
 * refuses a driver that is neither installed nor a readable file path. It also arranges FreeTDS
 * certificate checks. FreeTDS reads such a check only from a configuration file, so
 * TFreeTdsCertificateCheck writes a temporary one and points the FREETDSCONF environment variable
 * at it for as long as the object lives. A process-wide shared mutex keeps that change of the
 * variable apart from connects that read the default configuration.
 */
#include "platform/uni/UOdbcEnvironment.h"

#include "base/UStrUtil.h"
#include "platform/uni/UUniError.h"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <sqlext.h>
#include <unistd.h>

namespace zandolin {

namespace {

constexpr const char* ConfigVariable = "FREETDSCONF";
constexpr int DefaultPort = 1433;

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    // Gives 'none' so the error message still reads well when no driver is installed.
    return text.empty() ? "none" : text;
}

// host (and instance) and port as the connection string would give them.
std::string ServerSection(const std::string& server, int port) {
    // 'db\inst' with port 1433 gives host db, instance inst and no port line; 'db' with port 1500
    // gives host db and port 1500; without a backslash, substr(0, npos) keeps the whole name.
    std::size_t slash = server.find('\\');
    std::string text =
        fmt::format("[{}]\n\thost = {}\n", TFreeTdsCertificateCheck::Section, server.substr(0, slash));
    if (slash != std::string::npos)
        text += "\tinstance = " + server.substr(slash + 1) + "\n";
    if (port > 0 && !(slash != std::string::npos && port == DefaultPort))
        text += fmt::format("\tport = {}\n", port);
    return text;
}

} // namespace

std::vector<std::string> InstalledOdbcDrivers(SQLHENV env) {
    std::vector<std::string> drivers;
    SQLCHAR name[256];
    SQLCHAR attributes[1024];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    // The first call fetches from the start of the list and each later call the next driver, until
    // SQLDrivers reports no more.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLRETURN rc = SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes,
                                  sizeof attributes, &attributesLength);
        if (!SQL_SUCCEEDED(rc))
            return drivers;
        drivers.emplace_back(reinterpret_cast<const char*>(name));
    }
}

void CheckOdbcDriverInstalled(SQLHENV env, const std::string& driver) {
    // A name that contains '/' and is a readable file is taken as the driver library itself, and
    // is not looked up among the installed names.
    if (driver.find('/') != std::string::npos && access(driver.c_str(), R_OK) == 0)
        return;
    std::vector<std::string> installed = InstalledOdbcDrivers(env);
    for (const std::string& name : installed)
        if (SameText(name, driver))
            return;
    throw EUniError(fmt::format("The ODBC driver \"{}\" is not installed (installed drivers: {}). Install it "
                                "(Microsoft's is \"ODBC Driver 18 for SQL Server\", package msodbcsql18), or "
                                "leave the driver empty for FreeTDS.",
                                driver, Joined(installed)));
}

namespace {

std::shared_mutex& FreeTdsConfigVariable() {
    static std::shared_mutex lock;
    return lock;
}

} // namespace

TFreeTdsCertificateCheck::TFreeTdsCertificateCheck(const std::string& server, int port,
                                                   const std::string& authorities) {
    if (authorities.empty()) {
        // Connects without a check of their own only read FREETDSCONF, so they share the lock, and
        // each holds it until its object is destroyed.
        FReading = std::shared_lock(FreeTdsConfigVariable());
        return;
    }
    // Exclusive, so no other connect can see or change the variable while this connect's file is
    // in force.
    FChanging = std::unique_lock(FreeTdsConfigVariable());
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zandolin-freetds-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw EUniError("Can not write the FreeTDS configuration that checks the server's certificate");
    // mkstemp only reserves a unique name; the file is opened again by name just below.
    close(fd);
    FFile = pattern;
    std::ofstream(FFile) << ServerSection(server, port) << "\tca file = " << authorities
                         << "\n\tcheck certificate hostname = yes\n";
    // The earlier value is saved so the destructor can restore it, or unset the variable if there
    // was none.
    if (const char* previous = std::getenv(ConfigVariable))
        FPrevious = previous;
    setenv(ConfigVariable, FFile.c_str(), 1);
}

TFreeTdsCertificateCheck::~TFreeTdsCertificateCheck() {
    if (FFile.empty())
        return;
    if (FPrevious)
        setenv(ConfigVariable, FPrevious->c_str(), 1);
    else
        unsetenv(ConfigVariable);
    // The lock members are released only after this body runs, so the variable is restored before
    // another connect can see it.
    unlink(FFile.c_str());
}

} // namespace zandolin
