/*
 * Runs the SET, DECLARE, USE, PRINT, RAISERROR, THROW, WAITFOR and EXEC statements of a batch.
 * Expressions go through Evaluate or EvaluateCondition, which translate the tokens to SQL, wrap
 * them in a SELECT, run it on the session's SQLite connection and read the first row, with
 * StatementGuard finalizing the statement on every exit. The Variables map, keyed by lowercase
 * name, is the state these handlers share: DECLARE creates entries, SET assigns them, Evaluate
 * reads them, and EXEC sp_executesql adds its parameters for the inner batch and then restores the
 * whole map. Errors leave as SqlError exceptions.
 */
#include "Errors.h"
#include "Session.h"

#include <chrono>
#include <fmt/format.h>
#include <sqlite3.h>
#include <thread>

namespace zandolin::tds {

namespace {
// Calls sqlite3_finalize whenever the guard leaves scope, including when Bind, ThrowSqlite or a
// sink throws.
struct StatementGuard {
    sqlite3_stmt* Stmt;
    ~StatementGuard() { sqlite3_finalize(Stmt); }
};

// Only ON or OFF is accepted at s[i]; anything else, or the end of the statement, is a syntax
// error naming that token or the last one.
bool OnOff(const Toks& s, size_t i) {
    if (i >= s.size() || !(s[i].Is("on") || s[i].Is("off")))
        throw SyntaxErrorNear(i < s.size() ? s[i].Text : s.back().Text);
    return s[i].Is("on");
}

// Renders a value as text for PRINT, RAISERROR, WAITFOR and EXEC: NULL becomes an empty string,
// and a real uses fmt's shortest form, so 2.5 prints "2.5".
std::string TextOf(const Value& v) {
    switch (v.K) {
    case Cell::Integer:
        return std::to_string(v.I);
    case Cell::Real:
        return fmt::format("{}", v.D);
    case Cell::Null:
        return "";
    default:
        return v.S;
    }
}
} // namespace

// Runs SELECT <expr> and keeps only the first column of the first row; an empty result gives a
// default Value, and further rows are never stepped to.
Value Session::Evaluate(const Toks& s, size_t from, size_t to) {
    Translation t = Translate(s, from, to, *this);
    Refresh(t.UsesCatalog);
    StatementGuard guard{Prepare("SELECT " + t.Sql)};
    Bind(guard.Stmt);
    int rc = sqlite3_step(guard.Stmt);
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        ThrowSqlite(rc);
    Cell c = CellOfColumn(guard.Stmt, 0);
    return Value{c.K, c.I, c.D, std::string(c.S)};
}

// CASE WHEN makes both false and NULL yield 0, so an unknown condition counts as false.
bool Session::EvaluateCondition(const Toks& s, size_t from, size_t to) {
    Translation t = Translate(s, from, to, *this);
    Refresh(t.UsesCatalog);
    StatementGuard guard{Prepare("SELECT CASE WHEN " + t.Sql + " THEN 1 ELSE 0 END")};
    Bind(guard.Stmt);
    int rc = sqlite3_step(guard.Stmt);
    if (rc != SQLITE_ROW)
        ThrowSqlite(rc);
    return sqlite3_column_int(guard.Stmt, 0) == 1;
}

void Session::RunSet(const Toks& s, ResultSink& sink) {
    if (s.size() < 2)
        throw SyntaxErrorNear("SET", true);
    // SET @v = expr needs a declared variable (else MustDeclare) and at least one token after "=";
    // the new value replaces the old as Evaluate returns it, with no conversion to the declared
    // type.
    if (s[1].Kind == TokKind::Variable) {
        std::string name = LowerAscii(s[1].Value);
        auto it = Variables.find(name);
        if (it == Variables.end())
            throw MustDeclare(s[1].Text);
        if (s.size() < 4 || !s[2].IsOp("="))
            throw SyntaxErrorNear(s.size() > 2 ? s[2].Text : s[1].Text);
        it->second.Val = Evaluate(s, 3, s.size());
    } else if (s[1].Is("nocount")) {
        NoCount = OnOff(s, 2);
    } else if (s[1].Is("fmtonly")) {
        FmtOnly = OnOff(s, 2);
    } else if (s[1].Is("textsize") && s.size() > 2) {
        TextSize = std::stoi(s[2].Text);
    } else if (s[1].Is("identity_insert")) {
        // IDENTITY_INSERT is kept as a set of table object ids that RunInsert consults: ON adds
        // the table, OFF removes it. A table without an identity column fails with 8106, whose
        // message uses the schema as written.
        size_t i = 2;
        ObjectName name = ParseObjectName(s, i);
        auto table = TableOrThrow(name);
        if (!table->IdentityColumn())
            throw SqlError(
                {8106, 1, 16,
                 fmt::format("Table '{}.{}' does not have the identity property. Cannot perform SET "
                             "operation.",
                             name.Schema, table->Name)});
        if (OnOff(s, i))
            IdentityInsert.insert(table->ObjectId);
        else
            IdentityInsert.erase(table->ObjectId);
    }
    // Every other SET option is accepted and has no effect here.
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// DECLARE @a int [= expr], @b nvarchar(10) ...
void Session::RunDeclare(const Toks& s, ResultSink& sink) {
    // Each declaration is @name [AS] type [= expr], separated by commas; a type TypeFromTokens
    // cannot read gives 2715 naming the token where the type should start.
    size_t i = 1;
    while (i < s.size()) {
        if (s[i].Kind != TokKind::Variable)
            throw SyntaxErrorNear(s[i].Text);
        std::string name = LowerAscii(s[i].Value);
        ++i;
        if (i < s.size() && s[i].Is("as"))
            ++i;
        size_t typeAt = i;
        auto type = TypeFromTokens(s, i, s.size());
        if (!type)
            throw SqlError({2715, 3, 16,
                            fmt::format("Column, parameter, or variable #1: Cannot find data type {}.",
                                        typeAt < s.size() ? s[typeAt].Text : "")});
        // Redeclaring a name replaces its entry with the new type and an empty value.
        Variables[name] = Variable{*type, {}};
        if (i < s.size() && s[i].IsOp("=")) {
            // The initializer runs to the next comma outside parentheses: in "@a int = coalesce(1,
            // 2), @b int" the comma inside coalesce is at depth 1, so only the one after ")" ends
            // it.
            size_t end = i + 1;
            for (int depth = 0; end < s.size(); ++end) {
                if (s[end].IsOp("("))
                    ++depth;
                else if (s[end].IsOp(")"))
                    --depth;
                else if (depth == 0 && s[end].IsOp(","))
                    break;
            }
            Variables[name].Val = Evaluate(s, i + 1, end);
            i = end;
        }
        if (i < s.size() && s[i].IsOp(","))
            ++i;
    }
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

void Session::RunUse(const Toks& s, ResultSink& sink) {
    if (s.size() < 2 || !s[1].IsName())
        throw SyntaxErrorNear("USE", true);
    Use(s[1].Value, &sink);
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// PRINT sends its value as an informational message with number 0, state 1 and class 0.
void Session::RunPrint(const Toks& s, ResultSink& sink) {
    sink.Message({0, 1, 0, TextOf(Evaluate(s, 1, s.size()))}, false);
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// RAISERROR('text %s %d', severity, state, args...): an error from severity 11 on, a message below.
void Session::RunRaiserror(const Toks& s, ResultSink& sink) {
    if (s.size() < 3 || !s[1].IsOp("("))
        throw SyntaxErrorNear("RAISERROR", true);
    // Arguments are split at top-level commas between the opening parenthesis and its match, with
    // the closing parenthesis ending the last one: RAISERROR('x %d', 16, 1, 5) yields four values.
    size_t close = MatchingParen(s, 1, s.size());
    std::vector<Value> args;
    for (size_t start = 2, k = 2, depth = 0; k <= close; ++k) {
        if (k < close && s[k].IsOp("("))
            ++depth;
        else if (k < close && s[k].IsOp(")"))
            --depth;
        if (k == close || (depth == 0 && s[k].IsOp(","))) {
            args.push_back(Evaluate(s, start, k));
            start = k + 1;
        }
    }
    if (args.size() < 3)
        throw SyntaxErrorNear(")");
    std::string format = TextOf(args[0]), text;
    size_t next = 3;
    // Only %s, %d and %i are replaced, in order, with no width or flags; a placeholder without a
    // value becomes "(null)". With 'row %d of %s' and one extra argument 3, the text is "row 3 of
    // (null)".
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == 's' || format[i + 1] == 'd' || format[i + 1] == 'i')) {
            text += next < args.size() ? TextOf(args[next++]) : "(null)";
            ++i;
        } else {
            text += format[i];
        }
    }
    // Severity and state come from the integer field of their values; the error number is always
    // 50000.
    int severity = int(args[1].I), state = int(args[2].I);
    ServerMessage m{50000, state, severity, text};
    // Severity 11 and above is thrown; 10 and below goes out as a message and the statement
    // completes.
    if (severity > 10)
        throw SqlError(m, false);
    sink.Message(m, false);
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// THROW number, 'text', state: always an error of class 16 that ends the batch.
void Session::RunThrow(const Toks& s, ResultSink&) {
    std::vector<Value> args;
    // The same top-level comma split as RAISERROR, over every token after THROW; anything but
    // exactly three values is a syntax error.
    for (size_t start = 1, k = 1, depth = 0; k <= s.size(); ++k) {
        if (k < s.size() && s[k].IsOp("("))
            ++depth;
        else if (k < s.size() && s[k].IsOp(")"))
            --depth;
        if (k == s.size() || (depth == 0 && s[k].IsOp(","))) {
            args.push_back(Evaluate(s, start, k));
            start = k + 1;
        }
    }
    if (args.size() != 3)
        throw SyntaxErrorNear("THROW", true);
    throw SqlError({int(args[0].I), int(args[2].I), 16, TextOf(args[1])});
}

// WAITFOR DELAY 'hh:mm:ss[.mmm]': sleeps, but a cancel from the client ends it at once.
void Session::RunWaitfor(const Toks& s, ResultSink& sink) {
    if (s.size() < 3 || !s[1].Is("delay"))
        throw SyntaxErrorNear(s.size() > 1 ? s[1].Text : "WAITFOR");
    std::string text = TextOf(Evaluate(s, 2, s.size()));
    int h = 0, m = 0;
    double sec = 0;
    // The text must hold hours, minutes and seconds: '00:00:01.5' gives 1500 ms, while '00:01'
    // fails with 148.
    if (std::sscanf(text.c_str(), "%d:%d:%lf", &h, &m, &sec) != 3)
        throw SqlError({148, 1, 15, "Incorrect time syntax in time string used with WAITFOR."});
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(int64_t((h * 3600 + m * 60 + sec) * 1000));
    // Sleeping in 10 ms steps and polling between them lets a client cancel end the wait within
    // about one step; the delay itself can overrun by up to one step.
    while (std::chrono::steady_clock::now() < until) {
        if (sink.PollCancel())
            throw Cancelled();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// EXEC ('sql'), EXEC sp_executesql N'sql' [, N'@p int' [, @p = value ...]]; other procedures do not exist.
void Session::RunExec(const Toks& s, ResultSink& sink) {
    if (s.size() >= 3 && s[1].IsOp("(")) {
        // The parenthesized expression is evaluated to text and run as a batch of its own through
        // the same sink.
        Value sql = Evaluate(s, 2, MatchingParen(s, 1, s.size()));
        return RunList(SplitStatements(Lex(TextOf(sql))), sink);
    }
    size_t i = 1;
    // The status variable is stepped over and never assigned.
    if (i + 1 < s.size() && s[i].Kind == TokKind::Variable && s[i + 1].IsOp("="))
        i += 2; // EXEC @status = proc
    if (i >= s.size())
        throw SyntaxErrorNear("EXEC", true);
    size_t procAt = i;
    ObjectName procName = ParseObjectName(s, i);
    std::string proc = procName.Name;
    // An optional numeric argument, which may be negative, filters sys.datatype_info by DATA_TYPE;
    // none or 0 returns every row, so EXEC sp_datatype_info -9 adds "where DATA_TYPE = -9".
    if (EqualsNoCase(proc, "sp_datatype_info") || EqualsNoCase(proc, "sp_datatype_info_100")) {
        std::string filter = i < s.size() && s[i].Kind == TokKind::Number ? s[i].Text : "";
        if (i + 1 < s.size() && s[i].IsOp("-") && s[i + 1].Kind == TokKind::Number)
            filter = "-" + s[i + 1].Text;
        std::string sql = "select * from sys.datatype_info";
        if (!filter.empty() && filter != "0")
            sql += " where DATA_TYPE = " + filter;
        return RunQuery(Lex(sql), 0, sink);
    }
    i = procAt;
    // Apart from sp_datatype_info, only sp_executesql is known; every other name fails with 2812.
    if (!EqualsNoCase(proc, "sp_executesql") && !EqualsNoCase(proc, "sys.sp_executesql"))
        throw SqlError({2812, 62, 16, fmt::format("Could not find stored procedure '{}'.", proc)});
    std::vector<std::pair<size_t, size_t>> args;
    // Arguments become token ranges split at top-level commas; empty ranges are dropped.
    for (size_t start = i + 1, k = i + 1, depth = 0; k <= s.size(); ++k) {
        if (k < s.size() && s[k].IsOp("("))
            ++depth;
        else if (k < s.size() && s[k].IsOp(")"))
            --depth;
        if (k == s.size() || (depth == 0 && s[k].IsOp(","))) {
            if (k > start)
                args.emplace_back(start, k);
            start = k + 1;
        }
    }
    if (args.empty())
        throw SqlError({201, 4, 16,
                        "Procedure or function 'sp_executesql' expects parameter '@statement', which was not "
                        "supplied."});
    // The first argument is the statement; the second, the parameter declarations, is never read.
    // Later arguments are values, optionally written @name = value.
    std::string sql = TextOf(Evaluate(s, args[0].first, args[0].second));
    std::vector<Parameter> params;
    for (size_t a = 2; a < args.size(); ++a) {
        auto [from, to] = args[a];
        Parameter p;
        if (to - from >= 3 && s[from].Kind == TokKind::Variable && s[from + 1].IsOp("=")) {
            p.Name = s[from].Value;
            from += 2;
        }
        p.Val = Evaluate(s, from, to);
        // Parameter types come from the values, not from the declarations: an integer becomes
        // bigint, anything else nvarchar(4000).
        p.Type = p.Val.K == Cell::Integer ? SqlType{TypeId::BigInt} : SqlType{TypeId::NVarChar, 4000};
        params.push_back(p);
    }
    // The whole map is copied and restored on both normal and exceptional exit, so parameters and
    // variables declared inside do not outlive the call, and assignments inside to the caller's
    // variables are undone too.
    auto saved = Variables;
    for (const auto& p : params)
        Variables[LowerAscii(p.Name)] = Variable{p.Type, p.Val};
    try {
        RunList(SplitStatements(Lex(sql)), sink);
    } catch (...) {
        Variables = std::move(saved);
        throw;
    }
    Variables = std::move(saved);
}

} // namespace zandolin::tds
