#include "Generator.h"

#include "Translator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <sqlite3.h>

namespace zandolin::tds {

bool ColumnPattern::Format(uint64_t row, std::string& out) const {
    if (K == Null || (NullEvery && row % NullEvery == 0))
        return false;
    if (K == Repeat)
        return true; // the value is Repeated itself; nothing to copy
    out.clear();
    for (const auto& p : Pieces) {
        out += p.Literal;
        if (!p.Row)
            continue;
        uint64_t v = p.Op == '%' ? row % p.Operand : p.Op == '/' ? row / p.Operand : row;
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        for (int pad = p.Width - int(end - digits); pad > 0; --pad)
            out += '0';
        out.append(digits, end);
    }
    return true;
}

bool ColumnPattern::IsRowNumber() const {
    return K == Template && NullEvery == 0 && Pieces.size() == 1 && Pieces[0].Row && Pieces[0].Op == 0 &&
           Pieces[0].Width == 0 && Pieces[0].Literal.empty();
}

namespace {

std::vector<ColumnPattern::Piece> ParseTemplate(const std::string& text) {
    std::vector<ColumnPattern::Piece> pieces;
    ColumnPattern::Piece current;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            current.Literal += text[i];
            continue;
        }
        size_t close = text.find('}', i);
        std::string spec = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
        if (spec.rfind("row", 0) != 0) {
            current.Literal += text[i];
            continue;
        }
        current.Row = true;
        size_t colon = spec.find(':');
        std::string expr = spec.substr(3, colon == std::string::npos ? std::string::npos : colon - 3);
        if (!expr.empty()) {
            if ((expr[0] != '%' && expr[0] != '/') || expr.size() < 2)
                throw SyntaxError("{" + spec + "}");
            current.Op = expr[0];
            current.Operand = std::stoull(expr.substr(1));
            if (current.Operand == 0)
                throw SyntaxError("{" + spec + "}");
        }
        if (colon != std::string::npos)
            current.Width = std::stoi(spec.substr(colon + 1));
        pieces.push_back(current);
        current = {};
        i = close;
    }
    if (!current.Literal.empty())
        pieces.push_back(current);
    return pieces;
}

