/*
 * Builds the ODBC connection string of a SQL Server logon from the connect parameters and provider
 * options. OdbcConnectionString puts together the driver, server, database, credentials and
 * application name. It then adds the encryption settings in the form the chosen driver
 * understands: FreeTDS's Encryption keyword, or Microsoft's Encrypt and TrustServerCertificate.
 * FreeTdsCertificateAuthorities reads the same options to decide what a FreeTDS certificate check
 * needs. An invalid Encrypt value raises EUniError in both.
 */
#include "platform/uni/UOdbcConnectString.h"

#include "base/UStrUtil.h"
#include "platform/uni/UUniError.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

// Used when the Driver option is empty or only blanks.
constexpr const char* DefaultDriver = "FreeTDS";
// The usual SQL Server port; with a named instance it counts as no port given at all.
constexpr int DefaultPort = 1433;

enum class TEncryption { DriverDefault, Off, Request, Require };

// Connection string values with separators or braces are enclosed in braces.
std::string Value(std::string_view value) {
    // A value is written as it stands only when it has no ';', '{', '}' or '=' and no leading or
    // trailing blanks; any other value is braced.
    bool plain = value.find_first_of(";{}=") == std::string_view::npos && TrimView(value) == value;
    if (plain)
        return std::string(value);
    std::string result = "{";
    // Each '}' inside the braces is doubled, so 'a}b' becomes '{a}}b}'.
    for (char c : value) {
        result += c;
        if (c == '}')
            result += c;
    }
    return result + "}";
}

TEncryption Encryption(const TUniOptions& options) {
    // Case and surrounding blanks are ignored, so ' Require ' selects Require; any other nonempty
    // text raises EUniError.
    std::string text = LowerCase(TrimView(options.Value("Encrypt")));
    if (text.empty())
        return TEncryption::DriverDefault;
    if (text == "off")
        return TEncryption::Off;
    if (text == "request")
        return TEncryption::Request;
    if (text == "require")
        return TEncryption::Require;
    throw EUniError(fmt::format("The option Encrypt takes off, request or require, not '{}'", text));
}

bool TrustsServerCertificate(const TUniOptions& options) {
    return StrToBoolDef(TrimView(options.Value("TrustServerCertificate")), false);
}

std::string ServerPart(const TUniConnectParams& params, bool freeTds) {
    bool hasInstance = params.Server.find('\\') != std::string::npos;
    // A named instance is found through the server's browser unless another port is given.
    if (params.Port <= 0 || (hasInstance && params.Port == DefaultPort))
        return "SERVER=" + Value(params.Server);
    // Port 1500 on server 'db' gives 'SERVER=db;PORT=1500' for FreeTDS and, on the next line,
    // 'SERVER=db,1500' for other drivers, which take the port after a comma.
    if (freeTds)
        return "SERVER=" + Value(params.Server) + ";PORT=" + std::to_string(params.Port);
    return "SERVER=" + Value(params.Server + "," + std::to_string(params.Port));
}

// A DOMAIN\user name logs on with NTLM through the driver; without one the login is integrated.
std::string CredentialsPart(const TUniConnectParams& params) {
    bool windows = SameText(params.Options.Value("Authentication"), "auWindows");
    if (windows && params.Username.find('\\') == std::string::npos)
        return ";Trusted_Connection=Yes";
    return ";UID=" + Value(params.Username) + ";PWD=" + Value(params.Password);
}

std::string FreeTdsEncryptionPart(TEncryption encryption) {
    switch (encryption) {
    case TEncryption::Off:
        return ";Encryption=off";
    case TEncryption::Request:
        return ";Encryption=request";
    case TEncryption::Require:
        return ";Encryption=require";
    // DriverDefault adds nothing, which leaves FreeTDS's own setting in force.
    case TEncryption::DriverDefault:
        break;
    }
    return {};
}

// Microsoft's driver encrypts or not; it checks certificates against the system's authorities only.
std::string MicrosoftEncryptionPart(const TUniOptions& options, TEncryption encryption) {
    // CAFile is refused here rather than ignored, so a certificate check that was asked for is
    // never silently dropped.
    if (!TrimView(options.Value("CAFile")).empty())
        throw EUniError("The option CAFile works with the FreeTDS driver; Microsoft's driver checks server "
                        "certificates against the system's authorities (add yours with "
                        "update-ca-certificates), or trusts the certificate with TrustServerCertificate");
    std::string text;
    // Request and Require both become Encrypt=yes, and Off becomes Encrypt=no.
    if (encryption != TEncryption::DriverDefault)
        text = encryption == TEncryption::Off ? ";Encrypt=no" : ";Encrypt=yes";
    if (TrustsServerCertificate(options))
        text += ";TrustServerCertificate=yes";
    return text;
}

} // namespace

std::string OdbcDriverName(const TUniOptions& options) {
    std::string driver(TrimView(options.Value("Driver")));
    // Surrounding blanks are trimmed, so a Driver option of only blanks also means FreeTDS.
    return driver.empty() ? DefaultDriver : driver;
}

bool IsFreeTdsDriver(std::string_view driver) {
    // Any name that contains 'freetds' in any case counts, such as 'FreeTDS' or
    // '/opt/freetds/libtdsodbc.so'.
    return LowerCase(driver).find("freetds") != std::string::npos;
}

std::string OdbcConnectionString(const TUniConnectParams& params, const std::string& freeTdsSection) {
    const TUniOptions& options = params.Options;
    std::string driver = OdbcDriverName(options);
    bool freeTds = IsFreeTdsDriver(driver);
    TEncryption encryption = Encryption(options);
    std::string text =
        "DRIVER={" + driver + "};" +
        (freeTdsSection.empty() ? ServerPart(params, freeTds) : "SERVERNAME=" + freeTdsSection);
    if (!params.Database.empty())
        text += ";DATABASE=" + Value(params.Database);
    text += CredentialsPart(params);
    std::string application(TrimView(options.Value("ApplicationName")));
    if (!application.empty())
        text += ";APP=" + Value(application);
    // The largest TDS packet the server allows: a long result arrives in an eighth of the reads (and
    // system calls on both sides) that the 4 kB default costs.
    if (freeTds)
        return text + FreeTdsEncryptionPart(encryption) +
               ";TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767";
    return text + MicrosoftEncryptionPart(options, encryption);
}

std::string FreeTdsCertificateAuthorities(const TUniOptions& options) {
    TEncryption encryption = Encryption(options);
    // Trace: FreeTDS with Encrypt=require, no TrustServerCertificate and no CAFile gives 'system';
    // Encrypt=request with CAFile '/etc/ca.pem' gives that path; Encrypt off or empty gives an
    // empty string.
    if (!IsFreeTdsDriver(OdbcDriverName(options)) || encryption == TEncryption::DriverDefault ||
        encryption == TEncryption::Off || TrustsServerCertificate(options))
        return {};
    std::string caFile(TrimView(options.Value("CAFile")));
    return caFile.empty() ? "system" : caFile;
}

} // namespace zandolin
