#pragma once
// How each ODBC column type of SQL Server is fetched and which field kind it becomes. Exact values
// come as text (decimals, dates and times, GUIDs), numbers as numbers and binary data as bytes, never
// through a locale or a lossy conversion.

#include "platform/uni/UFieldTypes.h"
#include "platform/uni/UUniFields.h"

#include <sql.h>
#include <sqlext.h>
#include <string_view>

namespace zandolin {

// SQL Server's own ODBC types beyond the standard ones.
inline constexpr SQLSMALLINT SqlSsVariant = -150;
inline constexpr SQLSMALLINT SqlSsXml = -152;
inline constexpr SQLSMALLINT SqlSsTime2 = -154;
inline constexpr SQLSMALLINT SqlSsTimestampOffset = -155;

struct TOdbcColumnPlan {
    TFieldType Kind = ftUnknown;
    SQLSMALLINT CType = SQL_C_CHAR; // the C type fetched
    SQLLEN Width = 0;               // bytes per row of a bound buffer (with the terminating zero of texts)
    bool Long = false;              // read whole with SQLGetData, in pieces, instead of a bound buffer
    TUniValueRep Rep = TUniValueRep::Text;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
};

// `size` and `digits` as SQLDescribeCol gives them; `typeName` is the server's type name ("money").
TOdbcColumnPlan PlanOdbcColumn(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                               std::string_view typeName);

} // namespace zandolin
