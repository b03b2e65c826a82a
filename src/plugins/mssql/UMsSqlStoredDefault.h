#pragma once
// A literal default as SQL Server stores it in a row that takes it, written the way a copied value of
// the column is written: binary(n) and char(n) padded to n, a uniqueidentifier in capitals, a time's
// fraction without trailing zeros (and ".0" where the type keeps fractions). A later row that takes
// the created table's default then equals a copied row of the same value, and a key or a filter on
// it finds both. The result keeps the catalog's form, "(literal)", so its readers read it as before.

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

// What INFORMATION_SCHEMA.COLUMNS says of a column that decides how a default is stored.
struct TMsSqlColumnFacts {
    std::string DataType;          // DATA_TYPE: binary, nchar, time ...
    int64_t Length = 0;            // CHARACTER_MAXIMUM_LENGTH: characters or bytes; -1 for max
    int64_t DatetimePrecision = 0; // DATETIME_PRECISION: digits of the fraction of a second
};

// The column's COLUMN_DEFAULT as stored; any default that is no literal of such a type is returned
// as it is.
std::string StoredDefaultText(const TMsSqlColumnFacts& column, std::string_view columnDefault);

} // namespace zandolin
