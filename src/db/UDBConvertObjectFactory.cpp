#include "db/UDBConvertObjectFactory.h"

#include "db/UDBUtil.h"
#include "platform/uni/UUniConnection.h"

namespace zandolin {

std::string TDBConvertObjectFactory::GetDBType() const {
    return Connection ? GetDBTypeName(Connection->ProviderName()) : std::string();
}

} // namespace zandolin
