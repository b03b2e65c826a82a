/*
 * Implements T-SQL built-in functions as SQLite scalar functions, plus one aggregate for AVG, all
 * installed by `RegisterFunctions`. Each scalar gets the `FunctionHost` as user data, and
 * `Host(ctx)` gives it the current database, server and login details. Dates travel as text:
 * `ParseTimestamp` reads them and `FormatTimestamp` writes them. Catalog functions look up tables
 * by id or name under the database's shared lock. `ResolveObject` turns names like
 * "db.schema.table" into a table for OBJECT_ID and for callers elsewhere.
 */
#include "Functions.h"

#include "Lexer.h"
#include "Values.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <random>
#include <sqlite3.h>

namespace zandolin::tds {

namespace {

FunctionHost& Host(sqlite3_context* ctx) {
    // Valid only for functions registered with `&host` as user data. `zt_avg` is registered
    // without it.
    return *static_cast<FunctionHost*>(sqlite3_user_data(ctx));
}

std::string Text(sqlite3_value* v) {
    // A SQL NULL gives a null pointer and so an empty string. The text is fetched before the byte
    // count, so the length refers to the UTF-8 form.
    auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string(p, size_t(sqlite3_value_bytes(v))) : std::string();
}

bool IsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `s` often dies when the function
    // returns.
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

Timestamp Now(bool utc) {
    auto now = std::chrono::system_clock::now();
    // Nanoseconds divided by 100 give the sub-second fraction that `tm` lacks.
    auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    utc ? gmtime_r(&seconds, &tm) : localtime_r(&seconds, &tm);
    Timestamp t;
    t.Year = tm.tm_year + 1900;
    t.Month = tm.tm_mon + 1;
    t.Day = tm.tm_mday;
    t.Ticks =
        (int64_t(tm.tm_hour) * 3600 + tm.tm_min * 60 + tm.tm_sec) * TicksPerSecond + ticks % TicksPerSecond;
    // tm_gmtoff is seconds east of UTC, so +3600 becomes 60 minutes. UTC always gets 0.
    t.OffsetMinutes = utc ? 0 : int(tm.tm_gmtoff / 60);
    return t;
}

void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    // These five differ only in the clock, local or UTC, and in the arguments to
    // `FormatTimestamp`.
    ResultText(ctx, FormatTimestamp(Now(false), 3, true, true, false));
}
void GetUtcDate(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, FormatTimestamp(Now(true), 3, true, true, false));
}
void SysDateTime(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, FormatTimestamp(Now(false), 7, true, true, false));
}
void SysUtcDateTime(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, FormatTimestamp(Now(true), 7, true, true, false));
}
void SysDateTimeOffset(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, FormatTimestamp(Now(false), 7, true, true, true));
}

void NewId(sqlite3_context* ctx, int, sqlite3_value**) {
    // One generator per thread, seeded once, so sessions on different threads share no state and
    // need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    uint8_t b[16];
    for (auto& x : b)
        x = uint8_t(random());
    // Forces the high nibble of byte 7 to 4 and the top two bits of byte 8 to 10: the version and
    // variant bits of a random UUID.
    b[7] = uint8_t((b[7] & 0x0F) | 0x40);
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);
    ResultText(ctx, FormatGuid(b));
}

// A rowversion as the 8 big-endian bytes SQL Server gives, so that blobs compare as the counter does.
void ResultRowVersion(sqlite3_context* ctx, uint64_t value) {
    uint8_t b[8];
    // The most significant byte comes first, e.g. 258 gives 00 00 00 00 00 00 01 02.
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(value >> (8 * (7 - i)));
    sqlite3_result_blob(ctx, b, sizeof b, SQLITE_TRANSIENT);
}

void NextRowVersion(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultRowVersion(ctx, Host(ctx).NextRowVersion());
}

void MinActiveRowVersion(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultRowVersion(ctx, Host(ctx).CurrentDatabase().MinActiveRowVersion());
}

// Characters, not bytes, of UTF-8 text.
size_t CharCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

size_t ByteOfChar(const std::string& s, size_t chars) {
    size_t i = 0;
    for (size_t n = 0; i < s.size(); ++i) {
        // Returns the byte where character number `chars` (0-based) starts. For "aéb" and 2 that
        // is 3. A count past the end gives `s.size()`.
        if ((uint8_t(s[i]) & 0xC0) != 0x80) {
            if (n == chars)
                return i;
            ++n;
        }
    }
    return s.size();
}

