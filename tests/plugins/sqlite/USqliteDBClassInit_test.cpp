/*
 * Checks that registration is split between two units: the database unit registers the SQLite
 * logon option, table creator, helper, dictionary and provider classes, and the conversion unit
 * registers the writer and date-format parser.
 */
#include "plugins/ClassInitTestSupport.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"

namespace zandolin {
namespace {

TEST(TSqliteDBClassInitTest, DatabaseAndConversionUnitsEachRegisterTheirOwnClassesOnce) {
    std::vector<std::string> dbClasses =
        test::DBRoleClasses("SQLite", {"DBLogonOption", "TableCreator", "DBHelper", "DBDictionary"});
    // The provider class name comes from its own lookup rather than from the role list, so it is
    // appended to the database unit's list.
    dbClasses.push_back(GetProviderClassName("SQLite"));
    test::ExpectRegistrationSplit(
        {RegisterSqliteDBClasses, dbClasses},
        {RegisterSqliteConvertClasses, test::DBRoleClasses("SQLite", {"Writer", "DateFormatParser"})});
}

} // namespace
} // namespace zandolin
