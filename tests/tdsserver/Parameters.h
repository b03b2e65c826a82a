#pragma once
// Typed parameter values of RPC requests (sp_executesql, prepared statements), decoded to values
// that bind to SQLite as they are.

#include "Bytes.h"
#include "SqlTypes.h"
#include "TypeCodec.h"

#include <string>

namespace zandolin::tds {

// Reads a parameter's TYPE_INFO and value from an RPC request.
struct Parameter {
    std::string Name;
    bool Output = false;
    SqlType Type;
    Value Val;
};
Parameter ReadParameter(Reader& r);

} // namespace zandolin::tds
