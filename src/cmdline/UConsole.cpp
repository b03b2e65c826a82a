/*
 * Writes to standard error under one mutex and keeps track of whether a status line without a
 * newline is on screen. Before any full line is written, that status line is erased with a
 * carriage return and the erase-to-end-of-line escape.
 */
#include "cmdline/UConsole.h"

#include "base/UStrUtil.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

namespace zandolin {

namespace {

std::mutex ConsoleLock;
// True from ShowStatus until EndStatus or ClearStatus. It tells whether the cursor sits on a
// status line that has not been ended.
bool StatusShown = false;

constexpr std::string_view ClearLine = "\r\x1b[K";

void Write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// Erases only when a status line is up, so output with no status line carries no escape bytes.
void ClearStatus() {
    if (StatusShown)
        Write(ClearLine);
    StatusShown = false;
}

} // namespace

bool TConsole::IsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void TConsole::ShowStatus(std::string_view text) {
    std::lock_guard lock(ConsoleLock);
    Write(ClearLine);
    Write(text);
    StatusShown = true;
    // The status text has no newline, so it is flushed to appear at once.
    std::fflush(stderr);
}

void TConsole::EndStatus(std::string_view text) {
    std::lock_guard lock(ConsoleLock);
    Write(ClearLine);
    Write(text);
    Write("\n");
    StatusShown = false;
    std::fflush(stderr);
}

void TConsole::WriteLine(std::string_view text) {
    std::lock_guard lock(ConsoleLock);
    ClearStatus();
    // Messages of the engine break lines with "\r\n"; a lone "\r" would overwrite the line on a terminal.
    Write(ReplaceAll(text, "\r\n", "\n"));
    Write("\n");
    std::fflush(stderr);
}

} // namespace zandolin
