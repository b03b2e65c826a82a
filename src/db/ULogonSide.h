#pragma once
// Which side a logon window serves: the saved logons remember the last logon per side, and only the
// destination side may create a new database file.

#include <string>

namespace zandolin {

class TDBObjectFactory;
class TUniConnection;

// "Source" or "Dest" for the connection of one of two distinct sides; "" when there is one side only
// (no second factory, or both sides share one).
std::string GetLogonSide(const TUniConnection* connection, const TDBObjectFactory* source,
                         const TDBObjectFactory* dest);

// Whether the connection is the destination side's.
bool IsDestConnection(const TUniConnection* connection, const TDBObjectFactory* dest);

} // namespace zandolin