void Len(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (IsNull(v[0]))
        return sqlite3_result_null(ctx);
    std::string s = Text(v[0]);
    // Only trailing blanks are dropped: "ab  " gives 2, but "  ab" gives 4.
    while (!s.empty() && s.back() == ' ')
        s.pop_back(); // LEN ignores trailing blanks
    sqlite3_result_int64(ctx, int64_t(CharCount(s)));
}

void DataLength(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (IsNull(v[0]))
        return sqlite3_result_null(ctx);
    // For text this is the UTF-8 byte count and for a blob its size. A number is measured in its
    // text form.
    sqlite3_result_int64(ctx, sqlite3_value_bytes(v[0]));
}

void Left(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (IsNull(v[0]) || IsNull(v[1]))
        return sqlite3_result_null(ctx);
    std::string s = Text(v[0]);
    // A negative count gives an empty string, and one past the end gives the whole string.
    int64_t n = std::max<int64_t>(0, sqlite3_value_int64(v[1]));
    ResultText(ctx, s.substr(0, ByteOfChar(s, size_t(n))));
}

void Right(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (IsNull(v[0]) || IsNull(v[1]))
        return sqlite3_result_null(ctx);
    std::string s = Text(v[0]);
    int64_t n = std::max<int64_t>(0, sqlite3_value_int64(v[1]));
    size_t count = CharCount(s);
    // For "hello" and 2, skip = 3 and the result is "lo". A count of at least the length returns
    // everything.
    size_t skip = n >= int64_t(count) ? 0 : count - size_t(n);
    ResultText(ctx, s.substr(ByteOfChar(s, skip)));
}

void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    if (IsNull(v[0]) || IsNull(v[1]))
        return sqlite3_result_null(ctx);
    // Both sides are lowercased in ASCII, so the search ignores case. The start position is
    // 1-based and clamped to at least 1.
    std::string needle = LowerAscii(Text(v[0])), hay = LowerAscii(Text(v[1]));
    size_t start = argc > 2 ? size_t(std::max<int64_t>(1, sqlite3_value_int64(v[2])) - 1) : 0;
    size_t at = hay.find(needle, ByteOfChar(hay, start));
    // The byte offset is turned back into a 1-based character position: CHARINDEX('b', 'abc')
    // gives 2. Not found gives 0.
    sqlite3_result_int64(ctx, at == std::string::npos ? 0 : int64_t(CharCount(hay.substr(0, at))) + 1);
}

void Concat(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    std::string out;
    for (int i = 0; i < argc; ++i)
        out += Text(v[i]);
    ResultText(ctx, out);
}

// CAST(... AS <character type>): numbers and text become text, blobs keep their bytes.
void AsText(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_BLOB || IsNull(v[0]))
        return sqlite3_result_value(ctx, v[0]);
    ResultText(ctx, Text(v[0]));
}

void Space(sqlite3_context* ctx, int, sqlite3_value** v) {
    // A negative count gives an empty string.
    ResultText(ctx, std::string(size_t(std::max<int64_t>(0, sqlite3_value_int64(v[0]))), ' '));
}

void Replicate(sqlite3_context* ctx, int, sqlite3_value** v) {
    std::string s = Text(v[0]), out;
    // A count of zero or less gives an empty string.
    for (int64_t i = 0; i < sqlite3_value_int64(v[1]); ++i)
        out += s;
    ResultText(ctx, out);
}

void Reverse(sqlite3_context* ctx, int, sqlite3_value** v) {
    std::string s = Text(v[0]);
    // Reverses bytes, not characters.
    ResultText(ctx, std::string(s.rbegin(), s.rend()));
}

