#pragma once
// TDS encoding of column types (TYPE_INFO) and of values, and decoding of the typed parameter
// values of RPC requests.

#include "Bytes.h"
#include "SqlTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3_stmt;
struct sqlite3_value;

namespace zandolin::tds {

// A value as SQLite holds it; text and blob bytes are borrowed.
struct Cell {
    enum Kind { Null, Integer, Real, Text, Blob } K = Null;
    int64_t I = 0;
    double D = 0;
    std::string_view S;
};
Cell CellOfColumn(sqlite3_stmt* stmt, int column);

// An owned value, as decoded from a request parameter; binds to SQLite as is.
struct Value {
    Value() = default;
    Value(Cell::Kind k, int64_t i = 0, double d = 0, std::string s = {})
        : K(k), I(i), D(d), S(std::move(s)) {}
    Cell::Kind K = Cell::Null;
    int64_t I = 0;
    double D = 0;
    std::string S;
    Cell AsCell() const { return Cell{K, I, D, S}; }
};

// A stored value that cannot be sent as its column's type (SQL Server's conversion errors).
class ConversionError : public std::runtime_error {
public:
    ConversionError(int number, const std::string& message) : std::runtime_error(message), Number(number) {}
    int Number;
};

// TYPE_INFO of a result column or return value. Every type goes out in its nullable form, as the
// server does for nullable columns, so a NULL can always be sent.
void PutTypeInfo(Bytes& out, const SqlType& t);
// Text, ntext and image columns carry a table name after their TYPE_INFO.
bool HasTableName(const SqlType& t);
uint32_t UserTypeOf(const SqlType& t);
// Whether the value is sent as a partially length-prefixed stream (the (max) types and xml).
bool IsPlp(const SqlType& t);

void PutNull(Bytes& out, const SqlType& t);
// Throws ConversionError when the cell cannot become a value of the type.
void PutValue(Bytes& out, const SqlType& t, const Cell& cell);

} // namespace zandolin::tds
