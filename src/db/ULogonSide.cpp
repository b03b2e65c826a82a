/*
 * Names the side a connection belongs to: "Source" for the source factory's connection, "Dest" for
 * any other, and "" when there is only one side.
 */
#include "db/ULogonSide.h"

#include "db/UDBObjectFactory.h"

namespace zandolin {

std::string GetLogonSide(const TUniConnection* connection, const TDBObjectFactory* source,
                         const TDBObjectFactory* dest) {
    if (!source || !dest || source == dest)
        return "";
    return connection == source->GetConnection() ? "Source" : "Dest";
}

bool IsDestConnection(const TUniConnection* connection, const TDBObjectFactory* dest) {
    return dest && connection && connection == dest->GetConnection();
}

} // namespace zandolin
