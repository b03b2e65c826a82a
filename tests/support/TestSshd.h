#pragma once
// Test equipment for SSH tunnels: a private OpenSSH server, a throwaway password user and a TCP echo
// server, all on 127.0.0.1.
//
//   zandolin::test::TTestSshd sshd;          // /usr/sbin/sshd on a free port, with its own host key
//   sshd.InstallClientKey();                 // the key it accepts goes to $HOME/.ssh: public-key login
//   sshd.TrustHostKey(knownHostsFile);       // record its host key, so no question is asked
//   ... connect to "127.0.0.1", sshd.Port(), user sshd.UserName() (the user running the tests) ...
//   sshd.ChangeHostKey();                    // restart on the same port with a new host key
//   sshd.DropConnections();                  // kill the per-connection server processes
//
//   zandolin::test::TTestSshUser user;       // local user with a password (needs root; removed after)
//   if (!user.Created()) GTEST_SKIP() << user.Reason();
//
//   zandolin::test::TEchoServer echo;        // echoes every connection on echo.Port()
//   int port = zandolin::test::FreeLocalPort();
//
// Tests run in parallel processes: give every tunnel a FreeLocalPort() as its local port rather than
// a fixed one. The program's own sessions (end-to-end tests) take the default 4217 and walk on from
// it; the port-walk test of the tunnel uses 4317 to 4338.
// Failures to start raise std::runtime_error with sshd's own output.

#include "support/TestListener.h"

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace zandolin::test {

// A 127.0.0.1 port that nothing is bound to right now.
int FreeLocalPort();

class TTestSshd {
public:
    TTestSshd();
    ~TTestSshd();
    TTestSshd(const TTestSshd&) = delete;
    TTestSshd& operator=(const TTestSshd&) = delete;

    int Port() const { return FPort; }
    std::string UserName() const;
    std::string Folder() const { return FFolder; }
    void InstallClientKey() const;
    void TrustHostKey(const std::string& knownHostsFile) const;
    void ChangeHostKey();
    // Ends every open SSH connection as a server crash would (the server keeps listening).
    void DropConnections() const;
    // Kills every process the server started for its connections, the unprivileged ones that
    // carry forwarded channels included, so no open connection survives (the server keeps
    // listening).
    void KillSessions() const;
    // Kills the server itself first, then its connections' processes: a machine that went down. The
    // port refuses connections from then on.
    void Crash();

private:
    void GenerateKey(const std::string& name) const;
    void WriteConfig() const;
    void Start();
    void Stop();
    std::string Log() const;
    // The ids of the processes the server started, their children included.
    std::vector<pid_t> SessionProcesses() const;

    std::string FFolder;
    int FPort = 0;
    pid_t FPid = -1;
};

class TTestSshUser {
public:
    TTestSshUser();
    ~TTestSshUser();
    TTestSshUser(const TTestSshUser&) = delete;
    TTestSshUser& operator=(const TTestSshUser&) = delete;

    bool Created() const { return FCreated; }
    std::string Reason() const { return FReason; }
    std::string Name() const { return FName; }
    std::string Password() const { return FPassword; }

private:
    std::string FName;
    std::string FPassword = "Tunnel-Pass.7";
    bool FCreated = false;
    std::string FReason;
};

class TEchoServer {
public:
    TEchoServer();
    ~TEchoServer();
    TEchoServer(const TEchoServer&) = delete;
    TEchoServer& operator=(const TEchoServer&) = delete;

    int Port() const { return FListener.Port(); }
    // Connections accepted so far.
    int Accepted() const { return FListener.Accepted(); }

private:
    void Serve(int fd);

    std::mutex FLock;
    std::vector<std::thread> FConnections;
    std::vector<int> FConnectionFds;
    TLoopbackListener FListener; // last: it serves connections into the members above
};

} // namespace zandolin::test
