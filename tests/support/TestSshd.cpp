/*
 * Provides SSH test equipment: a private sshd run as a child process, a throwaway password user,
 * and an echo server. The sshd's folder holds the generated host and client keys, authorized_keys,
 * the config and a log. The constructor must make these in that order before Start, because the
 * config names the files and the chosen port. Run is a fork-and-pipe helper used by key
 * generation, useradd, chpasswd and userdel. Connection dropping, session killing and crashing
 * find sshd's child processes by reading parent ids from /proc. TEchoServer receives sockets from
 * a TLoopbackListener and gives each one its own echo thread.
 */
#include "support/TestSshd.h"

#include "support/TestListener.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zandolin::test {

namespace fs = std::filesystem;

namespace {

// Runs a program with stdin fed from input; returns its exit code and its combined output.
int Run(const std::vector<std::string>& args, std::string& output, const std::string& input = {}) {
    // The child gets the in pipe as stdin and the out pipe as both stdout and stderr, so output is
    // combined in order.
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(in[1]);
        close(out[0]);
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // All input is written and stdin closed before reading, so the program sees end of input.
    [[maybe_unused]] ssize_t written = write(in[1], input.data(), input.size());
    close(in[1]);
    char buffer[4096];
    for (ssize_t count; (count = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(count));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal rather than an exit gives -1, which RunOrThrow treats as a
    // failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RunOrThrow(const std::vector<std::string>& args) {
    std::string output;
    if (Run(args, output) != 0)
        throw std::runtime_error(args[0] + " failed: " + output);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Probes with a plain connect: true once something listens on the port.
bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = LoopbackAddress(port);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Echoes up to 64 KiB per read, repeating send until the whole read is returned. MSG_NOSIGNAL
// makes a vanished peer an error instead of SIGPIPE. The loop ends when the peer closes or an
// error occurs.
void EchoConnection(int fd) {
    char buffer[65536];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t sent = 0; sent < count;) {
            ssize_t written = send(fd, buffer + sent, static_cast<std::size_t>(count - sent), MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += written;
        }
    }
    shutdown(fd, SHUT_WR); // closed by the server object, so it can still end a stuck connection
}

} // namespace

// Binding port 0 lets the kernel pick an unused port; getsockname reads which one, and ntohs
// converts it from network byte order.
int FreeLocalPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TTestSshd::TTestSshd() {
    std::string pattern = (fs::temp_directory_path() / "zandolin-sshd-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the sshd folder");
    FFolder = pattern;
    fs::create_directories("/run/sshd"); // sshd's privilege separation folder
    GenerateKey("host_key");
    GenerateKey("client_key");
    // The client's public key becomes the only authorized key, so InstallClientKey enables
    // public-key login.
    fs::copy_file(FFolder + "/client_key.pub", FFolder + "/authorized_keys");
    FPort = FreeLocalPort();
    WriteConfig();
    Start();
}

// The server is stopped before its folder is removed, since the running sshd reads its keys and
// config from there.
TTestSshd::~TTestSshd() {
    Stop();
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
}

// Falls back to "root" when the effective uid has no passwd entry.
std::string TTestSshd::UserName() const {
    const passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : "root";
}

void TTestSshd::InstallClientKey() const {
    fs::path sshFolder = fs::path(std::getenv("HOME")) / ".ssh";
    fs::create_directories(sshFolder);
    fs::permissions(sshFolder, fs::perms::owner_all);
    // overwrite_existing lets repeated calls replace a key left by an earlier one; the private key
    // is then limited to owner read and write.
    fs::copy_file(FFolder + "/client_key", sshFolder / "id_ed25519", fs::copy_options::overwrite_existing);
    fs::copy_file(FFolder + "/client_key.pub", sshFolder / "id_ed25519.pub",
                  fs::copy_options::overwrite_existing);
    fs::permissions(sshFolder / "id_ed25519", fs::perms::owner_read | fs::perms::owner_write);
}

void TTestSshd::TrustHostKey(const std::string& knownHostsFile) const {
    std::istringstream key(ReadFile(FFolder + "/host_key.pub"));
    std::string type, base64;
    key >> type >> base64;
    fs::create_directories(fs::path(knownHostsFile).parent_path());
    std::ofstream(knownHostsFile, std::ios::app)
        << "[127.0.0.1]:" << FPort << " " << type << " " << base64 << "\n";
}

// The old key files are removed first because ssh-keygen asks before overwriting an existing file.
// The port and config stay the same, so clients reach the same address.
void TTestSshd::ChangeHostKey() {
    Stop();
    fs::remove(FFolder + "/host_key");
    fs::remove(FFolder + "/host_key.pub");
    GenerateKey("host_key");
    Start();
}

// sshd serves each connection in a child process of the listener: those are ended by their ids.
void TTestSshd::DropConnections() const {
    // Each /proc entry's stat starts with pid, name, state and parent id; entries without a stat
    // file read as empty and fail the extraction. Only direct children of sshd are killed.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::istringstream stat(ReadFile(entry.path() / "stat"));
        std::string pid, name, state;
        pid_t parent = 0;
        // The name field may hold blanks only for odd programs; sshd's children are "(sshd)".
        if (stat >> pid >> name >> state >> parent && parent == FPid)
            kill(std::stoi(pid), SIGKILL);
    }
}