std::string HexBytes(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace

ColumnPattern ParsePattern(const Toks& t, size_t from, size_t to) {
    ColumnPattern p;
    if (to >= from + 3 && t[to - 3].Is("null") && t[to - 2].Is("every") &&
        t[to - 1].Kind == TokKind::Number) {
        p.NullEvery = std::stoull(t[to - 1].Text);
        to -= 3;
    }
    if (to == from + 1 && t[from].Is("null")) {
        p.K = ColumnPattern::Null;
    } else if (to == from + 1 && t[from].Is("row")) {
        p.K = ColumnPattern::Template;
        p.Pieces = ParseTemplate("{row}");
    } else if (to == from + 1 && (t[from].Kind == TokKind::String || t[from].Kind == TokKind::NString)) {
        p.K = ColumnPattern::Template;
        p.Pieces = ParseTemplate(t[from].Value);
    } else if (to == from + 6 && t[from].Is("repeat") && t[from + 1].IsOp("(") && t[from + 3].IsOp(",") &&
               t[from + 4].Kind == TokKind::Number && t[from + 5].IsOp(")")) {
        const Tok& unit = t[from + 2];
        std::string piece = unit.Kind == TokKind::Hex ? HexBytes(unit.Value) : unit.Value;
        size_t length = std::stoull(t[from + 4].Text);
        if (piece.empty())
            throw SyntaxError(unit.Text);
        p.K = ColumnPattern::Repeat;
        // Characters for text (a multi-byte character counts once), bytes for binary.
        std::vector<std::string> units;
        for (size_t i = 0; i < piece.size(); ++i) {
            bool continuation = unit.Kind != TokKind::Hex && (uint8_t(piece[i]) & 0xC0) == 0x80;
            if (continuation && !units.empty())
                units.back() += piece[i];
            else
                units.emplace_back(1, piece[i]);
        }
        for (size_t n = 0; n < length; ++n)
            p.Repeated += units[n % units.size()];
    } else {
        throw SyntaxError(from < t.size() ? t[from].Text : "");
    }
    return p;
}

// ---- the virtual table ----

namespace {

struct GenTable {
    sqlite3_vtab Base{};
    uint64_t Rows = 0;
    std::shared_ptr<const GeneratorSpec> Spec;
    std::vector<bool> IntegerColumn;
    std::vector<bool> BlobColumn;
};

struct GenCursor {
    sqlite3_vtab_cursor Base{};
    int64_t Row = 1;
    int64_t First = 1; // the rows the constraints leave, in the order asked for
    int64_t Last = 0;
    bool Descending = false;
    std::string Buffer;
};

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    auto& server = *static_cast<ServerModel*>(aux);
    if (argc < 5) {
        *error = sqlite3_mprintf("generated table needs a database and an object id");
        return SQLITE_ERROR;
    }
    Database* database = server.FindDatabase(std::atoi(argv[3]));
    std::shared_ptr<TableDef> table;
    if (database) {
        std::shared_lock lock(database->Mutex);
        table = database->FindTableById(std::atoi(argv[4]));
    }
    if (!table || !table->Generator) {
        *error = sqlite3_mprintf("generated table %s is not in the catalog", argv[2]);
        return SQLITE_ERROR;
    }
    std::string columns;
    auto* vtab = new GenTable;
    for (const auto& c : table->Columns) {
        columns += (columns.empty() ? "" : ", ") + QuoteSqliteName(c.Name) + " " + StorageType(c.Type);
        vtab->IntegerColumn.push_back(std::string(StorageType(c.Type)) == "INTEGER");
        vtab->BlobColumn.push_back(std::string(StorageType(c.Type)) == "BLOB");
    }
    int rc = sqlite3_declare_vtab(db, ("CREATE TABLE x(" + columns + ")").c_str());
    if (rc != SQLITE_OK) {
        delete vtab;
        return rc;
    }
    vtab->Rows = table->Generator->Rows;
    vtab->Spec = table->Generator->Spec;
    *out = &vtab->Base;
    return SQLITE_OK;
}

// A column of row numbers (or the rowid) narrowed by comparisons, or ordered by, is a range of rows
// read in that order, so a key range or a MIN of a million generated rows costs what its rows do.
// idxStr holds the operator of each argument; idxNum 1 reads the rows backwards.
bool IsRowNumberColumn(const GenTable& table, int column) {
    return column < 0 ||
           (table.IntegerColumn[size_t(column)] && table.Spec->Columns[size_t(column)].IsRowNumber());
}

char RangeOperator(unsigned char op) {
    switch (op) {
    case SQLITE_INDEX_CONSTRAINT_EQ:
        return '=';
    case SQLITE_INDEX_CONSTRAINT_GT:
        return '>';
    case SQLITE_INDEX_CONSTRAINT_GE:
        return 'g';
    case SQLITE_INDEX_CONSTRAINT_LT:
        return '<';
    case SQLITE_INDEX_CONSTRAINT_LE:
        return 'l';
    case SQLITE_INDEX_CONSTRAINT_ISNULL:
        return 'n';
    default:
        return 0;
    }
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const auto& table = *reinterpret_cast<GenTable*>(vtab);
    std::string ops;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        const char op = RangeOperator(constraint.op);
        if (!constraint.usable || !op || !IsRowNumberColumn(table, constraint.iColumn))
            continue;
        ops += op;
        info->aConstraintUsage[i].argvIndex = int(ops.size());
        info->aConstraintUsage[i].omit = 1;
    }
    if (info->nOrderBy == 1 && IsRowNumberColumn(table, info->aOrderBy[0].iColumn)) {
        info->orderByConsumed = 1;
        info->idxNum = info->aOrderBy[0].desc ? 1 : 0;
    }
    info->idxStr = sqlite3_mprintf("%s", ops.c_str());
    info->needToFreeIdxStr = 1;
    info->estimatedRows = sqlite3_int64(table.Rows) / sqlite3_int64(ops.empty() ? 1 : 10 * ops.size());
    info->estimatedCost = double(info->estimatedRows);
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<GenTable*>(vtab);
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new GenCursor)->Base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<GenCursor*>(cursor);
    return SQLITE_OK;
}

