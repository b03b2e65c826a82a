#pragma once
// How each ODBC column type of SQL Server is fetched and which field kind it becomes. Exact values
// are handed on as text (decimals, dates and times, GUIDs), numbers as numbers and binary data as
// bytes, never through a locale or a lossy conversion. Dates, time stamps, GUIDs and Unicode texts
// are fetched in their binary form and made text here, which costs far less than the driver's way.

#include "platform/uni/UFieldTypes.h"
#include "platform/uni/UUniFields.h"

#include <sql.h>
#include <sqlext.h>
#include <string>
#include <string_view>

namespace zandolin {

// SQL Server's own ODBC types beyond the standard ones.
inline constexpr SQLSMALLINT SqlSsVariant = -150;
inline constexpr SQLSMALLINT SqlSsXml = -152;
inline constexpr SQLSMALLINT SqlSsTime2 = -154;
inline constexpr SQLSMALLINT SqlSsTimestampOffset = -155;

// Who makes the text of a text column: the driver, or this layer from the C struct it fetched.
// Formatting dates and GUIDs here is several times cheaper than the driver's printf, and gives
// the very text the driver would.
// Unicode texts come as UTF-16 and are made UTF-8 here, cheaper than through the driver's iconv.
enum class TOdbcTextForm { Driver, Date, TimeStamp, Guid, Utf16 };

struct TOdbcColumnPlan {
    TFieldType Kind = ftUnknown;
    SQLSMALLINT CType = SQL_C_CHAR; // the C type fetched
    SQLLEN Width = 0;               // bytes per row of a bound buffer (with the terminating zero of texts)
    bool Long = false;              // read whole with SQLGetData, in pieces, instead of a bound buffer
    TUniValueRep Rep = TUniValueRep::Text;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    TOdbcTextForm Form = TOdbcTextForm::Driver;
    int FractionDigits = 0; // digits of a time stamp's fraction (3 for datetime, 7 for datetime2)
};

// The text of a value that `plan` fetches as a C struct (its Form is not Driver), in `out`, which
// needs OdbcTextRoom bytes: "2024-02-29", "2024-02-29 13:14:15.1234567" with FractionDigits digits,
// GUIDs in upper case.
inline constexpr size_t OdbcTextRoom = 48;
std::string_view FormatOdbcValue(const TOdbcColumnPlan& plan, const char* data, char* out);

// UTF-16LE code units (`bytes` bytes) as UTF-8 in `out`, whose buffer is reused from value to value. An
// unpaired surrogate becomes U+FFFD.
std::string_view Utf16ToUtf8(const char* data, size_t bytes, std::string& out);

// `size` and `digits` as SQLDescribeCol gives them; `typeName` is the server's type name ("money").
TOdbcColumnPlan PlanOdbcColumn(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                               std::string_view typeName);

} // namespace zandolin
