// The differential test: generated source tables (every SQL Server type with its edge values, NULLs,
// empty and long texts, nullable and NOT NULL columns, keys of one or several columns in any order,
// identities inside and outside the key, unique and plain indexes with descending columns, foreign
// keys to an earlier table's key or to the table's own key, names with blanks, quotes, brackets,
// dots, slashes and mixed case) are copied by every session kind and
// load type, each run twice as a nightly run would, on the test server in each of its catalog modes.
// The generator knows every value it wrote, so each destination value is compared with the value
// the source holds, and each created table's types, key, indexes and foreign keys with the source's
// description; the whole copy must pass SQLite's foreign-key check. A batch also creates a view over
// each table, whose rows must be the server's rows of the same view.
// The only differences tolerated are those of the table below.
//
// Seeded: ZANDOLIN_DIFF_SEED picks the seed (a failure names it), ZANDOLIN_DIFF_TABLES the number of
// tables per catalog mode (default 10: a few hundred copied tables per run; more by hand).
//
// The combination matrix (CombinationMatrixTest, below) sends generated tables through the
// combinations a user meets: window-saved and hand-written sessions, every load type on update keys
// that hold NULLs, plain and encrypted files, later inserts that take the defaults, marker-like
// texts. CI runs its fixed seeds (FixedMatrixSeeds); many seeds by hand (a failure names its seed;
// keep it in FixedMatrixSeeds with the fix or the known fault):
//   ZANDOLIN_MATRIX_SEEDS=1-200 ZANDOLIN_MATRIX_TABLES=5 build/tests/test_e2e
//   --gtest_filter='*CombinationMatrix*'
// The cases of known faults still open (OpenFaults) are left out; the DISABLED_ test runs them:
//   build/tests/test_e2e --gtest_also_run_disabled_tests --gtest_filter='*CombinationMatrix*DISABLED*'
//
// Expected differences (documented in docs/copy-fidelity.md):
// - decimal, numeric, money: a value of at most 15 significant digits is a number (an INTEGER when
//   whole, else a REAL equal to it), a longer one its exact text; trailing zeros of the fraction
//   are not kept.
// - bit is the integer 0 or 1; uniqueidentifier the upper-case text.
// - times keep their fraction without trailing zeros and with at least one digit (".0") where the
//   type has fractional seconds; smalldatetime has none.
// - char(n), nchar(n) keep their padding blanks, binary(n) its zero bytes.
// - an identity column is a plain integer when it is not the whole key; NOT NULL is kept on key
//   columns only (the default).
// - SQLite index names carry "_" and the table's name.
// - a foreign key refers to the table a batch creates from its referenced table (slashes as "_"); a
//   key of a table on itself refers to the table under its new name.
#include "cmdline/ULogonBatchOptions.h"
#include "e2e/E2EInspect.h"
#include "platform/uni/USqliteApi.h"
#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDBToDBSessionObjectFactory.h"
#include "session/UDestSetOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::TRows;
using test::TStrings;

// How a destination value is compared with what the source holds.
enum class TCompare { Exact, Decimal, Double, Single, Blob };

struct TValue {
    std::string Literal;  // T-SQL literal written into the fixture
    std::string Expected; // the text (or upper-case hex) the destination must hold
    bool Null = false;
};

struct TColumnType {
    std::string SqlType;  // as declared on the source
    std::string Expected; // the SQLite type a created table declares
    TCompare Compare = TCompare::Exact;
    bool Keyable = true;   // may be a key or index column
    bool Identity = false; // an identity column (values come from the server)
};

struct TColumn {
    std::string Name;
    TColumnType Type;
    bool NotNull = false;
    std::optional<TValue> Default =
        std::nullopt; // declared on the source; a later insert without it takes it
};

struct TIndex {
    std::string Name;
    std::vector<int> Columns;
    std::vector<bool> Descending;
    bool Unique = false;
};

// A foreign key onto the key of an earlier table or of the table itself.
struct TReference {
    std::string Name; // empty: the server names it
    std::string Parent;
    bool OnItself = false;
    std::vector<int> Columns; // of the table, in the order of the parent's key
    std::vector<std::string> ParentColumns;
    std::string OnDelete = "NO ACTION", OnUpdate = "NO ACTION";
};

struct TTable {
    std::string Name;
    std::vector<TColumn> Columns; // Columns[0] is "rid", the row number
    std::vector<int> Key;         // column positions in key order
    bool KeyDeclared = true;      // the primary key, else only the update key of the matrix
    std::vector<TIndex> Indexes;
    std::vector<TReference> References;
    std::vector<std::vector<TValue>> Rows;
};

class TGenerator {
public:
    explicit TGenerator(unsigned seed) : Random(seed) {}

    // Two tables of one structure, without key or identity, whose rows follow each other (rid goes
    // on): what a session of similar tables loads into one.
    std::pair<TTable, TTable> Twins(int number) {
        TTable first = Table(number, {});
        std::erase_if(first.Columns, [](const TColumn& column) { return column.Type.Identity; });
        first.Key.clear();
        first.Indexes.clear();
        first.References.clear();
        first.Name = "Twin A" + std::to_string(number);
        first.Rows.clear();
        TTable second = first;
        second.Name = "Twin B" + std::to_string(number);
        const int rows = Between(1, 4);
        for (int r = 1; r <= 2 * rows; ++r)
            (r <= rows ? first : second).Rows.push_back(Row(first, r));
        return {first, second};
    }

    // Foreign keys refer to tables made earlier.
    TTable Table(int number, const std::vector<TTable>& earlier) {
        TTable table;
        table.Name = Decorated("T" + std::to_string(number), TableDecorations);
        table.Columns.push_back({"rid", {"int", "integer"}, true});
        const int columns = Between(2, 7);
        const bool identity = Chance(4);
        for (int i = 1; i <= columns; ++i) {
            TColumn column{ColumnName(i), Type(), Chance(3)};
            table.Columns.push_back(column);
        }
        if (identity)
            table.Columns.push_back(
                {"id" + std::to_string(number), {"int", "integer", TCompare::Exact, true, true}, true});
        ChooseKey(table);
        const int rows = Between(0, 6);
        for (int r = 1; r <= rows; ++r)
            table.Rows.push_back(Row(table, r));
        DropDuplicateKeys(table);
        NumberIdentities(table);
        ChooseReferences(table, earlier);
        ChooseIndexes(table);
        return table;
    }

