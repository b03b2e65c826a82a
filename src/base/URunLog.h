#pragma once
// What a run decided on its own about a session (a table it created, columns it paired) goes to the
// program's log and to the run log of a command-line run, where the person who scheduled the
// session reads it.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

void LogRunInfo(std::string_view text);

// While one lives, the run notes of its thread are kept in Notes instead of being logged: a thread
// that works ahead of the run hands them over, and the run logs them where it would have made them.
class TRunInfoCapture {
public:
    TRunInfoCapture();
    ~TRunInfoCapture();
    TRunInfoCapture(const TRunInfoCapture&) = delete;
    TRunInfoCapture& operator=(const TRunInfoCapture&) = delete;

    std::vector<std::string> Notes;

private:
    TRunInfoCapture* Outer;
};

} // namespace zandolin