void Ceiling(sqlite3_context* ctx, int, sqlite3_value** v) {
    // These math functions always return a double, even for integer input.
    sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(v[0])));
}
void Floor(sqlite3_context* ctx, int, sqlite3_value** v) {
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(v[0])));
}
void Square(sqlite3_context* ctx, int, sqlite3_value** v) {
    double d = sqlite3_value_double(v[0]);
    sqlite3_result_double(ctx, d * d);
}
void Power(sqlite3_context* ctx, int, sqlite3_value** v) {
    sqlite3_result_double(ctx, std::pow(sqlite3_value_double(v[0]), sqlite3_value_double(v[1])));
}
void Sqrt(sqlite3_context* ctx, int, sqlite3_value** v) {
    sqlite3_result_double(ctx, std::sqrt(sqlite3_value_double(v[0])));
}
// CAST to decimal(p, s): the value rounded to the scale, half away from zero, exactly (never through a
// double); a text that is no number is left for the column's conversion to refuse.
void DecimalCast(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (IsNull(v[0]))
        return sqlite3_result_null(ctx);
    const std::string text = Text(v[0]);
    const int scale = int(sqlite3_value_int64(v[1]));
    const auto scaled = ParseScaled(text, scale);
    // `ParseScaled` gives no value for text that is not a number, and that text is returned as it
    // came.
    ResultText(ctx, scaled ? FormatScaled(*scaled, scale) : text);
}

void Str(sqlite3_context* ctx, int, sqlite3_value** v) {
    // Right-aligned in 10 characters with no decimals: 3.6 becomes "         4".
    ResultText(ctx, fmt::format("{:>10.0f}", sqlite3_value_double(v[0])));
}

std::optional<Timestamp> DateArg(sqlite3_value* v) {
    if (IsNull(v))
        return std::nullopt;
    // NULL or text that `ParseTimestamp` cannot read makes the calling function return NULL.
    return ParseTimestamp(Text(v));
}

void DatePartOf(sqlite3_context* ctx, const std::string& part, sqlite3_value* v) {
    auto t = DateArg(v);
    if (!t)
        return sqlite3_result_null(ctx);
    // Ticks hold the time of day, so 13:05:07 is 47107 seconds: hour 13, minute 785 % 60 = 5,
    // second 7. An unknown part gives 0.
    int64_t seconds = t->Ticks / TicksPerSecond;
    int64_t value = part == "year" || part == "yy" || part == "yyyy"  ? t->Year
                    : part == "month" || part == "mm" || part == "m"  ? t->Month
                    : part == "day" || part == "dd" || part == "d"    ? t->Day
                    : part == "hour" || part == "hh"                  ? seconds / 3600
                    : part == "minute" || part == "mi" || part == "n" ? seconds / 60 % 60
                    : part == "second" || part == "ss" || part == "s" ? seconds % 60
                                                                      : 0;
    sqlite3_result_int64(ctx, value);
}

void Year(sqlite3_context* ctx, int, sqlite3_value** v) {
    DatePartOf(ctx, "year", v[0]);
}
void Month(sqlite3_context* ctx, int, sqlite3_value** v) {
    DatePartOf(ctx, "month", v[0]);
}
void Day(sqlite3_context* ctx, int, sqlite3_value** v) {
    DatePartOf(ctx, "day", v[0]);
}
void DatePart(sqlite3_context* ctx, int, sqlite3_value** v) {
    // The part name is lowercased, so 'HOUR' and 'hour' both match.
    DatePartOf(ctx, LowerAscii(Text(v[0])), v[1]);
}

int64_t UnitTicks(const std::string& part) {
    if (part == "second" || part == "ss" || part == "s")
        return TicksPerSecond;
    if (part == "minute" || part == "mi" || part == "n")
        return 60 * TicksPerSecond;
    if (part == "hour" || part == "hh")
        return 3600 * TicksPerSecond;
    if (part == "millisecond" || part == "ms")
        return 10000;
    // Day, and any unknown part, fall back to one day of ticks.
    return TicksPerDay;
}