    // A table of the combination matrix: columns of any type, most with a default; an update key of
    // one to three columns of any keyable type in any order, declared as the primary key or not,
    // whose columns may hold NULL (no two rows share a key, NULL matching NULL, texts compared as the
    // server compares them); texts that look like the markers of other programs.
    TTable MatrixTable(int number, bool nullKeys) {
        Markers = true;
        TTable table;
        table.Name = Decorated("M" + std::to_string(number), TableDecorations);
        table.Columns.push_back({"rid", {"int", "integer"}, true});
        const int columns = Between(2, 6);
        for (int i = 1; i <= columns; ++i)
            table.Columns.push_back({ColumnName(i), Type(), Chance(3)});
        ChooseUpdateKey(table);
        for (size_t c = 1; c < table.Columns.size(); ++c)
            if (table.Columns[c].NotNull || !Chance(3))
                table.Columns[c].Default = Value(table.Columns[c].Type);
        const int rows = Between(0, 8);
        for (int r = 1; r <= rows; ++r) {
            table.Rows.push_back(Row(table, r));
            for (int column : table.Key) {
                TValue& value = table.Rows.back()[static_cast<size_t>(column)];
                if (nullKeys && !table.Columns[static_cast<size_t>(column)].NotNull && Chance(3))
                    value = {"NULL", "", true};
                else if (value.Null)
                    value = Value(table.Columns[static_cast<size_t>(column)].Type);
            }
        }
        DropDuplicateKeys(table, true);
        return table;
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }
    bool Chance(int oneIn) { return Between(1, oneIn) == 1; }
    template <typename T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Between(0, static_cast<int>(items.size()) - 1))];
    }

    std::string Decorated(const std::string& base, const std::vector<std::string>& decorations) {
        return Chance(2) ? base : base + Pick(decorations);
    }
    std::string ColumnName(int i) {
        std::string name = Decorated("c" + std::to_string(i), ColumnDecorations);
        return Chance(5) ? "C" + name.substr(1) : name;
    }

    TColumnType Type() {
        switch (Between(0, 22)) {
        case 0:
            return {"int", "integer"};
        case 1:
            return {"bigint", "integer"};
        case 2:
            return {"smallint", "integer"};
        case 3:
            return {"tinyint", "integer"};
        case 4:
            return {"bit", "boolean"};
        case 5:
        case 6: {
            const int precision = Between(1, 38), scale = Between(0, precision);
            const std::string word = Chance(2) ? "decimal" : "numeric";
            std::string expected = fmt::format("numeric({},{})", precision, scale);
            if (precision > 15 && !(scale == 0 && precision <= 18))
                expected = fmt::format("decimal blob({},{})", precision, scale);
            else if (word == "decimal" && precision == 18 && scale == 0)
                expected = "integer";
            return {fmt::format("{}({},{})", word, precision, scale), expected, TCompare::Decimal};
        }
        case 7:
            return {"money", "decimal blob(19,4)", TCompare::Decimal};
        case 8:
            return {"smallmoney", "numeric", TCompare::Decimal};
        case 9:
            return {"float", "real", TCompare::Double};
        case 10:
            return {"real", "real", TCompare::Single};
        case 11:
            return {"date", "date"};
        case 12:
            return {fmt::format("time({})", Between(0, 7)), "time"};
        case 13:
            return {"datetime", "datetime"};
        case 14:
            return {"smalldatetime", "datetime"};
        case 15:
            return {fmt::format("datetime2({})", Between(0, 7)), "datetime"};
        case 16:
            return {fmt::format("datetimeoffset({})", Between(0, 7)), "datetimeoffset"};
        case 17: {
            const int length = Between(1, 12);
            const bool wide = Chance(2), fixed = Chance(3);
            const std::string word = std::string(wide ? "n" : "") + (fixed ? "char" : "varchar");
            return {fmt::format("{}({})", word, length), fmt::format("{}({})", word, length)};
        }
        case 18:
            return Chance(2) ? TColumnType{"varchar(max)", "clob", TCompare::Exact, false}
                             : TColumnType{"nvarchar(max)", "ntext", TCompare::Exact, false};
        case 19:
            return Chance(2) ? TColumnType{"text", "clob", TCompare::Exact, false}
                             : TColumnType{"ntext", "ntext", TCompare::Exact, false};
        case 20: {
            const int length = Between(1, 8);
            return Chance(2) ? TColumnType{fmt::format("binary({})", length), "blob", TCompare::Blob}
                             : TColumnType{fmt::format("varbinary({})", length),
                                           fmt::format("blob({})", length), TCompare::Blob};
        }
        case 21:
            return {"varbinary(max)", "blob", TCompare::Blob, false};
        default:
            return {"uniqueidentifier", "varchar(255)"};
        }
    }

    // A key of one or several columns in any order, or none; an identity may be in it or not.
    void ChooseKey(TTable& table) {
        if (Chance(3))
            return;
        std::vector<int> candidates;
        for (int i = 0; i < static_cast<int>(table.Columns.size()); ++i)
            if (table.Columns[i].Type.Keyable && table.Columns[i].Type.Compare != TCompare::Double &&
                table.Columns[i].Type.Compare != TCompare::Single)
                candidates.push_back(i);
        std::shuffle(candidates.begin(), candidates.end(), Random);
        candidates.resize(std::min<size_t>(candidates.size(), static_cast<size_t>(Between(1, 3))));
        // rid keeps rows apart whatever else the key holds
        if (std::find(candidates.begin(), candidates.end(), 0) == candidates.end() && Chance(2))
            candidates.insert(candidates.begin() + Between(0, static_cast<int>(candidates.size())), 0);
        table.Key = candidates;
        for (int column : table.Key)
            table.Columns[column].NotNull = true;
    }

    // A key whose values a reference can copy: one without an identity, whose values the server makes.
    static bool Referable(const TTable& table) {
        return !table.Key.empty() && std::none_of(table.Key.begin(), table.Key.end(), [&](int column) {
            return table.Columns[static_cast<size_t>(column)].Type.Identity;
        });
    }

    void ChooseReferences(TTable& table, const std::vector<TTable>& earlier) {
        std::vector<const TTable*> parents;
        for (const TTable& other : earlier)
            if (Referable(other))
                parents.push_back(&other);
        if (!parents.empty() && Chance(2))
            Refer(table, *Pick(parents), false);
        // SQL Server takes no action on a key of a table on itself.
        if (Referable(table) && Chance(4))
            Refer(table, table, true);
    }

    // New columns of the parent key's types, each row holding the key of a parent row or NULLs, so
    // the source is consistent. The parent is read before the table grows: it may be the table.
    void Refer(TTable& table, const TTable& parent, bool onItself) {
        TReference reference;
        // Constraint names are unique in the database.
        if (Chance(2))
            reference.Name =
                Decorated(fmt::format("FK {} {}", table.Name, table.References.size()), {" 'q'", " [x]"});
        reference.Parent = parent.Name;
        reference.OnItself = onItself;
        std::vector<TColumnType> types;
        for (int column : parent.Key) {
            TColumnType type = parent.Columns[static_cast<size_t>(column)].Type;
            types.push_back(type);
            reference.ParentColumns.push_back(parent.Columns[static_cast<size_t>(column)].Name);
        }
        std::vector<std::vector<TValue>> keys;
        for (const auto& row : parent.Rows) {
            keys.emplace_back();
            for (int column : parent.Key)
                keys.back().push_back(row[static_cast<size_t>(column)]);
        }
        if (!onItself) {
            reference.OnDelete = Pick(std::vector<std::string>{"NO ACTION", "CASCADE", "SET NULL"});
            reference.OnUpdate = Pick(std::vector<std::string>{"NO ACTION", "CASCADE"});
        }
        for (size_t k = 0; k < types.size(); ++k) {
            reference.Columns.push_back(static_cast<int>(table.Columns.size()));
            const std::string name = (onItself ? "up" : "to") + std::to_string(k + 1);
            table.Columns.push_back({Decorated(name, ColumnDecorations), types[k], false});
        }
        for (auto& row : table.Rows) {
            const bool none = keys.empty() || Chance(4);
            const auto& key = none ? std::vector<TValue>{} : Pick(keys);
            for (size_t k = 0; k < types.size(); ++k)
                row.push_back(none ? TValue{"NULL", "", true} : key[k]);
        }
        table.References.push_back(reference);
    }

    void ChooseIndexes(TTable& table) {
        const int count = Between(0, 2);
        for (int n = 0; n < count; ++n) {
            TIndex index{fmt::format("IX {}{}", n, Chance(2) ? "" : " 'x'"), {}, {}, Chance(3)};
            for (int i = 1; i < static_cast<int>(table.Columns.size()); ++i)
                if (table.Columns[i].Type.Keyable && Chance(2)) {
                    index.Columns.push_back(i);
                    index.Descending.push_back(Chance(3));
                }
            if (index.Columns.empty())
                continue;
            if (index.Unique && !HasDistinctValues(table, index.Columns))
                index.Unique = false;
            table.Indexes.push_back(index);
        }
    }

    // asTheServer: texts in lower case without trailing blanks, as the server's collation compares.
    static std::string RowKey(const std::vector<TValue>& row, const std::vector<int>& columns,
                              bool asTheServer = false) {
        std::string key;
        for (int column : columns) {
            std::string value = row[column].Null ? std::string("\x01") : row[column].Expected;
            if (asTheServer) {
                std::transform(value.begin(), value.end(), value.begin(), ::tolower);
                value.erase(value.find_last_not_of(' ') + 1);
            }
            key += value + '\x02';
        }
        return key;
    }

    // The update key of the matrix: any keyable columns but rid, in any order.
    void ChooseUpdateKey(TTable& table) {
        std::vector<int> candidates;
        for (int i = 1; i < static_cast<int>(table.Columns.size()); ++i)
            if (table.Columns[i].Type.Keyable && table.Columns[i].Type.Compare != TCompare::Double &&
                table.Columns[i].Type.Compare != TCompare::Single)
                candidates.push_back(i);
        if (candidates.empty()) {
            candidates.push_back(static_cast<int>(table.Columns.size()));
            table.Columns.push_back({"k", {"int", "integer"}, Chance(2)});
        }
        std::shuffle(candidates.begin(), candidates.end(), Random);
        candidates.resize(std::min<size_t>(candidates.size(), static_cast<size_t>(Between(1, 3))));
        table.Key = candidates;
        table.KeyDeclared = Chance(2);
        for (int column : table.Key)
            if (table.KeyDeclared)
                table.Columns[static_cast<size_t>(column)].NotNull = true;
    }

    static bool HasDistinctValues(const TTable& table, const std::vector<int>& columns) {
        std::set<std::string> seen;
        for (const auto& row : table.Rows)
            if (!seen.insert(RowKey(row, columns)).second)
                return false;
        return true;
    }

    // The server numbers identity rows in the order they are inserted.
    static void NumberIdentities(TTable& table) {
        for (size_t c = 0; c < table.Columns.size(); ++c)
            if (table.Columns[c].Type.Identity)
                for (size_t r = 0; r < table.Rows.size(); ++r)
                    table.Rows[r][c].Expected = std::to_string(r + 1);
    }

    static void DropDuplicateKeys(TTable& table, bool asTheServer = false) {
        if (table.Key.empty())
            return;
        std::set<std::string> seen;
        std::erase_if(table.Rows, [&](const auto& row) {
            return !seen.insert(RowKey(row, table.Key, asTheServer)).second;
        });
    }

    std::vector<TValue> Row(const TTable& table, int number) {
        std::vector<TValue> row;
        for (const TColumn& column : table.Columns) {
            if (column.Name == "rid")
                row.push_back({std::to_string(number), std::to_string(number)});
            else if (column.Type.Identity)
                row.push_back({"", std::to_string(number)});
            else if (!column.NotNull && Chance(5))
                row.push_back({"NULL", "", true});
            else
                row.push_back(Value(column.Type));
        }
        return row;
    }

    TValue Value(const TColumnType& type) {
        const std::string& t = type.SqlType;
        if (t == "int")
            return Integer(-2147483648LL, 2147483647LL);
        if (t == "bigint")
            return Integer(INT64_MIN, INT64_MAX);
        if (t == "smallint")
            return Integer(-32768, 32767);
        if (t == "tinyint")
            return Integer(0, 255);
        if (t == "bit")
            return Integer(0, 1);
        if (t == "money")
            return Decimal(19, 4, true);
        if (t == "smallmoney")
            return Decimal(10, 4, true);
        if (t.starts_with("decimal") || t.starts_with("numeric")) {
            const int precision = std::stoi(t.substr(t.find('(') + 1));
            const int scale = std::stoi(t.substr(t.find(',') + 1));
            return Decimal(precision, scale, false);
        }
        if (t == "float")
            return Float(false);
        if (t == "real")
            return Float(true);
        if (t == "date")
            return Quoted(Date());
        if (t.starts_with("time("))
            return Quoted(Time(Digits(t)));
        if (t == "datetime")
            return DateTime();
        if (t == "smalldatetime")
            return Quoted(fmt::format("{}-{:02}-{:02} {:02}:{:02}:00", Between(1900, 2078), Between(1, 12),
                                      Between(1, 28), Between(0, 23), Between(0, 59)));
        if (t.starts_with("datetime2"))
            return Quoted(Date() + " " + Time(Digits(t)));
        if (t.starts_with("datetimeoffset")) {
            const int minutes = Between(-14 * 60, 14 * 60);
            return Quoted(fmt::format("{:04}-{:02}-{:02}", Between(2, 9998), Between(1, 12), Between(1, 28)) +
                          " " + Time(Digits(t)) +
                          fmt::format(" {}{:02}:{:02}", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                                      std::abs(minutes) % 60));
        }
        if (t == "uniqueidentifier") {
            std::string guid;
            for (int i = 0; i < 32; ++i) {
                if (i == 8 || i == 12 || i == 16 || i == 20)
                    guid += '-';
                guid += "0123456789abcdef"[Between(0, 15)];
            }
            std::string upper = guid;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            return {"'" + guid + "'", upper};
        }
        if (type.Compare == TCompare::Blob)
            return Bytes(t);
        return Text(t);
    }

    static int Digits(const std::string& type) { return std::stoi(type.substr(type.find('(') + 1)); }

    TValue Integer(int64_t low, int64_t high) {
        const int64_t edges[] = {low, high, 0, 1};
        const int64_t value =
            Chance(3) ? edges[Between(0, 3)] : std::uniform_int_distribution<int64_t>(low, high)(Random);
        const std::string text = std::to_string(std::clamp(value, low, high));
        return {text, text};
    }

    TValue Decimal(int precision, int scale, bool money) {
        const int whole = precision - scale;
        std::string integer, fraction;
        const int wholeDigits = whole == 0 ? 0 : Chance(3) ? whole : Between(0, whole);
        for (int i = 0; i < wholeDigits; ++i)
            integer += static_cast<char>('0' + Between(i == 0 ? 1 : 0, 9));
        // money's whole part stays within its range
        if (money && integer.size() == static_cast<size_t>(whole))
            integer[0] = '1';
        const int fractionDigits = Chance(2) ? scale : Between(0, scale);
        for (int i = 0; i < fractionDigits; ++i)
            fraction += static_cast<char>('0' + Between(0, 9));
        const bool negative = Chance(3);
        std::string literal = (negative ? "-" : "") + (integer.empty() ? "0" : integer) +
                              (fraction.empty() ? "" : "." + fraction);
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        std::string expected = (integer.empty() ? "0" : integer) + (fraction.empty() ? "" : "." + fraction);
        if (negative && expected != "0")
            expected = "-" + expected;
        return {literal, expected};
    }

    TValue Float(bool single) {
        const double edges[] = {0.0, 0.1, -1.5, single ? 3.4028234663852886e38 : 1.7976931348623157e308,
                                single ? 1.1754943508222875e-38 : 2.2250738585072014e-308};
        double value =
            Chance(2) ? edges[Between(0, 4)] : std::uniform_real_distribution<double>(-1e6, 1e6)(Random);
        if (single)
            value = static_cast<float>(value);
        const std::string text =
            fmt::format("{}", single ? static_cast<double>(static_cast<float>(value)) : value);
        return {text, single ? fmt::format("{}", static_cast<float>(value)) : text};
    }

    std::string Date() {
        if (Chance(6))
            return Chance(2) ? "0001-01-01" : "9999-12-31";
        return fmt::format("{:04}-{:02}-{:02}", Between(1, 9999), Between(1, 12), Between(1, 28));
    }

    // hh:mm:ss with `digits` fraction digits; the expected text drops trailing zeros but keeps one.
    std::string Time(int digits) {
        std::string text = fmt::format("{:02}:{:02}:{:02}", Between(0, 23), Between(0, 59), Between(0, 59));
        if (digits > 0) {
            text += '.';
            for (int i = 0; i < digits; ++i)
                text += static_cast<char>('0' + (Chance(3) ? 0 : Between(0, 9)));
        }
        return text;
    }

    TValue Quoted(const std::string& text) { return {"'" + text + "'", TrimFraction(text)}; }

    // datetime keeps milliseconds in steps of 1/300 s: .000, .003, .007, .010 ...
    TValue DateTime() {
        const int step = Between(0, 299);
        const int milliseconds = step * 10 / 3 + (step % 3 == 2 ? 1 : 0);
        const std::string text =
            fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", Between(1753, 9999), Between(1, 12),
                        Between(1, 28), Between(0, 23), Between(0, 59), Between(0, 59), milliseconds);
        return Quoted(text);
    }

    // "13:14:15.1200" -> "13:14:15.12", "13:14:15.000" -> "13:14:15.0"; an offset stays after it.
    static std::string TrimFraction(const std::string& text) {
        const size_t point = text.find('.');
        if (point == std::string::npos)
            return text;
        size_t end = text.find(' ', point);
        if (end == std::string::npos)
            end = text.size();
        size_t last = end;
        while (last > point + 2 && text[last - 1] == '0')
            --last;
        return text.substr(0, last) + text.substr(end);
    }

    TValue Bytes(const std::string& type) {
        const bool fixed = type.starts_with("binary");
        const int length = type.find("max") != std::string::npos ? Between(0, 40) : Digits(type);
        const int used = fixed ? Between(1, length) : Between(0, length);
        std::string hex;
        for (int i = 0; i < used; ++i)
            hex += fmt::format("{:02X}", Between(0, 255));
        std::string expected = hex;
        if (fixed)
            expected += std::string(static_cast<size_t>(length - used) * 2, '0');
        return {"0x" + hex, expected};
    }

    TValue Text(const std::string& type) {
        const bool wide = type.starts_with("n");
        const bool fixed =
            type.find("char(") != std::string::npos && type.find("varchar") == std::string::npos;
        const std::string& pool = Pick(wide ? WideTexts : NarrowTexts);
        size_t limit =
            type.find("max") != std::string::npos || type.ends_with("text") ? 100000 : Digits(type);
        std::string text = Markers && Chance(2) ? Pick(MarkerTexts) : pool;
        if (Chance(8))
            text = std::string(static_cast<size_t>(std::min<size_t>(limit, 3000)), 'x');
        while (Utf8Length(text) > limit)
            text = std::string(Utf8Left(text, Utf8Length(text) - 1));
        std::string expected = text;
        if (fixed)
            expected += std::string(limit - Utf8Length(text), ' ');
        return {(wide ? "N'" : "'") + ReplaceAll(text, "'", "''") + "'", expected};
    }

    std::mt19937 Random;
    bool Markers = false; // texts are often ones that other programs take for NULL, zero or a number
    const std::vector<std::string> MarkerTexts = {"NULL", "null", "", "   ", "0", "1e5"};
    const std::vector<std::string> TableDecorations = {" Blank", "'Quote", "[Br]", "MiXed", ".Dot", "/Slash"};
    const std::vector<std::string> ColumnDecorations = {" blank", "'q", "]b", "MiX", ".d", "Ω"};
    const std::vector<std::string> NarrowTexts = {"",    "a",   "O'Brien", "Grüße",      "trailing  ", "null",
                                                  "100", "007", "-1.5",    "2024-02-29", "%_*"};
    const std::vector<std::string> WideTexts = {"",     "日本語",  "Ωmega", "emoji ✓",
                                                "null", "O'Brien", " lead", "1e5"};
};

