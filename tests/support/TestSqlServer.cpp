/*
 * Starts the test SQL server program as a child process, lets it load a fixture, and stops it
 * again, with each instance keeping its own temporary folder. The constructors make the folder
 * with MakeFolder, then call Start, which forks and execs the server and polls until the server
 * writes its info file. It then reads the port, login and database from that file. Pid and Folder
 * are the state shared between Start and Stop. Stop clears both, so the destructor and a failed
 * start can call it in either order without doing anything twice.
 */
#include "TestSqlServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zandolin::test {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for the child to end, at most `limit`; true when it did.
bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    // Polls waitpid without blocking every 20 ms; the do-while checks at least once even for a
    // zero limit.
    auto until = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // ECHILD means the child was already reaped elsewhere, so it counts as ended too.
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace

std::string TestSqlServer::FixturePath(const std::string& name) {
    // A name holding a slash is used as a path unchanged: "/tmp/mine.sql" stays as it is, while
    // "types.sql" becomes the source folder plus "/tests/tdsserver/fixtures/types.sql".
    if (name.find('/') != std::string::npos)
        return name;
    return std::string(ZANDOLIN_SOURCE_DIR) + "/tests/tdsserver/fixtures/" + name;
}

std::string TestSqlServer::ServerProgram() {
    return std::string(ZANDOLIN_BINARY_DIR) + "/tests/tdsserver/zandolin-test-sqlserver";
}

TestSqlServer::TestSqlServer(const std::string& fixture, std::vector<std::string> extraArguments) {
    MakeFolder();
    Start(FixturePath(fixture), extraArguments);
}

TestSqlServer::TestSqlServer(FixtureText fixture, std::vector<std::string> extraArguments) {
    MakeFolder();
    // The text is written in binary mode into this server's private folder before the server
    // starts, so the server reads exactly those bytes.
    const std::string path = Folder + "/fixture.sql";
    std::ofstream(path, std::ios::binary) << fixture.Sql;
    Start(path, extraArguments);
}

void TestSqlServer::MakeFolder() {
    // mkdtemp replaces the XXXXXX in place; Folder is set only after it succeeds, so Stop never
    // removes a folder this object did not make.
    std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-sqlserver-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("TestSqlServer: cannot create a temporary folder");
    Folder = pattern;
}

void TestSqlServer::Start(const std::string& fixturePath, const std::vector<std::string>& extraArguments) {
    std::string info = Folder + "/info", log = Folder + "/server.log", data = Folder + "/data";
    // The argument order is program, fixed options, caller's options, then the fixture path last.
    std::vector<std::string> args = {ServerProgram(), "--info-file", info, "--data-dir", data};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    args.push_back(fixturePath);

    Pid = fork();
    if (Pid == 0) {
        // A test that dies without running destructors must not leave its server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Both stdout and stderr go to server.log, so a failed start can report the server's own
        // message.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit is reached only when execv fails; it ends the child without running the parent's
        // atexit handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    if (Pid < 0)
        throw std::runtime_error("TestSqlServer: fork failed");

    // Large fixtures take a moment to load; the info file appears once the server listens.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(info)) {
        int status = 0;
        // The wait ends with an error when the child has exited or 120 seconds have passed.
        if (waitpid(Pid, &status, WNOHANG) == Pid || std::chrono::steady_clock::now() > until) {
            // The log is read before Stop deletes the folder that holds it; with Pid cleared, Stop
            // only removes the folder.
            std::string message = ReadFile(log);
            Pid = -1;
            Stop();
            throw std::runtime_error("TestSqlServer: the server did not start: " + message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The info file holds port, user, password and database; the database name takes the rest of
    // the line after whitespace, so "51234 tester pw Shop Data" gives the database "Shop Data".
    std::istringstream line(ReadFile(info));
    line >> PortNumber >> UserName >> UserPassword;
    std::getline(line >> std::ws, DatabaseName);
}

TestSqlServer::~TestSqlServer() {
    Stop();
}

// Sends SIGTERM and waits up to 10 s, then SIGKILL and another 10 s wait. Removal uses an
// error_code so it cannot throw from the destructor.
void TestSqlServer::Stop() {
    if (Pid > 0) {
        kill(Pid, SIGTERM);
        if (!WaitForExit(Pid, std::chrono::seconds(10))) {
            kill(Pid, SIGKILL);
            WaitForExit(Pid, std::chrono::seconds(10));
        }
        Pid = -1;
    }
    if (!Folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
        Folder.clear();
    }
}

// The values are inserted verbatim, with no quoting of the user, password or database.
std::string TestSqlServer::OdbcConnectionString(const std::string& database) const {
    return "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=" + std::to_string(PortNumber) + ";UID=" + UserName +
           ";PWD=" + UserPassword + ";DATABASE=" + database + ";TDS_Version=7.4;ClientCharset=UTF-8";
}

} // namespace zandolin::test
