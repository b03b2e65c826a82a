#pragma once
// A view definition holds a construct that has no translation into SQLite; the message names it.

#include "base/UException.h"

namespace zandolin {

class EViewNotTranslated : public Exception {
public:
    using Exception::Exception;
};

} // namespace zandolin
