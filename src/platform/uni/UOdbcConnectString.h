#pragma once
// The ODBC connection string of a SQL Server logon, for the FreeTDS driver (the default) or
// Microsoft's "ODBC Driver 18 for SQL Server". Provider options read here:
//   "Driver"                  the driver's name as the driver manager knows it (odbcinst -q -d);
//   "Authentication"          "auServer" or "auWindows" (integrated, or NTLM for a DOMAIN\user name);
//   "Encrypt"                 off, request or require; empty keeps the driver's own default;
//   "TrustServerCertificate"  a boolean: take the server's certificate without checking it;
//   "CAFile"                  the certificate authorities to check it with (default: the system's);
//   "ApplicationName"         the program name the server shows for the session.

#include "platform/uni/UUniDriver.h"

#include <string>
#include <string_view>

namespace zandolin {

// `freeTdsSection`: a server section of FreeTDS's configuration that names the server instead of
// SERVER and PORT (see TFreeTdsCertificateCheck).
std::string OdbcConnectionString(const TUniConnectParams& params, const std::string& freeTdsSection = "");

// The "Driver" option, or "FreeTDS" when it is empty.
std::string OdbcDriverName(const TUniOptions& options);
bool IsFreeTdsDriver(std::string_view driver);

// What FreeTDS must check the server's certificate with: the CA file, "system" for the system's
// authorities, or empty when nothing is to be checked (no encryption asked for, another driver, or
// the certificate trusted as it is). FreeTDS takes this from its configuration file only.
std::string FreeTdsCertificateAuthorities(const TUniOptions& options);

} // namespace zandolin