void DateAdd(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = DateArg(v[2]);
    if (!t || IsNull(v[1]))
        return sqlite3_result_null(ctx);
    std::string part = LowerAscii(Text(v[0]));
    int64_t n = sqlite3_value_int64(v[1]);
    int64_t days = DaysFromCivil(t->Year, t->Month, t->Day);
    if (part == "year" || part == "yy" || part == "yyyy" || part == "month" || part == "mm" || part == "m") {
        // Months are counted as a single number: 2024-01 plus one month is 24289, giving year 2024
        // and month 2. Year parts add 12 per year.
        int64_t months = t->Year * 12 + t->Month - 1 + (part.front() == 'y' ? n * 12 : n);
        t->Year = int(months / 12);
        t->Month = int(months % 12) + 1;
        // The day stays, but not past the end of a shorter month (Jan 31 + 1 month is Feb 29).
        int64_t first = DaysFromCivil(t->Year, t->Month, 1);
        int64_t next = DaysFromCivil(int(t->Month == 12 ? t->Year + 1 : t->Year), t->Month % 12 + 1, 1);
        // For 2024-01-31 plus one month, February has next - first = 29 days, so the day becomes
        // min(31, 29), giving Feb 29.
        days = first + std::min<int64_t>(t->Day, next - first) - 1;
    } else {
        // Adding in ticks lets the time carry into the date: 23:00 plus 2 hours moves to 01:00 on
        // the next day.
        int64_t total = days * TicksPerDay + t->Ticks + n * UnitTicks(part);
        days = total / TicksPerDay;
        t->Ticks = total - days * TicksPerDay;
    }
    CivilFromDays(days, t->Year, t->Month, t->Day);
    // A timestamp that came with an offset is written back with it.
    ResultText(ctx, FormatTimestamp(*t, 7, true, true, t->HasOffset));
}

void DateDiff(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto a = DateArg(v[1]), b = DateArg(v[2]);
    if (!a || !b)
        return sqlite3_result_null(ctx);
    std::string part = LowerAscii(Text(v[0]));
    if (part == "year" || part == "yy" || part == "yyyy")
        return sqlite3_result_int64(ctx, b->Year - a->Year);
    if (part == "month" || part == "mm" || part == "m")
        return sqlite3_result_int64(ctx, (b->Year - a->Year) * 12 + b->Month - a->Month);
    int64_t unit = UnitTicks(part);
    auto at = [&](const Timestamp& t) {
        // Both moments are divided into whole units before subtracting, so 10:59 to 11:01 is one
        // hour.
        return (DaysFromCivil(t.Year, t.Month, t.Day) * TicksPerDay + t.Ticks) / unit;
    };
    sqlite3_result_int64(ctx, at(*b) - at(*a));
}

// ---- catalog functions ----

void ObjectId(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (IsNull(v[0]))
        return sqlite3_result_null(ctx);
    // The two-argument form is registered too, but its second argument is not read.
    auto table = ResolveObject(Host(ctx).CurrentDatabase(), Text(v[0]));
    if (!table)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, table->ObjectId);
}

std::shared_ptr<TableDef> TableById(sqlite3_context* ctx, sqlite3_value* v) {
    if (IsNull(v))
        return nullptr;
    Database& db = Host(ctx).CurrentDatabase();
    // The lock is held only for the lookup. The returned shared_ptr keeps the table alive after it
    // is released.
    std::shared_lock lock(db.Mutex);
    return db.FindTableById(int(sqlite3_value_int64(v)));
}

void ObjectName(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = TableById(ctx, v[0]);
    t ? ResultText(ctx, t->Name) : sqlite3_result_null(ctx);
}

// The text a view was created with, as SQL Server keeps it; NULL for a table.
void ChangeVersion(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, int64_t(Host(ctx).ChangeVersion()));
}

// NULL while Change Tracking is off for the database, as on SQL Server.
void ChangeTrackingCurrentVersion(sqlite3_context* ctx, int, sqlite3_value**) {
    Database& db = Host(ctx).CurrentDatabase();
    // `ChangeTracking` is read without taking the database lock.
    db.ChangeTracking ? sqlite3_result_int64(ctx, int64_t(db.CurrentChangeVersion()))
                      : sqlite3_result_null(ctx);
}

// NULL for an object that is not a table whose changes are tracked.
void ChangeTrackingMinValidVersion(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = TableById(ctx, v[0]);
    std::optional<uint64_t> minValid;
    if (t) {
        // The field is copied under the shared lock, and the result is set after the lock is
        // released.
        std::shared_lock lock(Host(ctx).CurrentDatabase().Mutex);
        minValid = t->ChangeTrackingMinValid;
    }
    minValid ? sqlite3_result_int64(ctx, int64_t(*minValid)) : sqlite3_result_null(ctx);
}

void ObjectDefinition(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = TableById(ctx, v[0]);
    t && t->IsView ? ResultText(ctx, t->ViewDefinition) : sqlite3_result_null(ctx);
}