std::string Bracket(const std::string& name) {
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

std::string ForeignKeyClause(const TTable& table, const TReference& reference) {
    std::string columns, parentColumns;
    for (size_t k = 0; k < reference.Columns.size(); ++k) {
        columns += (k ? ", " : "") + Bracket(table.Columns[static_cast<size_t>(reference.Columns[k])].Name);
        parentColumns += (k ? ", " : "") + Bracket(reference.ParentColumns[k]);
    }
    return (reference.Name.empty() ? std::string(", ") : ", CONSTRAINT " + Bracket(reference.Name) + " ") +
           "FOREIGN KEY (" + columns + ") REFERENCES dbo." + Bracket(reference.Parent) + " (" +
           parentColumns + ") ON DELETE " + reference.OnDelete + " ON UPDATE " + reference.OnUpdate;
}

std::string FixtureOf(const std::vector<TTable>& tables) {
    std::string sql = "CREATE DATABASE Diff\nGO\nUSE Diff\n"
                      "CREATE LOGIN differ WITH PASSWORD = 'Differ-Pass-1', DEFAULT_DATABASE = Diff\nGO\n";
    for (const TTable& table : tables) {
        sql += "CREATE TABLE dbo." + Bracket(table.Name) + " (";
        for (size_t i = 0; i < table.Columns.size(); ++i) {
            const TColumn& column = table.Columns[i];
            sql += (i ? ", " : "") + Bracket(column.Name) + " " + column.Type.SqlType +
                   (column.Type.Identity ? " IDENTITY(1,1)" : "") + (column.NotNull ? " NOT NULL" : " NULL") +
                   (column.Default ? " DEFAULT " + column.Default->Literal : "");
        }
        if (!table.Key.empty() && table.KeyDeclared) {
            sql += ", PRIMARY KEY (";
            for (size_t k = 0; k < table.Key.size(); ++k)
                sql += (k ? ", " : "") + Bracket(table.Columns[table.Key[k]].Name);
            sql += ")";
        }
        for (const TReference& reference : table.References)
            sql += ForeignKeyClause(table, reference);
        sql += ")\n";
        for (const TIndex& index : table.Indexes) {
            sql += std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX " + Bracket(index.Name) +
                   " ON dbo." + Bracket(table.Name) + " (";
            for (size_t c = 0; c < index.Columns.size(); ++c)
                sql += (c ? ", " : "") + Bracket(table.Columns[index.Columns[c]].Name) +
                       (index.Descending[c] ? " DESC" : "");
            sql += ")\n";
        }
        for (const auto& row : table.Rows) {
            std::string names, values;
            for (size_t i = 0; i < row.size(); ++i) {
                if (table.Columns[i].Type.Identity)
                    continue;
                names += (names.empty() ? "" : ", ") + Bracket(table.Columns[i].Name);
                values += (values.empty() ? "" : ", ") + row[i].Literal;
            }
            sql += "INSERT INTO dbo." + Bracket(table.Name) + " (" + names + ") VALUES (" + values + ")\n";
        }
    }
    return sql + "GO\n";
}

// The view over a generated table: a projection with a computed expression (and a joined text where
// the table has a varchar or nvarchar column, never NULL: the test server types a view's expression
// column by its first row) and a filter, named after the table.
std::string ViewName(const TTable& table) {
    return table.Name + " v";
}

std::string ViewsOf(const std::vector<TTable>& tables) {
    std::string sql;
    for (const TTable& table : tables) {
        std::string text;
        for (const TColumn& column : table.Columns)
            if (text.empty() &&
                (column.Type.SqlType.starts_with("varchar") || column.Type.SqlType.starts_with("nvarchar")))
                text = ", ISNULL(" + Bracket(column.Name) + ", N'') + N'!' AS shout";
        sql += "CREATE VIEW dbo." + Bracket(ViewName(table)) + " AS SELECT rid, rid * 3 - 1 AS calc" + text +
               " FROM dbo." + Bracket(table.Name) + " WHERE rid % 2 = 1\nGO\n";
    }
    return sql;
}

// One value of the destination: its storage class and its text (upper-case hex of a blob).
struct TStored {
    std::string Class;
    std::string Text;
};

size_t SignificantDigits(std::string_view number) {
    size_t count = 0;
    bool started = false;
    for (char c : number) {
        if (c == '-' || c == '.' || (c == '0' && !started))
            continue;
        started = true;
        ++count;
    }
    return count;
}

// Whether the destination holds the value the source holds, within the tolerated differences.
bool Holds(const TStored& stored, const TValue& value, TCompare compare) {
    if (value.Null)
        return stored.Class == "null";
    switch (compare) {
    case TCompare::Exact:
        return (stored.Class == "text" || stored.Class == "integer") && stored.Text == value.Expected;
    case TCompare::Blob:
        return stored.Class == "blob" && stored.Text == value.Expected;
    case TCompare::Double:
        return stored.Class == "real" &&
               std::strtod(stored.Text.c_str(), nullptr) == std::strtod(value.Expected.c_str(), nullptr);
    case TCompare::Single:
        return stored.Class == "real" && static_cast<float>(std::strtod(stored.Text.c_str(), nullptr)) ==
                                             std::strtof(value.Expected.c_str(), nullptr);
    case TCompare::Decimal:
        if (stored.Class == "integer" || stored.Class == "text")
            return stored.Text == value.Expected;
        return stored.Class == "real" && SignificantDigits(value.Expected) <= 15 &&
               std::strtod(stored.Text.c_str(), nullptr) == std::strtod(value.Expected.c_str(), nullptr);
    }
    return false;
}

// Whether the value is stored in the class the source's type gives it, so that SQLite compares and
// orders it as the source does: a whole number as an INTEGER, an exact decimal of at most 15
// significant digits as a number (a text orders above every number), dates and texts as TEXT.
bool StoredAsTheType(const TStored& stored, const TValue& value, const TColumnType& type) {
    if (value.Null)
        return stored.Class == "null";
    switch (type.Compare) {
    case TCompare::Exact:
        return stored.Class ==
               (type.Expected == "integer" || type.Expected == "boolean" ? "integer" : "text");
    case TCompare::Decimal: // a whole number in an INTEGER is exact at any length
        return stored.Class == "integer" ||
               stored.Class == (SignificantDigits(value.Expected) <= 15 ? "real" : "text");
    case TCompare::Blob:
        return stored.Class == "blob";
    default:
        return stored.Class == "real";
    }
}

TStored StoredValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {"null", ""};
    case SQLITE_INTEGER:
        return {"integer", std::to_string(sqlite3_column_int64(statement, column))};
    case SQLITE_FLOAT:
        return {"real", fmt::format("{}", sqlite3_column_double(statement, column))};
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
        std::string hex;
        for (int i = 0; i < sqlite3_column_bytes(statement, column); ++i)
            hex += fmt::format("{:02X}", bytes[i]);
        return {"blob", hex};
    }
    default:
        return {"text", std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                    static_cast<size_t>(sqlite3_column_bytes(statement, column)))};
    }
}