// Builds the process tree under sshd. The list grows while it is walked by index, so children of
// children are found as well. For example, sshd 100 with child 200 and grandchild 300 gives [100,
// 200, 300], and removing the first element returns [200, 300].
std::vector<pid_t> TTestSshd::SessionProcesses() const {
    std::vector<std::pair<pid_t, pid_t>> parents; // (pid, parent) of every process
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::istringstream stat(ReadFile(entry.path() / "stat"));
        std::string pid, name, state;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && std::isdigit(static_cast<unsigned char>(pid[0])))
            parents.emplace_back(std::stoi(pid), parent);
    }
    std::vector<pid_t> tree = {FPid};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, parent] : parents)
            if (parent == tree[i])
                tree.push_back(pid);
    tree.erase(tree.begin());
    return tree;
}

void TTestSshd::KillSessions() const {
    for (pid_t pid : SessionProcesses())
        kill(pid, SIGKILL);
}

void TTestSshd::Crash() {
    if (FPid <= 0)
        return;
    // Descendants are listed before sshd dies, since its orphaned children get a new parent and
    // could no longer be found by parent id.
    const std::vector<pid_t> sessions = SessionProcesses();
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
    for (pid_t pid : sessions)
        kill(pid, SIGKILL);
}

// Writes name and name.pub as an ed25519 pair with an empty passphrase, quietly, into the folder.
void TTestSshd::GenerateKey(const std::string& name) const {
    RunOrThrow(
        {"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "zandolin-test", "-f", FFolder + "/" + name});
}

void TTestSshd::WriteConfig() const {
    std::ofstream config(FFolder + "/sshd_config");
    config << "Port " << FPort << "\n"
           << "ListenAddress 127.0.0.1\n"
           << "HostKey " << FFolder << "/host_key\n"
           << "PidFile none\n"
           << "AuthorizedKeysFile " << FFolder << "/authorized_keys\n"
           << "StrictModes no\n"
           << "UsePAM no\n"
           << "PermitRootLogin yes\n"
           << "PasswordAuthentication yes\n"
           << "KbdInteractiveAuthentication no\n"
           << "AllowTcpForwarding yes\n"
           << "LogLevel VERBOSE\n";
}

// Waits until sshd accepts connections; a server that exits instead is reported with its output.
void TTestSshd::Start() {
    // The log is opened in append mode, so output from a restart by ChangeHostKey adds to the
    // earlier output. -D keeps sshd in the foreground, so FPid is the server itself, and -e sends
    // its log to stderr.
    std::string log = FFolder + "/sshd.log";
    FPid = fork();
    if (FPid == 0) {
        freopen(log.c_str(), "a", stderr);
        execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", (FFolder + "/sshd_config").c_str(),
              nullptr);
        _exit(127);
    }
    // Polls every 20 ms until a connection succeeds; a child that has exited ends the wait with
    // its log in the error.
    while (!Accepts(FPort)) {
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            throw std::runtime_error("sshd did not start: " + Log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The blocking waitpid reaps the server; resetting FPid makes later calls, such as the destructor
// after Crash, do nothing.
void TTestSshd::Stop() {
    if (FPid <= 0)
        return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

std::string TTestSshd::Log() const {
    return ReadFile(FFolder + "/sshd.log");
}

// The name includes the process id, so parallel test processes make different users.
TTestSshUser::TTestSshUser() : FName("zdssh" + std::to_string(getpid())) {
    if (geteuid() != 0) {
        FReason = "creating a local user with a password needs root";
        return;
    }
    std::string output;
    // useradd waits for nobody: a concurrent test holding the password files makes it fail, so retry.
    for (int attempt = 0; attempt < 50 && !FCreated; ++attempt) {
        output.clear();
        FCreated = Run({"useradd", "-M", "-N", "-s", "/bin/sh", FName}, output) == 0;
        if (!FCreated)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!FCreated) {
        FReason = "useradd failed: " + output;
        return;
    }
    output.clear();
    // chpasswd reads "name:password" lines on stdin. On failure the user is deleted and Created is
    // cleared, so the destructor does not try again.
    if (Run({"chpasswd"}, output, FName + ":" + FPassword + "\n") != 0) {
        FReason = "chpasswd failed: " + output;
        FCreated = false;
        Run({"userdel", FName}, output);
    }
}

TTestSshUser::~TTestSshUser() {
    if (!FCreated)
        return;
    std::string output;
    for (int attempt = 0; attempt < 50 && Run({"userdel", FName}, output) != 0; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The listener calls Serve on its accept thread for every accepted socket.
TEchoServer::TEchoServer() : FListener([this](int fd) { Serve(fd); }) {}

// The listener stops first, so no Serve call can add connections during teardown. shutdown wakes
// each echo thread's blocked read so its join returns, and descriptors are closed only after the
// join.
TEchoServer::~TEchoServer() {
    FListener.Stop();
    std::lock_guard lock(FLock);
    for (int fd : FConnectionFds)
        shutdown(fd, SHUT_RDWR);
    for (auto& connection : FConnections)
        connection.join();
    for (int fd : FConnectionFds)
        close(fd);
}

// Records the descriptor for the destructor and gives the connection its own echo thread, all
// under the lock shared with the destructor.
void TEchoServer::Serve(int fd) {
    std::lock_guard lock(FLock);
    FConnectionFds.push_back(fd);
    FConnections.emplace_back(EchoConnection, fd);
}

} // namespace zandolin::test
