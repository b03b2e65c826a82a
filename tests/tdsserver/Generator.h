#pragma once
// Generated tables: N rows following a pattern per column, produced on the fly by a SQLite virtual
// table, so that millions of rows never sit in memory or on disk.
//
// Patterns (one per column, in the GENERATE statement of a fixture):
//   'Customer {row}'      text with placeholders {row}, {row%N}, {row/N}, optionally padded {row%60:02}
//   ROW                   the row number (1, 2, 3 ...)
//   REPEAT('ab', 10485760)  the text repeated to exactly that many characters (bytes for a 0x... value)
//   NULL                  always NULL
// Any pattern may end with NULL EVERY k: the value is NULL in every k-th row.

#include "Catalog.h"
#include "Lexer.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace zandolin::tds {

struct ColumnPattern {
    enum Kind { Null, Template, Repeat } K = Null;
    struct Piece {
        std::string Literal;
        bool Row = false;
        char Op = 0; // '%' or '/' applied to the row number
        uint64_t Operand = 0;
        int Width = 0; // zero padding
    };
    std::vector<Piece> Pieces; // Template
    std::string Repeated;      // Repeat: the full value, built once
    uint64_t NullEvery = 0;

    // Puts the text of row `row` into out; false for NULL. A Repeat value is Repeated itself.
    bool Format(uint64_t row, std::string& out) const;
    // ROW itself: the value is the row number, so a range of values is a range of rows.
    bool IsRowNumber() const;
};

struct GeneratorSpec {
    std::vector<ColumnPattern> Columns; // one per table column
};

// Parses the pattern tokens [from, to) for a column; throws SyntaxError.
ColumnPattern ParsePattern(const Toks& toks, size_t from, size_t to);

// Registers the virtual table module on a connection; the tables find their spec in the server model.
void RegisterGeneratorModule(sqlite3* db, ServerModel& server);
// The CREATE VIRTUAL TABLE text for a table of the model.
std::string GeneratedTableSql(const std::string& schema, const TableDef& table, int databaseId);

} // namespace zandolin::tds