// Every row of the table ordered by rid, each value read with SQLite's C API: a REAL as the
// shortest text of its exact double, a BLOB as upper-case hex.
std::vector<std::vector<TStored>> StoredRows(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::vector<std::vector<TStored>> rows;
    const std::string sql = "select * from " + test::DoubleQuoteName(table) + " order by 1";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        sqlite3_close(db);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            rows.back().push_back(StoredValue(statement, i));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The catalog modes of the test server: names as declared, sys views in lower case, sys views in
// code page 1252 ("?" for letters outside it).
enum class TCatalogMode { Declared, LowerCase, CodePage };

class DifferentialTest : public testing::TestWithParam<TCatalogMode> {
protected:
    void SetUp() override {
        const char* seedText = std::getenv("ZANDOLIN_DIFF_SEED");
        const char* tablesText = std::getenv("ZANDOLIN_DIFF_TABLES");
        Seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261214u;
        const int count = tablesText ? std::atoi(tablesText) : 10;
        TGenerator generator(Seed + static_cast<unsigned>(GetParam()));
        for (int i = 1; i <= count; ++i)
            Tables.push_back(generator.Table(i, Tables));
        auto [first, second] = generator.Twins(count + 1);
        std::vector<std::string> arguments;
        if (GetParam() == TCatalogMode::LowerCase)
            arguments.push_back("--lower-case-catalog");
        if (GetParam() == TCatalogMode::CodePage)
            arguments.push_back("--code-page-catalog");
        Twins = {first, second};
        std::vector<TTable> all = Tables;
        all.insert(all.end(), Twins.begin(), Twins.end());
        const std::string fixture = FixtureOf(all) + ViewsOf(Tables);
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{fixture}, arguments);
        fs::create_directories(Folder);
    }

    // Writes one session file per table (its [Load] text from `load`), runs them as one workspace,
    // twice; both runs must succeed.
    void RunTwice(const std::string& kind, const std::function<std::string(size_t)>& load,
                  const std::string& ext) {
        std::string workspace;
        for (size_t i = 0; i < Tables.size(); ++i) {
            const std::string text = load(i);
            if (text.empty())
                continue;
            const std::string session = fmt::format("{}/{}{}.{}", Folder, kind, i, ext);
            test::WriteCrLfFile(session, text);
            workspace += session + "\n";
        }
        if (workspace.empty())
            return;
        const std::string list = Folder + "/" + kind + ".txt";
        test::WriteCrLfFile(list, workspace);
        TStrings arguments = test::LogonKeys(*Server, Target);
        arguments.push_back("workspace=" + list);
        arguments.push_back("logfile=" + Log);
        for (int run = 1; run <= 2; ++run) {
            const test::TRunResult result = test::RunZandolin(arguments);
            ASSERT_EQ(result.ExitCode, 0) << kind << " run " << run << ", seed " << Seed << "\n"
                                          << result.Err << Tail(test::LogLines(Log));
        }
    }

    // The log of a failed run: each failure with the three lines after it, then the last 30 lines.
    static std::string Tail(const TStrings& lines) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == "Convert Failed")
                for (size_t j = i; j < std::min(lines.size(), i + 4); ++j)
                    text += lines[j].substr(0, 400) + "\n";
        for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
            text += lines[i].substr(0, 400) + "\n";
        return text;
    }

    std::vector<std::vector<TStored>> Stored(const std::string& table) const {
        return StoredRows(Target, table);
    }

    // The destination table holds each source row `times` times, in column order.
    void ExpectRows(const TTable& table, const std::string& dest, int times) const {
        SCOPED_TRACE(fmt::format("table {} -> {}, seed {}", table.Name, dest, Seed));
        const auto rows = Stored(dest);
        ASSERT_EQ(rows.size(), table.Rows.size() * static_cast<size_t>(times));
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto& source = table.Rows[r / static_cast<size_t>(times)];
            ASSERT_EQ(rows[r].size(), source.size());
            for (size_t c = 0; c < source.size(); ++c)
                EXPECT_TRUE(Holds(rows[r][c], source[c], table.Columns[c].Type.Compare))
                    << "column " << table.Columns[c].Name << " (" << table.Columns[c].Type.SqlType
                    << "), row " << r + 1 << ": holds " << rows[r][c].Class << " '" << rows[r][c].Text
                    << "', source '" << (source[c].Null ? "NULL" : source[c].Expected) << "'";
        }
    }

    TStrings ExpectedTypes(const TTable& table) const {
        TStrings types;
        for (const TColumn& column : table.Columns)
            types.push_back(column.Type.Expected);
        return types;
    }

    TStrings Types(const std::string& table) const {
        TStrings types;
        for (const TStrings& row :
             test::SqliteRows(Target, "select lower(type) from pragma_table_info(" +
                                          test::StringLiteral(table) + ") order by cid"))
            types.push_back(row[0]);
        return types;
    }

    // The key: the source's key in its order; with an identity that is the whole key it is that.
    std::string ExpectedKey(const TTable& table) const {
        std::string key;
        for (int column : table.Key)
            key += (key.empty() ? "" : ",") + table.Columns[column].Name;
        if (key.empty())
            for (const TColumn& column : table.Columns)
                if (column.Type.Identity)
                    key = column.Name;
        return key.empty() ? "<null>" : key;
    }

    TStrings ExpectedIndexes(const TTable& table) const {
        TStrings indexes;
        for (const TIndex& index : table.Indexes) {
            // The key of the copy: the source's, else the identity column, which then becomes it.
            std::vector<int> key = table.Key;
            for (size_t c = 0; key.empty() && c < table.Columns.size(); ++c)
                if (table.Columns[c].Type.Identity)
                    key.push_back(static_cast<int>(c));
            const bool allAscending =
                std::none_of(index.Descending.begin(), index.Descending.end(), [](bool d) { return d; });
            if (index.Columns == key && allAscending)
                continue; // the key's own index
            std::string columns;
            for (size_t c = 0; c < index.Columns.size(); ++c)
                columns += (c ? "," : "") + table.Columns[index.Columns[c]].Name +
                           (index.Descending[c] ? " DESC" : "");
            indexes.push_back(fmt::format("{} | {}", index.Unique ? 1 : 0, columns));
        }
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }

    TStrings Indexes(const std::string& dest) const {
        TStrings indexes;
        const TRows rows = test::SqliteRows(
            Target,
            "select i.\"unique\", (select group_concat(name || case \"desc\" when 1 then ' DESC' else '' "
            "end, "
            "',') from (select name, \"desc\" from pragma_index_xinfo(i.name) where key order by seqno)) "
            "from pragma_index_list(" +
                test::StringLiteral(dest) + ") i where i.origin = 'c'");
        for (const TStrings& row : rows)
            indexes.push_back(row[0] + " | " + row[1]);
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }

    // parent | column | parent column | on update | on delete, one per column of each key
    static TStrings ExpectedForeignKeys(const TTable& table, const std::string& dest) {
        TStrings keys;
        for (const TReference& reference : table.References)
            for (size_t k = 0; k < reference.Columns.size(); ++k)
                keys.push_back(fmt::format("{} | {} | {} | {} | {}",
                                           reference.OnItself ? dest : ReplaceAll(reference.Parent, "/", "_"),
                                           table.Columns[static_cast<size_t>(reference.Columns[k])].Name,
                                           reference.ParentColumns[k], reference.OnUpdate,
                                           reference.OnDelete));
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    void ExpectCreatedLike(const TTable& table, const std::string& dest) const {
        SCOPED_TRACE(fmt::format("table {} -> {}, seed {}", table.Name, dest, Seed));
        TStrings expected = ExpectedTypes(table);
        EXPECT_EQ(Types(dest), expected);
        EXPECT_EQ(test::SqliteKey(Target, dest), ExpectedKey(table));
        EXPECT_EQ(Indexes(dest), ExpectedIndexes(table));
        EXPECT_EQ(test::SqliteForeignKeys(Target, dest), ExpectedForeignKeys(table, dest));
    }

    std::string Section(const std::string& kind, const std::string& more) const {
        return "[Load]\nConvertType=" + kind + "\n" + more;
    }

    unsigned Seed = 0;
    std::vector<TTable> Tables;
    std::vector<TTable> Twins; // two similar tables, loaded into one
    std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Folder = Dir.File("diff");
    std::string Target = Folder + "/diff.sqlite";
    std::string Log = Folder + "/diff.log";
};

