/*
 * Builds a shadow copy of a SQLite table, swaps it in and drops it. Create runs the table's own
 * CREATE TABLE text from sqlite_master with only the name replaced, using TCreateHead to find
 * where the name sits. Swap reads the table's index and trigger statements, then in one
 * transaction drops the table, renames the shadow, reruns those statements and the caller's
 * inSwap, and commits. TSwapPragmas keeps foreign keys off and legacy_alter_table on for the
 * duration. Any failure in Swap drops the shadow and rethrows; Drop retries once after a WAL
 * checkpoint.
 */
#include "plugins/sqlite/USqliteShadowTable.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <cctype>
#include <vector>

namespace zandolin {

namespace {

// Name characters are letters, digits, _ and $, plus every byte of 0x80 and above, so a UTF-8
// letter in a name is read whole.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads the head of a CREATE TABLE statement: keywords, comments and the (qualified) table name.
class TCreateHead {
public:
    // Holds only a view, so the statement text must outlive the reader. At is a byte offset that
    // each step advances.
    explicit TCreateHead(std::string_view sql) : Sql(sql) {}

    // The position range of the table's name, its schema included.
    std::pair<size_t, size_t> NameRange() {
        // Keywords in SQLite's order: CREATE [TEMP|TEMPORARY] TABLE [IF NOT EXISTS] name.
        Expect("create");
        if (!Word("temp"))
            Word("temporary");
        Expect("table");
        if (Word("if")) {
            Expect("not");
            Expect("exists");
        }
        SkipSpace();
        const size_t start = At;
        SkipName();
        const size_t end = At;
        SkipSpace();
        // With no dot after it, the first name is the table's alone. For 'CREATE TABLE "a b" (x)'
        // the range is 13 to 18, the quoted name.
        if (At >= Sql.size() || Sql[At] != '.')
            return {start, end};
        ++At;
        SkipSpace();
        SkipName();
        // With a dot, the range spans schema, dot and name, so the whole qualified name is
        // replaced.
        return {start, At};
    }

private:
    void SkipSpace() {
        while (At < Sql.size()) {
            if (std::isspace(static_cast<unsigned char>(Sql[At])))
                ++At;
            else if (Sql.substr(At, 2) == "--")
                At = std::min(Sql.find('\n', At), Sql.size());
            else if (Sql.substr(At, 2) == "/*")
                At = std::min(Sql.find("*/", At + 2) + 2, Sql.size());
            else
                return;
        }
    }

    bool Word(std::string_view word) {
        SkipSpace();
        const std::string_view next = Sql.substr(At, word.size());
        // A keyword matches only as a whole word. Word("temp") fails on "temporary" because 'o'
        // follows, so Word("temporary") is tried next.
        if (!SameText(next, word) || (At + word.size() < Sql.size() && IsNameChar(Sql[At + word.size()])))
            return false;
        At += word.size();
        return true;
    }

    void Expect(std::string_view word) {
        if (!Word(word))
            throw Exception("Cannot read the table definition: " + std::string(Sql.substr(0, 80)));
    }

    void SkipName() {
        if (At >= Sql.size())
            throw Exception("Cannot read the table definition: " + std::string(Sql.substr(0, 80)));
        const char open = Sql[At];
        // Brackets close with ], and every other quote closes with itself.
        const char close = open == '[' ? ']' : open;
        if (open == '"' || open == '`' || open == '\'' || open == '[') {
            ++At;
            while (At < Sql.size()) {
                // A doubled quote does not close the name; ] always closes. For "a""b" the name
                // ends after the fourth quote.
                if (Sql[At] == close && !(close != ']' && At + 1 < Sql.size() && Sql[At + 1] == close)) {
                    ++At;
                    return;
                }
                At += Sql[At] == close ? 2 : 1; // a doubled quote is part of the name
            }
            throw Exception("Cannot read the table definition: " + std::string(Sql.substr(0, 80)));
        }
        // An unquoted name runs up to the first non-name character. A name that starts with no
        // name character reads as empty.
        while (At < Sql.size() && IsNameChar(Sql[At]))
            ++At;
    }