void ColumnName(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = TableById(ctx, v[0]);
    int id = int(sqlite3_value_int64(v[1]));
    // Column ids are 1-based positions in `Columns`, so 1 is the first column. Out-of-range ids
    // give NULL.
    if (!t || id < 1 || id > int(t->Columns.size()))
        return sqlite3_result_null(ctx);
    ResultText(ctx, t->Columns[size_t(id - 1)].Name);
}

void ObjectSchemaName(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = TableById(ctx, v[0]);
    Database& db = Host(ctx).CurrentDatabase();
    // Taken separately from the lock inside `TableById`, which has already been released by this
    // point.
    std::shared_lock lock(db.Mutex);
    const SchemaDef* s = t ? db.FindSchema(t->SchemaId) : nullptr;
    s ? ResultText(ctx, s->Name) : sqlite3_result_null(ctx);
}

void ColumnProperty(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = TableById(ctx, v[0]);
    const ColumnDef* c = t ? t->FindColumn(Text(v[1])) : nullptr;
    if (!c)
        return sqlite3_result_null(ctx);
    std::string property = LowerAscii(Text(v[2]));
    CatalogAttributes a = CatalogAttributesOf(c->Type);
    if (property == "isidentity")
        return sqlite3_result_int(ctx, c->Identity);
    if (property == "allowsnull")
        return sqlite3_result_int(ctx, c->Nullable);
    if (property == "columnid")
        return sqlite3_result_int(ctx, t->ColumnId(c->Name));
    if (property == "precision")
        return sqlite3_result_int(ctx, IsCharacterType(c->Type.Id) ? c->Type.Length : a.Precision);
    if (property == "scale")
        return sqlite3_result_int(ctx, a.Scale);
    if (property == "charmaxlen") {
        auto n = CharacterMaximumLength(c->Type);
        return n ? sqlite3_result_int(ctx, *n) : sqlite3_result_null(ctx);
    }
    if (property == "iscomputed")
        return sqlite3_result_int(ctx, c->Computed.has_value());
    if (property == "isrowguidcol")
        return sqlite3_result_int(ctx, 0);
    // An unrecognised property name gives NULL.
    sqlite3_result_null(ctx);
}

void ObjectProperty(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto t = TableById(ctx, v[0]);
    if (!t)
        return sqlite3_result_null(ctx);
    std::string property = LowerAscii(Text(v[1]));
    if (property == "isusertable" || property == "istable")
        return sqlite3_result_int(ctx, !t->IsView);
    if (property == "isview")
        return sqlite3_result_int(ctx, t->IsView);
    if (property == "ismsshipped")
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_null(ctx);
}

void DbName(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    // With no argument, or a NULL one, the result is the current database. Otherwise the argument
    // is an id.
    if (argc == 0 || IsNull(v[0]))
        return ResultText(ctx, Host(ctx).CurrentDatabase().Name);
    Database* db = Host(ctx).Server().FindDatabase(int(sqlite3_value_int64(v[0])));
    db ? ResultText(ctx, db->Name) : sqlite3_result_null(ctx);
}

void DbId(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    if (argc == 0 || IsNull(v[0]))
        return sqlite3_result_int(ctx, Host(ctx).CurrentDatabase().Id);
    // The one-argument form looks the database up by name.
    Database* db = Host(ctx).Server().FindDatabase(Text(v[0]));
    db ? sqlite3_result_int(ctx, db->Id) : sqlite3_result_null(ctx);
}

void SchemaName(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    if (argc == 0 || IsNull(v[0]))
        return ResultText(ctx, "dbo");
    Database& db = Host(ctx).CurrentDatabase();
    std::shared_lock lock(db.Mutex);
    auto* s = db.FindSchema(int(sqlite3_value_int64(v[0])));
    s ? ResultText(ctx, s->Name) : sqlite3_result_null(ctx);
}

void SchemaId(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    Database& db = Host(ctx).CurrentDatabase();
    std::shared_lock lock(db.Mutex);
    // With no argument, the "dbo" schema is looked up.
    auto* s = db.FindSchema(argc == 0 ? std::string("dbo") : Text(v[0]));
    s ? sqlite3_result_int(ctx, s->SchemaId) : sqlite3_result_null(ctx);
}

