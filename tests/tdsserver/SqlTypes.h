#pragma once
// The SQL Server column types the server knows: their names, their catalog attributes
// (sys.columns and INFORMATION_SCHEMA) and the storage class used for them in SQLite.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin::tds {

enum class TypeId {
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Bit,
    Decimal,
    Numeric,
    Money,
    SmallMoney,
    Float,
    Real,
    Date,
    Time,
    DateTime,
    SmallDateTime,
    DateTime2,
    DateTimeOffset,
    Char,
    VarChar,
    Text,
    NChar,
    NVarChar,
    NText,
    Binary,
    VarBinary,
    Image,
    UniqueIdentifier,
    Xml,
    Timestamp,
    SqlVariant,
};

constexpr int MaxLength = -1;

struct SqlType {
    TypeId Id = TypeId::Int;
    int Length = 0;    // characters of text types, bytes of binary types; MaxLength for (max)
    int Precision = 0; // decimal and numeric
    int Scale = 0;     // decimal and numeric; fraction digits of time, datetime2, datetimeoffset

    bool IsMax() const { return Length == MaxLength; }
    bool operator==(const SqlType&) const = default;
};

// Builds a type from its T-SQL name ("nvarchar", "decimal", "float" ...) and its arguments as written
// ("max", "18", "2"); nothing for an unknown name or impossible arguments.
std::optional<SqlType> MakeSqlType(std::string_view name, const std::vector<std::string>& args);
// "nvarchar(max)", "decimal(18,2)", "datetime2(7)", "int".
std::string TypeDeclaration(const SqlType& t);
// The lower-case base name, as INFORMATION_SCHEMA.COLUMNS.DATA_TYPE and sys.types show it.
std::string TypeName(TypeId id);

// Attributes of a column of this type as the catalog views show them.
struct CatalogAttributes {
    int SystemTypeId;
    int MaxLengthBytes; // sys.columns.max_length
    int Precision;      // sys.columns.precision
    int Scale;          // sys.columns.scale
};
CatalogAttributes CatalogAttributesOf(const SqlType& t);
// The system types, in the order sys.types lists them (sysname aside).
inline constexpr const char* SystemTypeNames[] = {"image",
                                                  "text",
                                                  "uniqueidentifier",
                                                  "date",
                                                  "time",
                                                  "datetime2",
                                                  "datetimeoffset",
                                                  "tinyint",
                                                  "smallint",
                                                  "int",
                                                  "smalldatetime",
                                                  "real",
                                                  "money",
                                                  "datetime",
                                                  "float",
                                                  "sql_variant",
                                                  "ntext",
                                                  "bit",
                                                  "decimal",
                                                  "numeric",
                                                  "smallmoney",
                                                  "bigint",
                                                  "varbinary",
                                                  "varchar",
                                                  "binary",
                                                  "char",
                                                  "timestamp",
                                                  "nvarchar",
                                                  "nchar",
                                                  "xml"};
// INFORMATION_SCHEMA.COLUMNS values; nullopt is NULL.
std::optional<int> CharacterMaximumLength(const SqlType& t);
std::optional<int> CharacterOctetLength(const SqlType& t);
std::optional<int> NumericPrecision(const SqlType& t);
std::optional<int> NumericPrecisionRadix(const SqlType& t);
std::optional<int> NumericScale(const SqlType& t);
std::optional<int> DatetimePrecision(const SqlType& t);
bool IsCharacterType(TypeId id);
bool IsUnicodeType(TypeId id);
bool IsBinaryType(TypeId id);
bool IsIntegerType(TypeId id);

// Column type given to the SQLite table that stores a column of this type. Exact decimals and
// temporal values are stored as text so that no digit is lost to a double.
const char* StorageType(const SqlType& t);

} // namespace zandolin::tds