std::string KeyList(const TTable& table) {
    std::string key;
    for (int column : table.Key)
        key += (key.empty() ? "" : ",") + table.Columns[column].Name;
    return key.empty() ? "rid" : key;
}

bool HasUniqueIndex(const TTable& table) {
    return !table.Key.empty() || std::any_of(table.Indexes.begin(), table.Indexes.end(),
                                             [](const TIndex& index) { return index.Unique; });
}

bool HasIdentity(const TTable& table) {
    return std::any_of(table.Columns.begin(), table.Columns.end(),
                       [](const TColumn& c) { return c.Type.Identity; });
}

TEST_P(DifferentialTest, EveryKindAndLoadTypeCopiesEveryValue) {
    const auto tableSession = [&](const std::string& prefix, const std::string& more) {
        return [&, prefix, more](size_t i) {
            return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=dbo\n"
                   "SourceTable=" +
                   Tables[i].Name + "\nDestTable=" + prefix + std::to_string(i) + "\n" + more;
        };
    };
    RunTwice("replace", tableSession("dt_", "LoadType=Replace\n"), "uld");
    RunTwice(
        "query",
        [&](size_t i) {
            return "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nSql=select * from "
                   "dbo." +
                   Bracket(Tables[i].Name) + "\nDestTable=dq_" + std::to_string(i) + "\nLoadType=Replace\n";
        },
        "ulq");
    // Appending twice doubles the rows, where no key or unique index refuses them.
    RunTwice(
        "append",
        [&](size_t i) {
            return HasUniqueIndex(Tables[i]) || HasIdentity(Tables[i])
                       ? std::string()
                       : tableSession("da_", "LoadType=Append\n")(i);
        },
        "uld");
    RunTwice(
        "upsert",
        [&](size_t i) {
            return tableSession("du_", "LoadType=Upsert\nUpdateKey=" + KeyList(Tables[i]) + "\n")(i);
        },
        "uld");
    RunTwice(
        "update",
        [&](size_t i) {
            return tableSession("du_", "LoadType=Update\nUpdateKey=" + KeyList(Tables[i]) + "\n")(i);
        },
        "uld");
    // Twice: the second run refreshes what the first copied, by the first key column as its change
    // column, and compares every key of the source with the file's: keys of every type must compare.
    RunTwice(
        "refresh",
        [&](size_t i) {
            const TTable& table = Tables[i];
            return table.Key.empty() ? std::string()
                                     : tableSession("dr_", "LoadType=Refresh\nRefreshColumn=" +
                                                               table.Columns[table.Key[0]].Name + "\n")(i);
        },
        "uld");
    std::string selected, maps;
    for (const TTable& table : Tables) {
        selected += (selected.empty() ? "" : ",") + ("\"" + table.Name + "\"");
        maps += (maps.empty() ? "" : "|") + ("-1;" + table.Name + ";To Be Created");
    }
    // A session of all tables: one file in the workspace.
    const auto once = [](std::string load) {
        return [load](size_t i) { return i == 0 ? load : std::string(); };
    };
    RunTwice("batch",
             once("[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                  "SourceSchema=dbo\nLoadType=Replace\nSelectedItems=" +
                  selected + "\nTableMaps=" + maps + "\n"),
             "ula");
    RunTwice(
        "similar",
        once("[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceSchema=dbo\n"
             "SelectedItems=\"" +
             Twins[0].Name + "\",\"" + Twins[1].Name + "\"\nDestTable=twins\nLoadType=Replace\n"),
        "uls");
    TTable both = Twins[0];
    both.Rows.insert(both.Rows.end(), Twins[1].Rows.begin(), Twins[1].Rows.end());
    ExpectCreatedLike(both, "twins");
    ExpectRows(both, "twins", 1);

    for (size_t i = 0; i < Tables.size(); ++i) {
        const TTable& table = Tables[i];
        const std::string n = std::to_string(i);
        ExpectCreatedLike(table, "dt_" + n);
        ExpectRows(table, "dt_" + n, 1);
        EXPECT_EQ(Types("dq_" + n), ExpectedTypes(table)) << table.Name << ", seed " << Seed;
        ExpectRows(table, "dq_" + n, 1);
        if (!HasUniqueIndex(table) && !HasIdentity(table))
            ExpectRows(table, "da_" + n, 2);
        ExpectRows(table, "du_" + n, 1);
        if (!table.Key.empty())
            ExpectRows(table, "dr_" + n, 1);
        std::string batchName = ReplaceAll(table.Name, "/", "_");
        ExpectCreatedLike(table, batchName);
        ExpectRows(table, batchName, 1);
        // The batch made the table's view: it gives the server's rows of the view.
        const std::string view = ReplaceAll(ViewName(table), "/", "_");
        EXPECT_EQ(test::Comparable(test::SqliteRows(Target, "select * from " + test::DoubleQuoteName(view) +
                                                                " order by 1")),
                  test::Comparable(test::ReadSourceTable(*Server, "dbo", ViewName(table)).Rows))
            << view << ", seed " << Seed;
    }
    // Every copy refers to the batch's tables or to itself, and holds the source's rows.
    EXPECT_EQ(test::SqliteRows(Target, "pragma foreign_key_check"), TRows{}) << "seed " << Seed;
}