void UserName(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, "dbo");
}
void LoginName(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, Host(ctx).LoginName());
}
void HostName(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, Host(ctx).HostName());
}
void AppName(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, Host(ctx).AppName());
}

void ServerProperty(sqlite3_context* ctx, int, sqlite3_value** v) {
    std::string p = LowerAscii(Text(v[0]));
    // Fixed answers, apart from the server and machine name, which come from the server model.
    if (p == "productversion")
        return ResultText(ctx, "15.0.2000.5");
    if (p == "productlevel")
        return ResultText(ctx, "RTM");
    if (p == "edition")
        return ResultText(ctx, "Developer Edition (64-bit)");
    if (p == "servername" || p == "machinename")
        return ResultText(ctx, Host(ctx).Server().ServerName);
    if (p == "collation")
        return ResultText(ctx, "SQL_Latin1_General_CP1_CI_AS");
    if (p == "engineedition")
        return sqlite3_result_int(ctx, 3);
    sqlite3_result_null(ctx);
}

void TypeNameOf(sqlite3_context* ctx, int, sqlite3_value** v) {
    int id = int(sqlite3_value_int64(v[0]));
    // Builds each system type and compares its catalog id. The first name whose id matches wins.
    for (const char* n : SystemTypeNames)
        if (CatalogAttributesOf(*MakeSqlType(n, {})).SystemTypeId == id)
            return ResultText(ctx, n);
    sqlite3_result_null(ctx);
}

struct Registration {
    const char* Name;
    // -1 means any number of arguments, as `sqlite3_create_function_v2` takes it.
    int Args;
    void (*Function)(sqlite3_context*, int, sqlite3_value**);
    bool Deterministic;
};

// The same name may appear with different argument counts as separate overloads. Only functions
// whose result depends solely on their arguments are marked deterministic; clock, random and
// catalog functions are not, so SQLite must call them each time.
constexpr Registration Registrations[] = {
    {"getdate", 0, GetDate, false},
    {"getutcdate", 0, GetUtcDate, false},
    {"sysdatetime", 0, SysDateTime, false},
    {"sysutcdatetime", 0, SysUtcDateTime, false},
    {"sysdatetimeoffset", 0, SysDateTimeOffset, false},
    {"newid", 0, NewId, false},
    {"zt_next_rowversion", 0, NextRowVersion, false},
    {"min_active_rowversion", 0, MinActiveRowVersion, false},
    {"zt_change_version", 0, ChangeVersion, false},
    {"change_tracking_current_version", 0, ChangeTrackingCurrentVersion, false},
    {"change_tracking_min_valid_version", 1, ChangeTrackingMinValidVersion, false},
    {"zt_len", 1, Len, true},
    {"zt_datalength", 1, DataLength, true},
    {"zt_left", 2, Left, true},
    {"zt_right", 2, Right, true},
    {"zt_charindex", 2, CharIndex, true},
    {"zt_charindex", 3, CharIndex, true},
    {"zt_concat", -1, Concat, true},
    {"zt_text", 1, AsText, true},
    {"zt_space", 1, Space, true},
    {"zt_replicate", 2, Replicate, true},
    {"zt_reverse", 1, Reverse, true},
    {"zt_ceiling", 1, Ceiling, true},
    {"zt_floor", 1, Floor, true},
    {"zt_square", 1, Square, true},
    {"zt_power", 2, Power, true},
    {"zt_sqrt", 1, Sqrt, true},
    {"zt_str", 1, Str, true},
    {"zt_decimal", 2, DecimalCast, true},
    {"zt_year", 1, Year, true},
    {"zt_month", 1, Month, true},
    {"zt_day", 1, Day, true},
    {"zt_datepart", 2, DatePart, true},
    {"zt_dateadd", 3, DateAdd, true},
    {"zt_datediff", 3, DateDiff, true},
    {"object_id", 1, ObjectId, false},
    {"object_id", 2, ObjectId, false},
    {"object_name", 1, ObjectName, false},
    {"object_definition", 1, ObjectDefinition, false},
    {"columnproperty", 3, ColumnProperty, false},
    {"col_name", 2, ColumnName, false},
    {"object_schema_name", 1, ObjectSchemaName, false},
    {"objectproperty", 2, ObjectProperty, false},
    {"db_name", 0, DbName, false},
    {"db_name", 1, DbName, false},
    {"db_id", 0, DbId, false},
    {"db_id", 1, DbId, false},
    {"schema_name", 0, SchemaName, false},
    {"schema_name", 1, SchemaName, false},
    {"schema_id", 0, SchemaId, false},
    {"schema_id", 1, SchemaId, false},
    {"user_name", 0, UserName, false},
    {"suser_sname", 0, LoginName, false},
    {"suser_name", 0, LoginName, false},
    {"host_name", 0, HostName, false},
    {"app_name", 0, AppName, false},
    {"serverproperty", 1, ServerProperty, false},
    {"type_name", 1, TypeNameOf, true},
};

} // namespace