// Narrows [first, last] by `row op value`; a value that is no number meets no row but those below it.
void Narrow(char op, sqlite3_value* value, int64_t& first, int64_t& last) {
    const int type = sqlite3_value_numeric_type(value);
    if (op == 'n' || type == SQLITE_NULL) {
        last = first - 1; // row numbers are never NULL, and nothing compares with NULL
        return;
    }
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        if (op != '<' && op != 'l')
            last = first - 1;
        return;
    }
    const double v = type == SQLITE_INTEGER ? 0 : sqlite3_value_double(value);
    const auto at = [](double d) { return int64_t(std::clamp(d, -1e18, 1e18)); };
    // The least row at or above the value, and the greatest at or below it.
    const int64_t up = type == SQLITE_INTEGER ? sqlite3_value_int64(value) : at(std::ceil(v));
    const int64_t down = type == SQLITE_INTEGER ? sqlite3_value_int64(value) : at(std::floor(v));
    if (op == '=' || op == 'g' || op == '>')
        first = std::max(first, op == '>' ? down + 1 : up);
    if (op == '=' || op == 'l' || op == '<')
        last = std::min(last, op == '<' ? up - 1 : down);
}

int Filter(sqlite3_vtab_cursor* cursor, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<GenCursor*>(cursor);
    int64_t first = 1;
    int64_t last = int64_t(reinterpret_cast<GenTable*>(cursor->pVtab)->Rows);
    for (int i = 0; i < argc && idxStr && idxStr[i]; ++i)
        Narrow(idxStr[i], argv[i], first, last);
    c->First = first;
    c->Last = last;
    c->Descending = idxNum == 1;
    c->Row = c->Descending ? last : first;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cursor) {
    auto* c = reinterpret_cast<GenCursor*>(cursor);
    c->Row += c->Descending ? -1 : 1;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cursor) {
    auto* c = reinterpret_cast<GenCursor*>(cursor);
    return c->Row < c->First || c->Row > c->Last;
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i) {
    auto* c = reinterpret_cast<GenCursor*>(cursor);
    auto* t = reinterpret_cast<GenTable*>(cursor->pVtab);
    const ColumnPattern& p = t->Spec->Columns[size_t(i)];
    if (p.K == ColumnPattern::Repeat && !(p.NullEvery && uint64_t(c->Row) % p.NullEvery == 0)) {
        // The repeated value is the same in every row: hand SQLite the one copy.
        if (t->BlobColumn[size_t(i)])
            sqlite3_result_blob64(ctx, p.Repeated.data(), p.Repeated.size(), SQLITE_STATIC);
        else
            sqlite3_result_text64(ctx, p.Repeated.data(), p.Repeated.size(), SQLITE_STATIC, SQLITE_UTF8);
        return SQLITE_OK;
    }
    if (!p.Format(uint64_t(c->Row), c->Buffer)) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    if (t->IntegerColumn[size_t(i)]) {
        int64_t v = 0;
        auto [end, ec] = std::from_chars(c->Buffer.data(), c->Buffer.data() + c->Buffer.size(), v);
        if (ec == std::errc() && end == c->Buffer.data() + c->Buffer.size()) {
            sqlite3_result_int64(ctx, v);
            return SQLITE_OK;
        }
    }
    sqlite3_result_text64(ctx, c->Buffer.data(), c->Buffer.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* cursor, sqlite3_int64* out) {
    *out = sqlite3_int64(reinterpret_cast<GenCursor*>(cursor)->Row);
    return SQLITE_OK;
}

sqlite3_module Module = {
    0,       Connect, Connect, BestIndex, Disconnect, Disconnect, Open,    Close,
    Filter,  Next,    Eof,     Column,    RowId,      nullptr,    nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,   nullptr,    nullptr,    nullptr, nullptr,
};

} // namespace

void RegisterGeneratorModule(sqlite3* db, ServerModel& server) {
    sqlite3_create_module(db, "zt_generated", &Module, &server);
}

std::string GeneratedTableSql(const std::string& schema, const TableDef& table, int databaseId) {
    return fmt::format("CREATE VIRTUAL TABLE {}.{} USING zt_generated({}, {})", QuoteSqliteName(schema),
                       QuoteSqliteName(table.Name), databaseId, table.ObjectId);
}

} // namespace zandolin::tds