std::string CatalogModeName(const testing::TestParamInfo<TCatalogMode>& info) {
    switch (info.param) {
    case TCatalogMode::LowerCase:
        return "LowerCaseCatalog";
    case TCatalogMode::CodePage:
        return "CodePageCatalog";
    default:
        return "DeclaredCaseCatalog";
    }
}

INSTANTIATE_TEST_SUITE_P(CatalogModes, DifferentialTest,
                         testing::Values(TCatalogMode::Declared, TCatalogMode::LowerCase,
                                         TCatalogMode::CodePage),
                         CatalogModeName);

// --- The combination matrix -------------------------------------------------------------------
// Generated tables go through the combinations a user meets, each copy compared value by value with
// the source: session files as the window saves them and as written by hand; every load type on an
// update key that holds NULLs, of several columns and of every type; a plain and an encrypted
// destination file; a later insert into each created table that takes every default; texts that
// look like markers. Each table is loaded by every combination twice, as a nightly run would.

// Known faults. Their cases are left out of the CI slice while they are open; the DISABLED_ test runs
// every case (--gtest_also_run_disabled_tests). Take a fault out of OpenFaults when it is mended.
enum class TKnownFault {
    // Mended; their cases run:
    DecimalDefaultIsText,  // a created money / decimal(p>15) column's default is the text '0'
    NullKeyAddsRows,       // Upsert / Update by a key that holds NULL adds the row again
    RefreshEncryptedFile,  // Refresh into an encrypted file: "returned no columns: PRAGMA foreign_key_list"
    BinaryDefaultDropped,  // binary / varbinary DEFAULT 0x... was dropped, or not padded to binary(n)
    TextDefaultTrimmed,    // a text default lost its blanks; DEFAULT '' left no default
    TextNullDefaultIsNull, // DEFAULT 'null' (any case) was declared DEFAULT NULL
    DefaultNotAsCopied,    // a default kept its source text ('07:44:39.07000', a lower-case
                           // uniqueidentifier, char(n) unpadded) where copied values are canonical
};
const std::set<TKnownFault> OpenFaults = {};

// The text a literal stands for: 'x', N'x' -> x.
std::string Unquoted(const std::string& literal) {
    const size_t quote = literal.find('\'');
    if (quote == std::string::npos || literal.back() != '\'')
        return literal;
    return ReplaceAll(literal.substr(quote + 1, literal.size() - quote - 2), "''", "'");
}

// The value as a SQLite literal, of the class the copy gives it.
std::string SqliteLiteral(const TValue& value, const TColumnType& type) {
    if (type.Compare == TCompare::Blob)
        return "X'" + value.Expected + "'";
    if (type.Compare == TCompare::Exact && type.Expected != "integer" && type.Expected != "boolean")
        return test::StringLiteral(value.Expected);
    return value.Expected;
}

// The known fault that a later row taking the column's default meets, if any.
std::optional<TKnownFault> DefaultFault(const TColumn& column) {
    if (!column.Default)
        return std::nullopt;
    if (column.Type.Expected.starts_with("decimal blob"))
        return TKnownFault::DecimalDefaultIsText;
    if (column.Type.Compare == TCompare::Blob)
        return TKnownFault::BinaryDefaultDropped;
    if (column.Type.Compare != TCompare::Exact || column.Type.Expected == "integer" ||
        column.Type.Expected == "boolean")
        return std::nullopt;
    const std::string text = Unquoted(column.Default->Literal);
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return TKnownFault::TextDefaultTrimmed;
    if (LowerCase(text) == "null")
        return TKnownFault::TextNullDefaultIsNull;
    if (text != column.Default->Expected)
        return TKnownFault::DefaultNotAsCopied;
    return std::nullopt;
}

// A seed of the matrix and the number of tables it makes (the first tables of a seed are the same
// whatever the number).
struct TMatrixSeed {
    unsigned Seed;
    int Tables;
};
void PrintTo(const TMatrixSeed& seed, std::ostream* out) {
    *out << "seed " << seed.Seed << ", " << seed.Tables << " tables";
}

// The CI slice: each seed that found a fault, with as many tables as it took. Seed 1's four tables
// hold the defaults of BinaryDefaultDropped, TextDefaultTrimmed and DefaultNotAsCopied, seed 7's
// second table that of TextNullDefaultIsNull; seed 20261214's two tables have update keys that hold
// NULL in the DISABLED_ test (NullKeyAddsRows). Every seed has Refresh into an encrypted file.
const std::vector<TMatrixSeed> FixedMatrixSeeds = {{1u, 4}, {7u, 2}, {20261214u, 2}};

