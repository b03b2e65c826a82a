#include "session/UDestSetContainOptions.h"

#include "schema/UTableInfoMapper.h"

namespace zandolin {

// The name a run gives a table it creates from a source table, which foreign keys refer to as well.
std::string TDestSetContainOptions::MakeDestName(std::string_view name) const {
    return TTableInfoMapper::DestTableName(name);
}

} // namespace zandolin
