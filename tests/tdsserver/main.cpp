// zandolin-test-sqlserver: a SQL Server look-alike for tests, the demo and benchmarks. It speaks
// TDS 7.4 on 127.0.0.1, keeps its data in SQLite files of a temporary folder, and loads its
// databases, tables, rows and logins from fixture files. See README.md beside this file.

#include "Fixture.h"
#include "Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

using namespace zandolin::tds;

namespace {

// Printed to standard output for --help, and to standard error after a bad argument.
const char* Usage =
    "usage: zandolin-test-sqlserver [options] FIXTURE...\n"
    "  --port N               port on 127.0.0.1 (default 0: a free one)\n"
    "  --info-file PATH       write \"PORT USER PASSWORD DATABASE\" there once listening\n"
    "  --data-dir PATH        keep the SQLite files there (default: a temporary folder, removed at exit)\n"
    "  --drop-after-rows N    close the connection after N rows of a result\n"
    "  --packet-delay-ms M    wait M ms before sending each packet\n"
    "  --fail-statement N     fail the Nth statement of each connection\n"
    "  --fail-match TEXT      count only statements containing TEXT (with --fail-statement)\n"
    "  --fail-error NUMBER    error number of the failing statement (default 50000)\n"
    "  --fail-text TEXT       its message (default: one naming the fault switch)\n"
    "  --stall-match TEXT     statements containing TEXT wait until the client cancels them (a stuck "
    "server)\n"
    "  --tls-cert FILE        encrypt with this PEM certificate (chain) when clients ask for it\n"
    "  --tls-key FILE         its private key\n"
    "  --force-encryption     with --tls-cert: refuse clients that do not encrypt everything\n"
    "  --lower-case-catalog   sys.objects and sys.columns give their names in lower case\n"
    "  --code-page-catalog    sys.objects and sys.columns give their names in code page 1252 ('?' for\n"
    "                         letters outside it)\n"
    "  --verbose              log connections, NTLM logins and statements to standard error\n";

// Installed for SIGTERM and SIGINT. It only asks the server to stop, so the Run call in main
// returns.
void OnSignal(int) {
    Server::Stop();
}

// Walks the arguments in order. An option that takes a value consumes the next argument, and
// anything that does not start with '-' is a fixture path, kept in the order given.
ServerOptions ParseArguments(int argc, char** argv) {
    ServerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advancing i here stops the value from being read as an option on the next pass. A
        // missing value ends the process with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n%s", a.c_str(), Usage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port")
            o.Port = std::stoi(value());
        else if (a == "--info-file")
            o.PortFile = value();
        else if (a == "--data-dir")
            o.DataDir = value();
        else if (a == "--drop-after-rows")
            o.Faults.DropAfterRows = std::stoull(value());
        else if (a == "--packet-delay-ms")
            o.Faults.PacketDelayMs = std::stoi(value());
        else if (a == "--fail-statement")
            o.Faults.FailStatement = std::stoull(value());
        else if (a == "--fail-match")
            o.Faults.FailMatch = value();
        else if (a == "--fail-error")
            o.Faults.FailError = std::stoi(value());
        else if (a == "--fail-text")
            o.Faults.FailText = value();
        else if (a == "--stall-match")
            o.Faults.StallMatch = value();
        else if (a == "--verbose")
            o.Verbose = true;
        else if (a == "--tls-cert")
            o.Tls.CertFile = value();
        else if (a == "--tls-key")
            o.Tls.KeyFile = value();
        else if (a == "--force-encryption")
            o.Tls.Force = true;
        else if (a == "--lower-case-catalog")
            o.LowerCaseCatalog = true;
        else if (a == "--code-page-catalog")
            o.CodePageCatalog = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), Usage);
            std::exit(2);
        } else
            o.Fixtures.push_back(a);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    ServerOptions options = ParseArguments(argc, argv);
    // Memory statistics take a global lock on every allocation; the server does not need them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    std::filesystem::path dataDir = options.DataDir;
    // Without --data-dir, the files go to a fresh folder that is removed at exit.
    bool temporary = dataDir.empty();
    if (temporary) {
        // mkdtemp replaces the XXXXXX in place, so the pattern then holds the path of the folder
        // it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-tds-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        dataDir = pattern;
    }
    int status = 0;
    try {
        std::filesystem::create_directories(dataDir);
        auto& model = *new ServerModel(dataDir); // lives until the process ends
        model.LowerCaseCatalogNames = options.LowerCaseCatalog;
        model.CodePageCatalogNames = options.CodePageCatalog;
        for (const auto& f : options.Fixtures)
            LoadFixture(model, f);
        // The default login is added only when the fixtures defined no login at all.
        if (!model.FindLogin("sa") && !model.HasLogins())
            model.AddLogin({"sa", "Zandolin-Test-1", "master"});
        Server server(model, options);
        int port = server.Listen();
        // The credentials written to the info line and to standard output are those of the first
        // login, so a client can log on from that line alone.
        LoginDef first = model.FirstLogin();
        std::string line =
            std::to_string(port) + " " + first.Name + " " + first.Password + " " + first.DefaultDatabase;
        if (!options.PortFile.empty()) {
            // The line is written to a temporary name and then renamed, so a reader polling for
            // the info file never sees it half written.
            std::string temp = options.PortFile + ".tmp";
            std::ofstream(temp) << line << "\n";
            std::filesystem::rename(temp, options.PortFile);
        }
        // The line is flushed right away so that a parent reading the pipe gets it before Run
        // blocks.
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGINT, OnSignal);
        // With SIGPIPE ignored, a write to a client that has hung up fails with an error instead
        // of ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        // Blocks until OnSignal calls Server::Stop.
        server.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandolin-test-sqlserver: %s\n", e.what());
        status = 1;
    }
    // Only a folder made here is removed; a --data-dir folder is kept.
    if (temporary) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    // Connection threads may still run: leave without tearing down what they use.
    std::fflush(nullptr);
    // _exit runs no destructors and no atexit handlers, and it does not flush stdio, which is why
    // the streams are flushed just before it.
    _exit(status);
}
