#pragma once
// What a SQL Server connection needs around its SQLDriverConnect: a driver the driver manager knows,
// and, for FreeTDS, its certificate checks (which it reads from a configuration file only).

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <sql.h>
#include <string>
#include <vector>

namespace zandolin {

// The drivers the driver manager knows (the sections of odbcinst.ini).
std::vector<std::string> InstalledOdbcDrivers(SQLHENV env);

// Raises EUniError naming the driver and the installed ones when `driver` is neither an installed
// driver nor the path of a driver library.
void CheckOdbcDriverInstalled(SQLHENV env, const std::string& driver);

// While it lives, FREETDSCONF points at a private configuration file with a server section for
// `server` and `port` that checks the server's certificate against `authorities` (a CA file, or
// "system") and its host name: FreeTDS takes these settings from such a section only. Empty
// authorities change nothing. The variable is the whole process's, and a batch connects on several
// threads at once: a check holds the connections of other threads back while it lives, and a
// connection without a check (empty authorities) waits for any check under way.
class TFreeTdsCertificateCheck {
public:
    static constexpr const char* Section = "zandolin";

    TFreeTdsCertificateCheck(const std::string& server, int port, const std::string& authorities);
    ~TFreeTdsCertificateCheck();
    TFreeTdsCertificateCheck(const TFreeTdsCertificateCheck&) = delete;
    TFreeTdsCertificateCheck& operator=(const TFreeTdsCertificateCheck&) = delete;

    bool Active() const { return !FFile.empty(); }

private:
    std::string FFile;
    std::optional<std::string> FPrevious;          // FREETDSCONF as it was
    std::shared_lock<std::shared_mutex> FReading;  // without authorities: FREETDSCONF as it is
    std::unique_lock<std::shared_mutex> FChanging; // with authorities: FREETDSCONF is this check's
};

} // namespace zandolin