enum class TStyle { Window, Hand };
enum class TLoad { Append, Replace, ReplaceInPlace, Upsert, Update, Refresh };

struct TLoadCase {
    TLoad Load;
    const char* Word;   // the load type of the session
    const char* Name;   // of the destination table
    bool AtomicReplace; // false: AtomicReplace=0
    bool UsesKey;       // UpdateKey is written
    bool InWindow;      // the window offers it
};
const TLoadCase LoadCases[] = {
    {TLoad::Append, "Append", "append", true, false, true},
    {TLoad::Replace, "Replace", "replace", true, false, true},
    {TLoad::ReplaceInPlace, "Replace", "inplace", false, false, false},
    {TLoad::Upsert, "Upsert", "upsert", true, true, true},
    {TLoad::Update, "Update", "update", true, true, true},
    {TLoad::Refresh, "Refresh", "refresh", true, true, true},
};
const TLoadCase& ReplaceCase = LoadCases[1];

// One destination file: plain or encrypted with its key.
struct TDestFile {
    std::string Path;
    std::string Key;      // empty: plain
    std::string Readable; // a plain copy that the checks read and change
};

// One session: a table loaded one way into one file.
struct TMatrixCase {
    size_t Table;
    TStyle Style;
    const TLoadCase* Load;
    const TDestFile* File;
    std::string Dest;
};

