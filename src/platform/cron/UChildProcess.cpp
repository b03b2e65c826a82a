/*
 * Starts child processes with fork and exec. RunProcessWithInput wires three TPipe objects to the
 * child's standard input, output and error, lets Exchange write the input and gather both outputs
 * in one poll loop, then reaps the child. TPipe owns its two descriptors and closes whatever is
 * still open when it goes out of scope, exceptions included. TDetachedRun forks /bin/sh in a new
 * session with /dev/null as its streams and leaves reaping to Poll, which never blocks.
 */
#include "platform/cron/UChildProcess.h"

#include "base/UException.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zandolin {

namespace {

struct TPipe {
    int Read = -1;
    int Write = -1;
    TPipe() {
        int fds[2];
        // O_CLOEXEC keeps other programs from inheriting the pipe; the copies dup2 makes onto 0, 1
        // and 2 lose the flag and survive the exec.
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw Exception(std::string("Cannot create a pipe: ") + std::strerror(errno));
        Read = fds[0];
        Write = fds[1];
    }
    ~TPipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() { Close(Read); }
    void CloseWrite() { Close(Write); }
    // Setting the descriptor to -1 makes a second close, such as the destructor's after CloseRead,
    // do nothing.
    static void Close(int& fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pointers point into the strings of command, which must outlive the exec; the trailing
// nullptr ends the list as execvp requires.
std::vector<char*> ArgumentVector(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs in the forked child: nothing here may allocate (the windows' threads may hold the heap's lock).
[[noreturn]] void ExecWithPipes(char* const* argv, const std::string& cannotStart, TPipe& in, TPipe& out,
                                TPipe& err) {
    // Exit code 126 marks a failed setup, 127 a program that could not be executed.
    if (dup2(in.Read, 0) < 0 || dup2(out.Write, 1) < 0 || dup2(err.Write, 2) < 0)
        _exit(126);
    execvp(argv[0], argv);
    // The message was built before fork, since the child may not allocate.
    [[maybe_unused]] ssize_t written = write(2, cannotStart.data(), cannotStart.size());
    _exit(127);
}

// Writes the input and reads both outputs at once, so that neither side blocks on a full pipe.
void Exchange(std::string_view input, TPipe& in, TPipe& out, TPipe& err, TProcessResult& result) {
    // Empty input closes the write end at once, so the child reads end of file; otherwise the end
    // is made non-blocking so write returns a partial count instead of waiting.
    if (input.empty())
        in.CloseWrite();
    else
        fcntl(in.Write, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    while (out.Read >= 0 || err.Read >= 0) {
        // poll ignores entries whose descriptor is negative, so pipes already closed simply drop
        // out.
        pollfd fds[3] = {{in.Write, POLLOUT, 0}, {out.Read, POLLIN, 0}, {err.Read, POLLIN, 0}};
        // On EINTR the loop goes round again; the fresh revents are still zero, so nothing is
        // handled.
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            throw Exception(std::string("Cannot wait for a program: ") + std::strerror(errno));
        // When the child has closed its input, the write fails (SIGPIPE being ignored) and the
        // write end is closed.
        if (in.Write >= 0 && fds[0].revents) {
            const ssize_t n = write(in.Write, input.data(), input.size());
            if (n > 0)
                input.remove_prefix(static_cast<size_t>(n));
            if (n < 0 || input.empty())
                in.CloseWrite();
        }
        std::pair<TPipe*, std::string*> readers[] = {{&out, &result.Out}, {&err, &result.Err}};
        for (int i = 0; i < 2; ++i) {
            if (!fds[i + 1].revents)
                continue;
            // End of file (0) and a read error (negative) both close that output; the loop ends
            // once both are closed.
            const ssize_t n = read(readers[i].first->Read, buffer, sizeof buffer);
            if (n > 0)
                readers[i].second->append(buffer, static_cast<size_t>(n));
            else
                readers[i].first->CloseRead();
        }
    }
}

} // namespace

TProcessResult RunProcessWithInput(const std::vector<std::string>& command, std::string_view input) {
    if (command.empty())
        throw Exception("No program to start.");
    // Created before fork, so both processes hold all six descriptors.
    TPipe in, out, err;
    // A program that ends before reading all its input must not end us with SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    // The previous action is kept so it can be put back once the exchange is done.
    sigaction(SIGPIPE, &ignore, &previous);
    std::vector<char*> argv = ArgumentVector(command);
    const std::string cannotStart = "Cannot start " + command[0] + "\n";
    const pid_t pid = fork();
    if (pid < 0)
        throw Exception("Cannot start " + command[0] + ": " + std::strerror(errno));
    if (pid == 0)
        ExecWithPipes(argv.data(), cannotStart, in, out, err);
    // The parent must close the child's ends; while it holds the output pipes' write ends, reads
    // would never see end of file and Exchange would never return.
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    TProcessResult result;
    Exchange(input, in, out, err, result);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    // Retried on EINTR so that an interrupted wait does not leave the child unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.ExitCode = ExitCodeOf(status);
    return result;
}

TDetachedRun::TDetachedRun(const std::string& shellCommand, const std::string& folder) {
    FPid = fork();
    if (FPid < 0)
        throw Exception(std::string("Cannot start /bin/sh: ") + std::strerror(errno));
    if (FPid > 0)
        return;
    // A new session has no controlling terminal, and signals sent to the program's process group
    // do not reach the command.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
        _exit(126);
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    // The argument list of execl ends with a null pointer cast to char*.
    execl("/bin/sh", "sh", "-c", shellCommand.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

std::optional<int> TDetachedRun::Poll() {
    // Once reaped, a process cannot be waited for again, so the first status is cached; WNOHANG
    // returns 0 while the command still runs.
    if (!FExitCode) {
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid)
            FExitCode = ExitCodeOf(status);
    }
    return FExitCode;
}

} // namespace zandolin
