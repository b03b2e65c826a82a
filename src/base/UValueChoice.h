#pragma once
// Values of keys that pick a behaviour (a load type, an authentication, an encoding): a value is
// one of the key's words, in any letter case, or it is refused. A value that means nothing must not
// quietly mean something else.

#include "base/UException.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace zandolin {

// A value that the key does not take. The message names the key, the value and what it takes.
class EValueChoiceError : public Exception {
public:
    using Exception::Exception;
};

// The word of choices that equals the value without regard to case (blanks around it trimmed).
// Raises EValueChoiceError otherwise; takes describes the accepted values in the message and is
// the choices joined by ", " when empty.
std::string ChooseValue(std::string_view key, std::string_view value,
                        std::initializer_list<std::string_view> choices, std::string_view takes = "");

[[noreturn]] void RefuseValue(std::string_view key, std::string_view value, std::string_view takes);

} // namespace zandolin
