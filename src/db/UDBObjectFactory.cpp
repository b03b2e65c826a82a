#include "db/UDBObjectFactory.h"

#include "app/URttiUtil.h"
#include "db/UDBHelper.h"
#include "db/UDBUtil.h"

namespace zandolin {
namespace {

// Creates the class registered for the database's role and checks it is of the role's base class.
template <class TRole> std::unique_ptr<TRole> CreateByRole(std::string_view text, std::string_view role) {
    return TRttiUtil::Cast<TRole>(TRttiUtil::CreateObject(GetDBClassName(text, role)));
}

} // namespace

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(std::string_view text) {
    return CreateByRole<TDBHelper>(text, "DBHelper");
}

} // namespace zandolin