std::shared_ptr<TableDef> ResolveObject(Database& db, const std::string& name) {
    Toks t;
    try {
        // A name that does not lex gives NULL rather than an error.
        t = Lex(name);
    } catch (const SyntaxError&) {
        return nullptr;
    }
    std::vector<std::string> parts;
    // A dot at the start or right after another dot adds an empty part: "db..t" gives {"db", "",
    // "t"}. Any token other than a name or a dot gives nullptr.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].IsName())
            parts.push_back(t[i].Value);
        else if (t[i].IsOp(".") && (i == 0 || t[i - 1].IsOp(".")))
            parts.push_back("");
        else if (!t[i].IsOp("."))
            return nullptr;
    }
    if (parts.size() == 3) {
        // A three-part name must name this database. The database part is then dropped.
        if (!EqualsNoCase(parts[0], db.Name))
            return nullptr;
        parts.erase(parts.begin());
    }
    if (parts.empty() || parts.size() > 2)
        return nullptr;
    // An empty schema part, as in "db..t", means "dbo".
    std::string schema = parts.size() == 2 && !parts[0].empty() ? parts[0] : "dbo";
    std::shared_lock lock(db.Mutex);
    auto* s = db.FindSchema(schema);
    return s ? db.FindTable(s->SchemaId, parts.back()) : nullptr;
}

namespace {

// AVG as SQL Server computes it: over whole numbers (integer columns, stored as INTEGER) a whole
// number cut toward zero, else the mean. SQLite hands the state over zeroed.
struct AverageState {
    // Double sum of every non-NULL value, used once a fractional value is seen.
    double Sum;
    // Integer sum of the INTEGER values only.
    int64_t WholeSum;
    // Number of non-NULL values.
    int64_t Count;
    // Set once any value is not stored as INTEGER.
    bool Fractional;
};

void AverageStep(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (IsNull(v[0]))
        return;
    // Allocated on the first non-NULL value. NULL rows never allocate it.
    auto* state = static_cast<AverageState*>(sqlite3_aggregate_context(ctx, sizeof(AverageState)));
    if (!state)
        return sqlite3_result_error_nomem(ctx);
    state->Fractional = state->Fractional || sqlite3_value_type(v[0]) != SQLITE_INTEGER;
    state->WholeSum += sqlite3_value_type(v[0]) == SQLITE_INTEGER ? sqlite3_value_int64(v[0]) : 0;
    state->Sum += sqlite3_value_double(v[0]);
    ++state->Count;
}

void AverageFinal(sqlite3_context* ctx) {
    // Size 0 asks for the state without allocating it, so no rows, or only NULL rows, give NULL.
    auto* state = static_cast<AverageState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || state->Count == 0)
        return sqlite3_result_null(ctx);
    if (!state->Fractional)
        return sqlite3_result_int64(ctx, state->WholeSum / state->Count);
    sqlite3_result_double(ctx, state->Sum / double(state->Count));
}

} // namespace

void RegisterFunctions(sqlite3* db, FunctionHost& host) {
    // Registered with no user data, so the aggregate never calls `Host`.
    sqlite3_create_function_v2(db, "zt_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               AverageStep, AverageFinal, nullptr);
    for (const auto& r : Registrations) {
        int flags = SQLITE_UTF8 | (r.Deterministic ? SQLITE_DETERMINISTIC : 0);
        // Each scalar stores `&host` as its user data, so the host must outlive every use of `db`.
        sqlite3_create_function_v2(db, r.Name, r.Args, flags, &host, r.Function, nullptr, nullptr, nullptr);
    }
}

} // namespace zandolin::tds