    std::string_view Sql;
    size_t At = 0;
};

bool PragmaIsOn(TUniConnection& connection, std::string_view pragma) {
    bool on = false;
    ForEachRow(connection, "PRAGMA " + std::string(pragma), [&](const TUniFields& row) {
        on = row.Count() > 0 && !row[0].IsNull() && row[0].AsLargeInt() != 0;
    });
    return on;
}

// Foreign keys are not enforced while the old table is dropped and the shadow renamed (the rows
// that refer to the table stay valid: they find the same keys again), and the rename must leave
// the definitions of views, triggers and keys that name the table as they are.
class TSwapPragmas {
public:
    // foreign_keys is read before being switched off, so the destructor turns it back on only if
    // it was on.
    explicit TSwapPragmas(TUniConnection& connection)
        : Connection(connection), ForeignKeys(PragmaIsOn(connection, "foreign_keys")) {
        if (ForeignKeys)
            Connection.ExecSQL("PRAGMA foreign_keys = OFF");
        Connection.ExecSQL("PRAGMA legacy_alter_table = ON"); // the program's connections never turn it on
    }
    // Inside Swap this object is destroyed before the catch runs, so the settings are restored
    // before Drop. Failures are logged because a destructor must not throw.
    ~TSwapPragmas() {
        try {
            Connection.ExecSQL("PRAGMA legacy_alter_table = OFF");
            if (ForeignKeys)
                Connection.ExecSQL("PRAGMA foreign_keys = ON");
        } catch (const std::exception& error) {
            TLog::GetLogger().Error(std::string("Cannot restore the connection's settings: ") + error.what());
        }
    }
    TSwapPragmas(const TSwapPragmas&) = delete;
    TSwapPragmas& operator=(const TSwapPragmas&) = delete;

private:
    TUniConnection& Connection;
    bool ForeignKeys;
};

} // namespace

TSqliteShadowTable::TSqliteShadowTable(TUniConnection& connection, std::string schema, std::string table)
    : Connection(connection), Schema(std::move(schema)), Table(std::move(table)),
      ShadowName(ShadowNameOf(Table)) {}

// For example, table orders gets the shadow name zandolin_shadow_orders.
std::string TSqliteShadowTable::ShadowNameOf(std::string_view table) {
    return "zandolin_shadow_" + std::string(table);
}

// The statement's columns, constraints and options stay as they are around the new name.
std::string TSqliteShadowTable::RenameCreateStatement(std::string_view sql, std::string_view name) {
    const auto [start, end] = TCreateHead(sql).NameRange();
    return std::string(sql.substr(0, start)) + std::string(name) + std::string(sql.substr(end));
}

std::string TSqliteShadowTable::Qualified(std::string_view name) const {
    return TSqliteDBHelper().QualifyName(Schema, name);
}

std::string TSqliteShadowTable::MasterTable() const {
    // An empty schema reads the main database's sqlite_master without qualification.
    return Schema.empty() ? std::string("sqlite_master")
                          : TSqliteDBHelper().QuoteIdentifier(Schema) + ".sqlite_master";
}

std::string TSqliteShadowTable::CreateStatementOf(std::string_view table) const {
    std::string sql;
    // Compared with COLLATE NOCASE, as SQLite matches table names. No row leaves sql empty, which
    // raises.
    ForEachRow(Connection,
               "SELECT sql FROM " + MasterTable() + " WHERE type = 'table' AND name = " +
                   TSqliteDBHelper().StringLiteral(table) + " COLLATE NOCASE",
               [&](const TUniFields& row) { sql = row[0].AsString(); });
    if (sql.empty())
        throw Exception("no such table: " + std::string(table));
    return sql;
}

void TSqliteShadowTable::Create() {
    // Drop first, so a shadow left by a killed run does not make CREATE TABLE fail.
    Drop();
    Connection.ExecSQL(RenameCreateStatement(CreateStatementOf(Table), Qualified(ShadowName)));
}

void TSqliteShadowTable::Swap(const std::function<void()>& inSwap) {
    try {
        TSwapPragmas pragmas(Connection);
        SwapInTransaction(inSwap);
    } catch (...) {
        Drop();
        throw;
    }
}

void TSqliteShadowTable::SwapInTransaction(const std::function<void()>& inSwap) {
    // The indexes first, then the triggers, each as the old table had it.
    std::vector<std::string> extras;
    // Read before the drop, which removes the table's indexes and triggers from sqlite_master.
    // Sorting on type = 'trigger' puts indexes (0) before triggers (1), each in rowid order.
    // Automatic indexes have NULL sql and are skipped.
    ForEachRow(Connection,
               "SELECT sql FROM " + MasterTable() + " WHERE type IN ('index', 'trigger') AND tbl_name = " +
                   TSqliteDBHelper().StringLiteral(Table) +
                   " COLLATE NOCASE AND sql IS NOT NULL ORDER BY type = 'trigger', rowid",
               [&](const TUniFields& row) { extras.push_back(row[0].AsString()); });
    Connection.StartTransaction();
    try {
        // The drop, rename, recreation and inSwap commit together; a failure at any point rolls
        // back to the old table.
        Connection.ExecSQL("DROP TABLE " + Qualified(Table));
        // RENAME TO takes a bare name; the table stays in its schema.
        Connection.ExecSQL("ALTER TABLE " + Qualified(ShadowName) + " RENAME TO " +
                           TSqliteDBHelper().QuoteIdentifier(Table));
        for (const std::string& sql : extras)
            Connection.ExecSQL(sql);
        if (inSwap)
            inSwap();
        Connection.Commit();
    } catch (...) {
        // A rollback is tried only while a transaction is still open.
        if (Connection.InTransaction())
            Connection.Rollback();
        throw;
    }
}

// Returns false only when the retry after the checkpoint also fails.
bool TSqliteShadowTable::Drop() noexcept {
    const std::string drop = "DROP TABLE IF EXISTS " + Qualified(ShadowName);
    try {
        Connection.ExecSQL(drop);
        return true;
    } catch (const std::exception&) {
        try {
            // What a full disk left in the log is moved into the file and the log truncated, so
            // the drop finds room in it.
            if (Connection.InTransaction())
                Connection.Rollback();
            Connection.ExecSQL("PRAGMA wal_checkpoint(TRUNCATE)");
            Connection.ExecSQL(drop);
            return true;
        } catch (const std::exception& error) {
            TLog::GetLogger().Error("Cannot drop the shadow table " + ShadowName + ": " + error.what());
            return false;
        }
    }
}

} // namespace zandolin
