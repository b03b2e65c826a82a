#pragma once
// The one base of the program's exceptions. The message is the text the user and the log see.

#include <stdexcept>
#include <string>

namespace zandolin {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A file or stream operation failed (the message names the file and the system's reason).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A text could not be converted to the value it should hold (a number, a date).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace zandolin
