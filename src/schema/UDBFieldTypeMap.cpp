/*
 * Converts column types between databases in two steps. A source map turns the native type's base
 * word into a neutral word, and a destination table turns that word into the destination's native
 * type, with the original length suffix appended. SetSourceDBType and SetDestDBType must run
 * before ConvertTypes; each picks its map by a lower-cased database key, and the destination also
 * gets a helper. When the source and destination texts are equal, type texts are only patched in
 * place. Otherwise the converted text passes through length rules for the destination, exact
 * decimal types for SQLite and, for SQL Server 8 or older, TEXT, NTEXT and IMAGE in place of the
 * MAX types.
 */
#include "schema/UDBFieldTypeMap.h"

#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBUtil.h"

#include <array>

namespace zandolin {

namespace {

// Native type = neutral word, per source database.
constexpr std::string_view MsSqlSourceMap =
    "bigint=bigint,binary=raw,bit=bit,char=char,date=date,datetime=datetime,decimal=decimal,float=float,"
    "image=blob,int=int,money=money,nchar=nchar,ntext=nclob,numeric=numeric,nvarchar=nvarchar,"
    "nvarchar(MAX)=nclob,real=real,smalldatetime=datetime,smallint=int,smallmoney=money,sql_variant=other,"
    "text=clob,timestamp=varchar,tinyint=int,uniqueidentifier=varchar,varbinary=blob,varbinary(MAX)=blob,"
    "varchar=varchar,varchar(MAX)=clob,xml=xml,datetime2=datetime,time=time,datetimeoffset=datetimeoffset";
// Both "integer" and "int" read as bigint here, while tinyint reads as int.
constexpr std::string_view SqliteSourceMap =
    "integer=bigint,int=bigint,tinyint=int,numeric=numeric,real=real,float=float,decimal=decimal,"
    "nvarchar=nvarchar,nchar=nchar,varchar=varchar,char=char,date=date,datetime=datetime,text=clob,"
    "ntext=nclob,clob=clob,blob=blob,boolean=bit,bit=bit";
constexpr std::string_view AccessSourceMap =
    "varchar=nvarchar,longchar=nclob,byte=int,integer=bigint,counter=bigint,real=real,double=double,"
    "numeric=numeric,currency=money,guid=varchar,datetime=datetime,date=date,time=time,timestamp=timestamp,"
    "bit=bit,longbinary=blob,binary=raw";
// LONG holds text and LONG RAW bytes, so they go to clob and blob respectively.
constexpr std::string_view OracleSourceMap =
    "binary_double=double,binary_float=float,long=clob,long raw=blob,blob=blob,clob=clob,nclob=nclob,"
    "char=char,nchar=nchar,varchar2=varchar,nvarchar2=nvarchar,date=datetime,timestamp=timestamp,"
    "number=decimal,raw=raw";
constexpr std::string_view MysqlSourceMap =
    "bigint=bigint,binary=raw,bit=bit,blob=blob,bool=bit,boolean=bit,char=nchar,date=date,datetime=datetime,"
    "decimal=decimal,double=double,enum=nvarchar,float=float,int=int,longblob=blob,longtext=nclob,"
    "mediumblob=blob,mediumint=int,mediumtext=nclob,numeric=numeric,real=real,set=int,smallint=int,"
    "text=nclob,time=time,timestamp=timestamp,tinyblob=blob,tinyint=int,tinytext=nclob,varbinary=raw,"
    "varchar=nvarchar,year=int";
constexpr std::string_view Db2SourceMap =
    "smallint=int,integer=int,bigint=bigint,decimal=decimal,real=real,double=double,character=char,"
    "varchar=varchar,graphic=nvarchar,vargraphic=nvarchar,date=date,time=time,timestamp=timestamp,"
    "blob=blob,clob=clob,dbclob=nclob,long varchar=nclob,long vargraphic=nclob";
constexpr std::string_view PostgresSourceMap =
    "smallint=int,integer=int,bigint=bigint,serial=int,bigserial=bigint,decimal=decimal,numeric=numeric,"
    "real=real,double=double,char=nchar,varchar=nvarchar,character varying=nvarchar,interval=varchar,"
    "date=date,time=time,timestamp=timestamp,timestamp without time zone=timestamp,"
    "timestamp with time zone=timestamp,boolean=bit,bit=raw,bit varying=raw,xml=xml,text=clob,bytea=blob,"
    "cidr=varchar,inet=varchar,macaddr=varchar";

struct TSourceMapEntry {
    std::string_view Key;
    std::string_view Pairs;
};

// The keys must match what DBKeyOf returns for a map to be found; "dbf" reuses SQLite's source
// map.
constexpr std::array<TSourceMapEntry, 8> SourceMapTable{{
    {"access", AccessSourceMap},
    {"mssql", MsSqlSourceMap},
    {"oracle", OracleSourceMap},
    {"mysql", MysqlSourceMap},
    {"db2", Db2SourceMap},
    {"postgres", PostgresSourceMap},
    {"sqlite", SqliteSourceMap},
    {"dbf", SqliteSourceMap},
}};

// Must equal the size of DBKeys() and the width of every row, since the constructor indexes Native
// by the position of each key.
constexpr size_t DBCount = 8;

// Neutral word and its native type in each database, columns in the order of DBKeys().
struct TDestMapRow {
    std::string_view Neutral;
    // Native[i] is the type in the database at position i of DBKeys().
    std::array<std::string_view, DBCount> Native;
};

// clang-format off
constexpr std::array<TDestMapRow, 24> DestMapTable{{
    //  neutral       access        mssql             oracle      mysql        db2          postgres     sqlite        dbf
    {"char",      {"varchar",    "char",           "char",     "char",      "character", "char",      "char",        "char"}},
    {"nchar",     {"varchar",    "nchar",          "nchar",    "char",      "character", "char",      "nchar",       "char"}},
    {"varchar",   {"varchar",    "varchar",        "varchar2", "varchar",   "varchar",   "varchar",   "varchar",     "varchar"}},
    {"nvarchar",  {"varchar",    "nvarchar",       "nvarchar2","nvarchar",  "vargraphic","varchar",   "nvarchar",    "varchar"}},
    {"blob",      {"longbinary", "varbinary(MAX)", "blob",     "longblob",  "blob",      "bytea",     "blob",        "blob"}},
    {"clob",      {"longchar",   "varchar(MAX)",   "clob",     "longtext",  "clob",      "text",      "clob",        "memo"}},
    {"nclob",     {"longchar",   "nvarchar(MAX)",  "nclob",    "longtext",  "dbclob",    "text",      "ntext",       "memo"}},
    {"raw",       {"binary",     "binary",         "raw",      "binary",    "blob",      "bytea",     "blob",        "blob"}},
    {"bigint",    {"integer",    "bigint",         "number",   "bigint",    "bigint",    "bigint",    "integer",     "integer"}},
    {"int",       {"integer",    "int",            "number",   "int",       "integer",   "bigint",    "integer",     "integer"}},
    {"bit",       {"bit",        "bit",            "number(1)","boolean",   "smallint",  "boolean",   "boolean",     "logical"}},
    {"xml",       {"longchar",   "xml",            "nclob",    "longtext",  "clob",      "xml",       "xml",         "memo"}},
    {"date",      {"date",       "datetime",       "date",     "date",      "date",      "date",      "date",        "date"}},
    {"time",      {"time",       "datetime",       "date",     "time",      "time",      "time",      "time",        "datetime"}},
    {"datetime",  {"datetime",   "datetime",       "date",     "datetime",  "timestamp", "timestamp", "datetime",    "datetime"}},
    {"timestamp", {"timestamp",  "datetime",       "timestamp","timestamp", "timestamp", "timestamp", "datetime",    "datetime"}},
    {"real",      {"real",       "real",           "number",   "real",      "real",      "real",      "real",        "double"}},
    {"double",    {"double",     "real",           "number",   "double",    "double",    "decimal",   "real",        "double"}},
    {"decimal",   {"numeric",    "decimal",        "number",   "decimal",   "decimal",   "decimal",   "numeric",     "numeric"}},
    {"float",     {"numeric",    "float",          "number",   "float",     "real",      "real",      "real",        "float"}},
    {"numeric",   {"numeric",    "numeric",        "number",   "numeric",   "decimal",   "numeric",   "numeric",     "numeric"}},
    {"money",     {"currency",   "money",          "number",   "decimal",   "decimal",   "decimal",   "numeric",     "currency"}},
    {"other",     {"varchar",    "varchar",        "varchar2", "varchar",   "varchar",   "varchar",   "varchar",     "varchar"}},
    {"datetimeoffset", {"datetime", "datetimeoffset", "timestamp with time zone", "datetime", "timestamp", "timestamp with time zone", "datetimeoffset", "datetime"}},
}};
// clang-format on

// Types that carry no length of their own and get the default one.
constexpr std::array<std::string_view, 6> LengthlessTextTypes{"varchar",   "varchar2", "nvarchar",
                                                              "nvarchar2", "char",     "nchar"};

// Type texts that SQL Server 2000 and older do not know, and what they use instead.
struct TOldSqlServerType {
    std::string_view Modern;
    std::string_view Old;
};
// Compared against the upper-cased whole type text, so "varchar(max)" matches but a longer text
// containing it does not.
constexpr std::array<TOldSqlServerType, 3> OldSqlServerTypes{{
    {"VARCHAR(MAX)", "TEXT"},
    {"NVARCHAR(MAX)", "NTEXT"},
    {"VARBINARY(MAX)", "IMAGE"},
}};

// Same-database fixes of whole type texts, by destination key.
struct TSameDatabaseFix {
    std::string_view Key;
    std::string_view From;
    std::string_view To;
};
// Each fix replaces a whole type text that equals From; the first match wins.
constexpr std::array<TSameDatabaseFix, 4> SameDatabaseFixes{{
    {"oracle", "number(,)", "number"},
    {"postgres", "numeric(,)", "numeric"},
    {"postgres", "character varying()", "character varying(255)"},
    {"postgres", "character", "character(255)"},
}};

// Returns the old type's text on a match, else the type unchanged.
std::string ToOldSqlServerType(std::string type) {
    for (const TOldSqlServerType& old : OldSqlServerTypes)
        if (UpperCase(type) == old.Modern)
            return std::string(old.Old);
    return type;
}

// SQLite keeps only 15 significant digits of a number that it reads from a text into a column of
// numeric affinity. A decimal type whose values may need more is declared with the word "blob", which
// gives the column no affinity: the exact text that the writer binds for such a value then stays as
// it is, and every value that fits 15 digits is still stored as a number.
constexpr int SqliteExactDigits = 15;
// Every whole number of up to 18 digits fits a signed 64-bit integer.
constexpr int Int64Digits = 18;

struct TExactNumberType {
    std::string_view Base;
    int Precision;
    int Scale;
};
// Money types carry a fixed precision and scale whatever their suffix says.
constexpr std::array<TExactNumberType, 2> MoneyTypes{{{"money", 19, 4}, {"smallmoney", 10, 4}}};

// "decimal blob(p,s)" for a decimal, numeric or money type of more digits than SQLite keeps in a
// number; empty for every other type. Whole numbers of up to 18 digits fit SQLite's integers.
std::string ExactDecimalType(std::string_view base, std::string_view suffix) {
    // Decimal and numeric types take their precision and scale from the suffix. For example,
    // decimal(20,2) gives "decimal blob(20,2)", decimal(18,0) gives empty as a whole number, and
    // decimal(10,2) gives empty within 15 digits. Money gives "decimal blob(19,4)", while
    // smallmoney, at 10 digits, gives empty.
    int precision = 0, scale = 0;
    if (base == "decimal" || base == "numeric") {
        precision = StrToIntDef(TextBetween(suffix, "(", ","), 0);
        scale = StrToIntDef(TextBetween(suffix, ",", ")"), 0);
    }
    for (const TExactNumberType& money : MoneyTypes)
        if (base == money.Base) {
            precision = money.Precision;
            scale = money.Scale;
        }
    if (precision <= SqliteExactDigits || (scale == 0 && precision <= Int64Digits))
        return {};
    return fmt::format("decimal blob({},{})", precision, scale);
}

// Used when no server version text is known; being above 8, it keeps the MAX types.
constexpr int DefaultSqlServerVersion = 12;
constexpr int LastSqlServerWithoutMaxTypes = 8;

std::string DBKeyOf(std::string_view text) {
    // The key is the lower-cased name GetDBTypeName gives for the text.
    return LowerCase(GetDBTypeName(text));
}

TStringList PairsToList(std::string_view pairs) {
    TStringList list;
    // Pairs are split on commas, so no map entry can hold a comma, as a precision like (18,0)
    // would.
    for (const std::string& pair : SplitText(pairs, ','))
        list.Add(pair);
    return list;
}

// The text of `type` after the first occurrence of `base` (ignoring case); empty when absent.
std::string SuffixAfter(std::string_view type, std::string_view base) {
    // The suffix is cut from the original text: "VARCHAR(50)" with base "varchar" gives "(50)".
    const size_t at = FindText(type, base);
    return at == std::string_view::npos ? std::string() : std::string(type.substr(at + base.size()));
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The varchar length rules of the destination for a length n ("MAX" counts as 0).
std::string ApplyVarcharLengthRule(std::string_view destKey, const std::string& type, int64_t n) {
    // For example, nvarchar(8000) to mssql becomes nvarchar(MAX), and nvarchar2(3000) to oracle
    // becomes nclob. A MAX length counts as 0 and never crosses a limit, so it is kept.
    if (destKey == "mssql" && n > 4000)
        return TextBefore(type, "(") + "(MAX)";
    if (destKey == "db2" && n > 4000)
        return "clob";
    if (destKey == "oracle" && n > 2000)
        return Contains(type, "nvarchar2") ? "nclob" : "clob";
    if (destKey == "mysql" && n > 21845)
        return "text";
    if (destKey == "access" && n >= 256)
        return "longchar";
    return type;
}

} // namespace

const std::vector<std::string_view>& TDBFieldTypeMap::DBKeys() {
    static const std::vector<std::string_view> keys{"access", "mssql",    "oracle", "mysql",
                                                    "db2",    "postgres", "sqlite", "dbf"};
    return keys;
}

TDBFieldTypeMap::TDBFieldTypeMap() {
    // One name=value list per source key, and for each destination key one "neutral=native" list
    // built from its column of DestMapTable.
    for (const TSourceMapEntry& entry : SourceMapTable)
        SourceMaps.emplace(std::string(entry.Key), PairsToList(entry.Pairs));
    const auto& keys = DBKeys();
    for (size_t column = 0; column < keys.size(); ++column) {
        TStringList& map = DestMaps[std::string(keys[column])];
        for (const TDestMapRow& row : DestMapTable)
            map.Add(std::string(row.Neutral) + "=" + std::string(row.Native[column]));
    }
}

TDBFieldTypeMap::~TDBFieldTypeMap() = default;

void TDBFieldTypeMap::SetSourceDBType(std::string_view text) {
    SourceDBText = text;
    SourceKey = DBKeyOf(text);
    // An unknown key leaves the previously set map in place.
    if (auto found = SourceMaps.find(SourceKey); found != SourceMaps.end())
        SourceMap = &found->second;
}

void TDBFieldTypeMap::SetDestDBType(std::string_view text) {
    DestDBText = text;
    DestKey = DBKeyOf(text);
    if (auto found = DestMaps.find(DestKey); found != DestMaps.end())
        DestMap = &found->second;
    // A new destination helper is made on every call.
    DestHelper = TDBObjectFactory::CreateDBHelper(text);
}

std::unique_ptr<TStringList> TDBFieldTypeMap::ConvertTypes(const TStringList& columns) {
    auto result = std::make_unique<TStringList>();
    // The texts are compared as given, not their keys, so two spellings of one database still go
    // through full conversion.
    const bool sameDatabase = SourceDBText == DestDBText;
    for (int i = 0; i < columns.Count(); ++i) {
        std::string type = columns.ValueFromIndex(i);
        if (sameDatabase)
            AdjustSameDatabaseType(type);
        else
            type = ConvertType(type);
        result->Add(columns.Names(i) + "=" + type);
    }
    // The destination helper adjusts types only after a cross-database conversion.
    if (!sameDatabase && DestHelper)
        DestHelper->AdjustFieldTypes(*result);
    return result;
}

std::string TDBFieldTypeMap::ConvertType(std::string_view sourceType) {
    // Without both maps, every type converts to an empty text.
    if (SourceMap == nullptr || DestMap == nullptr)
        return {};
    std::string base = LowerCase(Trim(sourceType));
    // "varchar(50)" gives base "varchar"; a "(max)" type stays whole as its base, which leaves its
    // suffix empty.
    if (Contains(base, "(") && !Contains(base, "(max)"))
        base = TextBefore(base, "(");
    std::string suffix = SuffixAfter(sourceType, base);
    const std::string neutral = NeutralWord(sourceType, base, suffix);
    // A neutral word the destination lacks also falls back to its "other" type.
    std::string result = neutral.empty() ? std::string() : DestMap->Values(neutral);
    if (result.empty())
        result = DestMap->Values("other");
    // "(,)" is an empty precision and is dropped; "(0)" becomes a length of 255.
    if (suffix == "(,)")
        suffix.clear();
    else if (suffix == "(0)")
        suffix = "(255)";
    // For example, mssql nvarchar(5000) to oracle gives nvarchar2 plus (5000). The length rule
    // then turns that into nclob, because 5000 is above 2000.
    result = ApplySizeRules(Trim(result + suffix));
    // Only for a source other than SQLite, using the normalized suffix, so mssql money becomes
    // "decimal blob(19,4)".
    if (DestKey == "sqlite" && SourceKey != "sqlite")
        if (std::string exact = ExactDecimalType(base, suffix); !exact.empty())
            result = std::move(exact);
    TLog::GetLogger().Info(fmt::format("TDBFieldTypeMap.ConvertType: {} {} => {} {}", SourceDBText,
                                       sourceType, DestDBText, result));
    // The log shows the type before the old SQL Server rewrite.
    return AdjustForOldSqlServer(std::move(result));
}

// The neutral word of a source type; may clear the length suffix when the word implies its own size.
// An empty word makes the caller fall back to the destination's "other" type.
std::string TDBFieldTypeMap::NeutralWord(std::string_view sourceType, std::string_view base,
                                         std::string& suffix) const {
    // An unknown base maps straight to "other" and keeps its suffix: "foo(10)" to mssql gives
    // "varchar(10)".
    if (SourceMap->IndexOfName(base) < 0)
        return "other";
    const std::string word = SourceMap->Values(base);
    // This compares the whole source text exactly, case included.
    if (SourceKey == "postgres" && sourceType == "numeric(,)") {
        suffix.clear();
        return "numeric";
    }
    // The comparison ignores case, so DECIMAL(18,0) also becomes bigint.
    if (SourceKey == "mssql" && SameText(sourceType, "decimal(18,0)")) {
        suffix.clear();
        return "bigint";
    }
    // ContainsText also catches nvarchar. A length of 256 or more becomes clob; a shorter or
    // missing length gives an empty word, so ConvertType uses "other" with the suffix kept:
    // varchar(100) to mssql gives varchar(100).
    if (SourceKey == "sqlite" && ContainsText(sourceType, "varchar")) {
        if (StrToIntDef(TextBetween(suffix, "(", ")"), 0) >= 256) {
            suffix.clear();
            return "clob";
        }
        return {};
    }
    if (SourceKey == "oracle") {
        // A number with scale 0 or an empty precision becomes bigint, without its suffix.
        if (base == "number" && (Contains(suffix, ",0") || suffix == "(,)")) {
            suffix.clear();
            return "bigint";
        }
        // The fractional precision suffix of a timestamp is dropped.
        if (base == "timestamp")
            suffix.clear();
    }
    return word;
}

std::string TDBFieldTypeMap::ApplySizeRules(std::string type) const {
    // Only a bare type text gets the default length: "varchar" becomes "varchar(255)".
    for (std::string_view lengthless : LengthlessTextTypes)
        if (type == lengthless)
            return type + "(255)";
    if (Contains(type, "varchar") && Contains(type, "(") && Contains(type, ")")) {
        const std::string length = TextBetween(type, "(", ")");
        const bool isMax = SameText(length, "MAX");
        const std::optional<int64_t> n = TryStrToInt64(length);
        // A length that is neither a number nor MAX, such as "varchar(abc)", becomes 255.
        if (!isMax && !n)
            return TextBefore(type, "(") + "(255)";
        type = ApplyVarcharLengthRule(DestKey, type, isMax ? 0 : *n);
    }
    // Access numeric and Postgres bytea lose any suffix they carry.
    if (DestKey == "access" && Contains(type, "numeric"))
        return "numeric";
    if (DestKey == "postgres" && Contains(type, "bytea"))
        return "bytea";
    return type;
}

std::string TDBFieldTypeMap::AdjustForOldSqlServer(std::string type) const {
    if (DestKey != "mssql")
        return type;
    // May throw EConvertError from a version text it cannot read.
    const int version = GetDestServerMajorVersion();
    if (version > LastSqlServerWithoutMaxTypes)
        return type;
    type = ToOldSqlServerType(std::move(type));
    TLog::GetLogger().Info(fmt::format("For SQL Server version : {} => {}", version, type));
    return type;
}

void TDBFieldTypeMap::AdjustSameDatabaseType(std::string& type) const {
    // Replaces "enum" wherever it occurs in the type text.
    if (DestKey == "mysql")
        type = ReplaceAll(type, "enum", "varchar");
    if (DestKey == "mssql" && GetDestServerMajorVersion() <= LastSqlServerWithoutMaxTypes)
        type = ToOldSqlServerType(std::move(type));
    for (const TSameDatabaseFix& fix : SameDatabaseFixes)
        if (DestKey == fix.Key && type == fix.From) {
            type = fix.To;
            break;
        }
}

int TDBFieldTypeMap::GetDestServerMajorVersion() const {
    if (!DestServerVersion)
        return DefaultSqlServerVersion;
    // The text between "Microsoft SQL Server" and the next dot, so a version text of "Microsoft
    // SQL Server 8.00.194" yields 8 and the old types.
    const std::string number = Trim(TextBetween(*DestServerVersion, "Microsoft SQL Server", "."));
    if (const std::optional<int32_t> version = TryStrToInt(number))
        return *version;
    // The exception leaves ConvertType and ConvertTypes without a result.
    throw EConvertError("'" + number + "' is not a valid integer value");
}

} // namespace zandolin