// Runs statements on a destination file, through SQLCipher with the file's key when it has one.
void ExecOn(const TDestFile& file, const std::string& sql) {
    if (file.Key.empty())
        return test::SqliteExec(file.Path, sql);
    const TSqliteApi& api = SqlCipherApi();
    sqlite3* db = nullptr;
    int rc = api.open_v2(file.Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = api.key(db, file.Key.data(), static_cast<int>(file.Key.size()));
    if (rc == SQLITE_OK)
        rc = api.exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    const std::string message = db ? api.errmsg(db) : "cannot open";
    api.close_v2(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(file.Path + ": " + message + " in " + sql);
}

// A plain copy of the file as it is now, for the checks to read and change.
void CopyReadable(const TDestFile& file) {
    fs::remove(file.Readable);
    const std::string copy = test::StringLiteral(file.Readable);
    if (file.Key.empty())
        ExecOn(file, "vacuum into " + copy);
    else
        ExecOn(file, "attach database " + copy +
                         " as plain key ''; select sqlcipher_export('plain'); "
                         "detach database plain");
}

std::string JoinedKey(const TTable& table) {
    std::string key;
    for (int column : table.Key)
        key += (key.empty() ? "" : ",") + table.Columns[static_cast<size_t>(column)].Name;
    return key;
}

class CombinationMatrixTest : public testing::TestWithParam<TMatrixSeed> {
protected:
    static void SetUpTestSuite() {
        RegisterMsSqlDBClasses();
        RegisterSqliteDBClasses();
        RegisterMsSqlConvertClasses();
        RegisterSqliteConvertClasses();
        RegisterDBToDBSessionClasses();
    }

    void RunMatrix(const std::set<TKnownFault>& open) {
        Seed = GetParam().Seed;
        const int count = GetParam().Tables;
        TGenerator generator(Seed);
        for (int i = 1; i <= count; ++i)
            Tables.push_back(generator.MatrixTable(i, !open.contains(TKnownFault::NullKeyAddsRows)));
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{FixtureOf(Tables)});
        fs::create_directories(Folder);
        Files.push_back({Folder + "/plain.sqlite", "", Folder + "/plain copy.sqlite"});
        if (SqlCipherAvailable())
            Files.push_back({Folder + "/secret.sqlite", "Matrix-Key-7", Folder + "/secret copy.sqlite"});
        for (const TDestFile& file : Files)
            test::CreateEmptyFile(file.Path);
        ChooseCases(open);

        // The rows an Update finds were copied by a Replace and then changed by hand.
        std::vector<TMatrixCase> loads = Cases, updates;
        for (TMatrixCase& c : loads)
            if (c.Load->Load == TLoad::Update) {
                updates.push_back(c);
                c.Load = &ReplaceCase;
            }
        RunWorkspace("loads", loads);
        for (const TMatrixCase& c : updates)
            Scramble(c);
        RunWorkspace("updates", updates);

        for (const TDestFile& file : Files) {
            EXPECT_EQ(ReadFileBytes(file.Path).starts_with("SQLite format 3"), file.Key.empty()) << file.Path;
            CopyReadable(file);
        }
        for (const TMatrixCase& c : Cases)
            ExpectRows(c);
        for (const TMatrixCase& c : Cases)
            if (c.Load->Load == TLoad::Replace)
                ExpectDefaults(c, open);
    }

    // Each style's sessions of a table write into one file, the files taking turns: each style
    // meets each file over two tables, in half the runs of a full cross.
    const TDestFile& FileFor(TStyle style, size_t table) const {
        return Files[(table + (style == TStyle::Hand ? 1 : 0)) % Files.size()];
    }

    void ChooseCases(const std::set<TKnownFault>& open) {
        for (TStyle style : {TStyle::Window, TStyle::Hand})
            for (size_t t = 0; t < Tables.size(); ++t) {
                const TDestFile& file = FileFor(style, t);
                for (const TLoadCase& load : LoadCases) {
                    // A second Append into a key would be refused.
                    if (load.Load == TLoad::Append && Tables[t].KeyDeclared)
                        continue;
                    if (style == TStyle::Window && !load.InWindow)
                        continue;
                    // The window names no key for a Refresh: the table's primary key serves.
                    if (style == TStyle::Window && load.Load == TLoad::Refresh && !Tables[t].KeyDeclared)
                        continue;
                    if (load.Load == TLoad::Refresh && !file.Key.empty() &&
                        open.contains(TKnownFault::RefreshEncryptedFile))
                        continue;
                    const std::string dest =
                        fmt::format("{} {}{}", load.Name, style == TStyle::Window ? "w" : "h", t + 1);
                    Cases.push_back({t, style, &load, &file, dest});
                }
            }
    }

    // The session of the case, saved by the window's session object or written by hand.
    std::string WriteSession(const TMatrixCase& c, const std::string& phase) const {
        const std::string path = fmt::format("{}/{}_{}{}.uld", Folder, phase, ReplaceAll(c.Dest, " ", "_"),
                                             c.File->Key.empty() ? "" : "_secret");
        if (c.Style == TStyle::Window)
            SaveAsTheWindow(c, path);
        else
            test::WriteCrLfFile(path, HandWritten(c));
        return path;
    }

    // What the Table To Table window fills in and saves: the source table with every column
    // selected, each mapped to the column of its name (the field map of a new table) without a null
    // text, the load type with the key of an Update or Upsert (the window has no atomic-swap or change
    // column setting); then the logons, as "Save Session" stores them.
    void SaveAsTheWindow(const TMatrixCase& c, const std::string& path) const {
        const TTable& table = Tables[c.Table];
        auto session = Factory.NewSession(*TConvertTypeOptions::FromConvertType("TableToTable"));
        auto& source = dynamic_cast<TTableSourceOptions&>(session->GetSourceSetOptions().GetSourceOptions());
        auto& dest = dynamic_cast<TTableDestOptions&>(session->GetDestSetOptions().GetDestOptions());
        source.SetSchema("dbo");
        source.SetItemName(table.Name);
        source.MapColumns = true;
        dest.SetTable(c.Dest);
        dest.SetLoadType(c.Load->Word);
        if (c.Load->Load == TLoad::Update || c.Load->Load == TLoad::Upsert)
            dest.SetUpdateKey(JoinedKey(table));
        for (size_t i = 0; i < table.Columns.size(); ++i) {
            source.AddSelectedColumn(static_cast<int>(i), table.Columns[i].Name);
            dest.AddDestItem({table.Columns[i].Name, "", "", false});
        }
        session->Save(path);
        TMsSqlDBLogonOption sourceLogon;
        sourceLogon.Server = "127.0.0.1";
        sourceLogon.Port = std::to_string(Server->Port());
        sourceLogon.Database = Server->Database();
        sourceLogon.Authentication = "SQL Server Authentication";
        sourceLogon.UserName = Server->User();
        sourceLogon.Password = Server->Password();
        TSqliteDBLogonOption targetLogon;
        targetLogon.Database = c.File->Path;
        targetLogon.Password = c.File->Key;
        StoreLogons(path, &sourceLogon, &targetLogon);
    }

    std::string HandWritten(const TMatrixCase& c) const {
        const TTable& table = Tables[c.Table];
        std::string load = "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                           "SourceSchema=dbo\nSourceTable=" +
                           table.Name + "\nDestTable=" + c.Dest + "\nLoadType=" + c.Load->Word + "\n";
        if (c.Load->UsesKey)
            load += "UpdateKey=" + JoinedKey(table) + "\n";
        if (!c.Load->AtomicReplace)
            load += "AtomicReplace=0\n";
        if (c.Load->Load == TLoad::Refresh)
            load += "RefreshColumn=rid\n";
        return load + "\n" + test::SourceDBSection(*Server) + "\n" + test::TargetDBSection(c.File->Path) +
               (c.File->Key.empty() ? "" : "Password=" + c.File->Key + "\n");
    }

    // The sessions of the cases, as one workspace run twice; both runs must succeed. A failed run
    // does not stop the checks: they show what it left.
    void RunWorkspace(const std::string& name, const std::vector<TMatrixCase>& cases) {
        std::string workspace;
        for (const TMatrixCase& c : cases)
            workspace += WriteSession(c, name) + "\n";
        const std::string list = Folder + "/" + name + ".txt";
        test::WriteCrLfFile(list, workspace);
        const std::string log = Folder + "/" + name + ".log";
        for (int run = 1; run <= 2; ++run) {
            const test::TRunResult result = test::RunZandolin({"workspace=" + list, "logfile=" + log});
            EXPECT_EQ(result.ExitCode, 0) << name << " run " << run << ", seed " << Seed << "\n"
                                          << result.Err << LogTail(log);
        }
    }

    static std::string LogTail(const std::string& log) {
        const TStrings lines = test::LogLines(log);
        std::string text;
        for (size_t i = lines.size() > 400 ? lines.size() - 400 : 0; i < lines.size(); ++i)
            text += lines[i].substr(0, 400) + "\n";
        return text;
    }

    // Every column outside the key made NULL, so that only an Update that finds each row by its
    // key brings the source's values back.
    void Scramble(const TMatrixCase& c) const {
        const TTable& table = Tables[c.Table];
        std::string sets;
        for (size_t i = 1; i < table.Columns.size(); ++i)
            if (std::find(table.Key.begin(), table.Key.end(), static_cast<int>(i)) == table.Key.end())
                sets += (sets.empty() ? "" : ", ") + test::DoubleQuoteName(table.Columns[i].Name) + " = null";
        if (!sets.empty())
            ExecOn(*c.File, "update " + test::DoubleQuoteName(c.Dest) + " set " + sets);
    }

    std::string Describe(const TMatrixCase& c) const {
        return fmt::format("{} -> {} ({} session, {} file, load {}{}{}), seed {}", Tables[c.Table].Name,
                           c.Dest, c.Style == TStyle::Window ? "window" : "hand-written",
                           c.File->Key.empty() ? "plain" : "encrypted", c.Load->Word,
                           c.Load->AtomicReplace ? "" : " AtomicReplace=0",
                           c.Load->UsesKey && (c.Style == TStyle::Hand || c.Load->Load != TLoad::Refresh)
                               ? " UpdateKey=" + JoinedKey(Tables[c.Table])
                               : "",
                           Seed);
    }

    // The destination holds each source row once (twice after two Appends), ordered by rid.
    void ExpectRows(const TMatrixCase& c) const {
        SCOPED_TRACE(Describe(c));
        const TTable& table = Tables[c.Table];
        const size_t times = c.Load->Load == TLoad::Append ? 2 : 1;
        const auto rows = StoredRows(c.File->Readable, c.Dest);
        ASSERT_EQ(rows.size(), table.Rows.size() * times);
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto& source = table.Rows[r / times];
            ASSERT_EQ(rows[r].size(), source.size());
            for (size_t c2 = 0; c2 < source.size(); ++c2) {
                const TColumnType& type = table.Columns[c2].Type;
                EXPECT_TRUE(Holds(rows[r][c2], source[c2], type.Compare) &&
                            StoredAsTheType(rows[r][c2], source[c2], type))
                    << "column " << table.Columns[c2].Name << " (" << type.SqlType << "), row " << r + 1
                    << ": holds " << rows[r][c2].Class << " '" << rows[r][c2].Text << "', source '"
                    << (source[c2].Null ? "NULL" : source[c2].Expected) << "'";
            }
        }
    }

    // A row that another program adds later with the rid alone takes each column's default as the
    // source would store it: the same value, in the class of the source's type. The copy's rows go
    // first, so a default key cannot meet a copied row.
    void ExpectDefaults(const TMatrixCase& c, const std::set<TKnownFault>& open) const {
        SCOPED_TRACE("a later insert into " + Describe(c));
        const TTable& table = Tables[c.Table];
        const std::string name = test::DoubleQuoteName(c.Dest);
        // A key column whose default meets an open fault gets its value, or the row could not go in.
        std::string columns = "rid", values = "1";
        std::vector<bool> checked(table.Columns.size(), true);
        for (int k : table.Key) {
            const TColumn& column = table.Columns[static_cast<size_t>(k)];
            const auto fault = DefaultFault(column);
            // A key of one integer column is SQLite's rowid: a row without it takes the next rowid.
            checked[static_cast<size_t>(k)] =
                !(fault && open.contains(*fault)) &&
                !(table.KeyDeclared && table.Key.size() == 1 && column.Type.Expected == "integer");
            if (fault && open.contains(*fault) && table.KeyDeclared) {
                columns += ", " + test::DoubleQuoteName(column.Name);
                values += ", " + SqliteLiteral(*column.Default, column.Type);
            }
        }
        try {
            test::SqliteExec(c.File->Readable, "delete from " + name + "; insert into " + name + " (" +
                                                   columns + ") values (" + values + ")");
        } catch (const std::exception& e) { // a NOT NULL key column without its default
            ADD_FAILURE() << e.what();
            return;
        }
        const auto rows = StoredRows(c.File->Readable, c.Dest);
        ASSERT_EQ(rows.size(), 1u);
        for (size_t i = 1; i < table.Columns.size(); ++i) {
            const TColumn& column = table.Columns[i];
            if (const auto fault = DefaultFault(column); !checked[i] || (fault && open.contains(*fault)))
                continue;
            const TValue expected = column.Default.value_or(TValue{"NULL", "", true});
            EXPECT_TRUE(Holds(rows[0][i], expected, column.Type.Compare) &&
                        StoredAsTheType(rows[0][i], expected, column.Type))
                << "column " << column.Name << " (" << column.Type.SqlType << " DEFAULT "
                << (column.Default ? column.Default->Literal : "none") << "): holds " << rows[0][i].Class
                << " '" << rows[0][i].Text << "', the source '"
                << (expected.Null ? "NULL" : expected.Expected) << "'";
        }
    }

    unsigned Seed = 0;
    std::vector<TTable> Tables;
    std::vector<TDestFile> Files;
    std::vector<TMatrixCase> Cases;
    TDBToDBSessionObjectFactory Factory;
    std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Folder = Dir.File("matrix");
};

TEST_P(CombinationMatrixTest, EveryCombinationCopiesEveryValue) {
    RunMatrix(OpenFaults);
}

// Every case, the known faults' too: for checking their fixes.
TEST_P(CombinationMatrixTest, DISABLED_EveryCombinationWithTheKnownFaults) {
    RunMatrix({});
}

// ZANDOLIN_MATRIX_SEEDS="FIRST-LAST" runs those seeds instead of the fixed ones, each with
// ZANDOLIN_MATRIX_TABLES tables (2 by default).
std::vector<TMatrixSeed> MatrixSeeds() {
    const char* range = std::getenv("ZANDOLIN_MATRIX_SEEDS");
    if (range == nullptr)
        return FixedMatrixSeeds;
    const char* tablesText = std::getenv("ZANDOLIN_MATRIX_TABLES");
    const int tables = tablesText ? std::atoi(tablesText) : 2;
    const std::string text = range;
    const unsigned first = static_cast<unsigned>(std::stoul(text));
    const size_t dash = text.find('-');
    const unsigned last =
        dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(text.substr(dash + 1)));
    std::vector<TMatrixSeed> seeds;
    for (unsigned seed = first; seed <= last; ++seed)
        seeds.push_back({seed, tables});
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CombinationMatrixTest, testing::ValuesIn(MatrixSeeds()),
                         [](const testing::TestParamInfo<TMatrixSeed>& info) {
                             return fmt::format("Seed{}Tables{}", info.param.Seed, info.param.Tables);
                         });

} // namespace
} // namespace zandolin
