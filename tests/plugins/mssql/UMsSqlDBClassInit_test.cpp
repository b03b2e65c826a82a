/*
 * Checks that the SQL Server database unit registers the logon option, table creator, helper,
 * dictionary and provider class, that the conversion unit registers the writer and date format
 * parser, and that neither registers the other's.
 */
#include "plugins/ClassInitTestSupport.h"
#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"

namespace zandolin {
namespace {

TEST(TMsSqlDBClassInitTest, DatabaseAndConversionUnitsEachRegisterTheirOwnClassesOnce) {
    std::vector<std::string> dbClasses =
        test::DBRoleClasses("SQL Server", {"DBLogonOption", "TableCreator", "DBHelper", "DBDictionary"});
    dbClasses.push_back(GetProviderClassName("SQL Server"));
    test::ExpectRegistrationSplit(
        {RegisterMsSqlDBClasses, dbClasses},
        {RegisterMsSqlConvertClasses, test::DBRoleClasses("SQL Server", {"Writer", "DateFormatParser"})});
}

} // namespace
} // namespace zandolin
