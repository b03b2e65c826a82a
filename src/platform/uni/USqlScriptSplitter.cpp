/*
 * Splits a script into trimmed statement strings. For SQLite the whole script goes through
 * SplitAtSemicolons. For SQL Server, SplitGoBatches first cuts it at GO lines, and each batch is
 * then kept whole if it declares variables or defines a module, or otherwise split at semicolons
 * too. Semicolon splitting follows TBlockDepth, which counts BEGIN and CASE against END so that a
 * ; inside a block stays put. AddStatement drops pieces that hold only blanks and comments.
 */
#include "platform/uni/USqlScriptSplitter.h"

#include "platform/uni/USqlScanner.h"
#include "platform/uni/USqlText.h"

#include <algorithm>
#include <array>

namespace zandolin {

namespace {

bool IsBlankRun(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool IsAnyOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return SameText(w, word); });
}

// The end of a GO line when `go` is a batch separator: only blanks before it on its line, and only
// blanks, a repeat count or a "--" comment after it.
size_t GoLineEnd(std::string_view text, const TSqlToken& go) {
    // Example: in SELECT 1, line feed, GO 2, GO sits at offset 9; the previous line feed is at 8,
    // so the line starts at 9 with nothing before GO.
    size_t lineStart = text.rfind('\n', go.Offset == 0 ? 0 : go.Offset - 1);
    lineStart = (lineStart == std::string_view::npos || go.Offset == 0) ? 0 : lineStart + 1;
    if (!IsBlankRun(text.substr(lineStart, go.Offset - lineStart)))
        return std::string_view::npos;
    size_t pos = go.Offset + go.Text.size();
    auto skip = [&](auto predicate) {
        while (pos < text.size() && predicate(text[pos]))
            ++pos;
    };
    skip([](char c) { return c == ' ' || c == '\t'; });
    skip([](char c) { return c >= '0' && c <= '9'; });
    skip([](char c) { return c == ' ' || c == '\t'; });
    if (text.substr(pos, 2) == "--")
        skip([](char c) { return c != '\n'; });
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    if (pos < text.size() && text[pos] != '\n')
        return std::string_view::npos;
    // The returned end is the line feed itself or the text's end, so the next batch begins with
    // that line end.
    return pos;
}

std::vector<std::string_view> SplitGoBatches(std::string_view text) {
    std::vector<std::string_view> batches;
    size_t batchStart = 0;
    for (const TSqlToken& token : ScanSql(text)) {
        // A GO inside quotes or comments is never a Word token, so it never splits; the Offset
        // check passes over words before the current batch start.
        if (token.Kind != TSqlTokenKind::Word || !SameText(token.Text, "GO") || token.Offset < batchStart)
            continue;
        size_t lineEnd = GoLineEnd(text, token);
        if (lineEnd == std::string_view::npos)
            continue;
        batches.push_back(text.substr(batchStart, token.Offset - batchStart));
        batchStart = lineEnd;
    }
    // This is the rest after the last GO; min keeps substr in range, and an empty rest is dropped
    // later by AddStatement.
    batches.push_back(text.substr(std::min(batchStart, text.size())));
    return batches;
}

std::vector<TSqlToken> CodeWords(const std::vector<TSqlToken>& tokens) {
    std::vector<TSqlToken> words;
    for (const TSqlToken& token : tokens)
        if (token.Kind == TSqlTokenKind::Word)
            words.push_back(token);
    return words;
}

bool DefinesModule(const std::vector<TSqlToken>& words) {
    size_t i = 0;
    if (words.empty() || !IsAnyOf(words[0].Text, {"CREATE", "ALTER"}))
        return false;
    ++i;
    // Example: CREATE OR ALTER PROCEDURE moves i from 1 to 3 before the object kind is checked.
    if (i + 1 < words.size() && SameText(words[i].Text, "OR") && SameText(words[i + 1].Text, "ALTER"))
        i += 2;
    return i < words.size() && IsAnyOf(words[i].Text, {"PROC", "PROCEDURE", "FUNCTION", "TRIGGER", "VIEW"});
}

bool KeepsBatchWhole(const std::vector<TSqlToken>& words) {
    // DECLARE anywhere in the batch, not only at its start, keeps the whole batch together.
    bool declares = std::any_of(words.begin(), words.end(),
                                [](const TSqlToken& w) { return SameText(w.Text, "DECLARE"); });
    return declares || DefinesModule(words);
}

bool HasCode(std::string_view text) {
    TSqlScanner scanner(text);
    TSqlToken token;
    while (scanner.Next(token))
        if (token.Kind != TSqlTokenKind::Space && token.Kind != TSqlTokenKind::Comment)
            return true;
    return false;
}

void AddStatement(std::vector<std::string>& statements, std::string_view text) {
    if (HasCode(text))
        statements.emplace_back(TrimView(text));
}

// Tracks BEGIN ... END and CASE ... END so that a ";" inside a block does not end the statement.
class TBlockDepth {
public:
    explicit TBlockDepth(TSqlDialect dialect) : FDialect(dialect) {}

    void StartStatement() {
        FDepth = 0;
        FLeading.clear();
    }

    // `next` is the word after `word` (empty when there is none).
    void Word(std::string_view word, std::string_view next) {
        // Only the first three words are kept, which is enough for CREATE TEMP TRIGGER.
        if (FLeading.size() < 3)
            FLeading.push_back(word);
        // CASE always opens a level; END closes one but never goes below zero.
        if (SameText(word, "CASE") || (SameText(word, "BEGIN") && BeginsBlock(next)))
            ++FDepth;
        else if (SameText(word, "END") && FDepth > 0)
            --FDepth;
    }

    bool Outside() const { return FDepth == 0; }

private:
    bool BeginsBlock(std::string_view next) const {
        if (FDialect == TSqlDialect::SqlServer)
            return !IsAnyOf(next, {"TRAN", "TRANSACTION", "DISTRIBUTED", "DIALOG", "CONVERSATION"});
        return InTrigger(); // elsewhere a SQLite BEGIN starts a transaction
    }

    bool InTrigger() const {
        if (FLeading.size() < 2 || !SameText(FLeading[0], "CREATE"))
            return false;
        if (SameText(FLeading[1], "TRIGGER"))
            return true;
        return FLeading.size() > 2 && IsAnyOf(FLeading[1], {"TEMP", "TEMPORARY"}) &&
               SameText(FLeading[2], "TRIGGER");
    }

    TSqlDialect FDialect;
    int FDepth = 0;
    std::vector<std::string_view> FLeading; // the first words of the statement
};

void SplitAtSemicolons(std::string_view batch, const std::vector<TSqlToken>& tokens, TSqlDialect dialect,
                       std::vector<std::string>& statements) {
    TBlockDepth blocks(dialect);
    size_t start = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TSqlToken& token = tokens[i];
        if (token.Kind == TSqlTokenKind::Word) {
            size_t next = i + 1;
            while (next < tokens.size() && tokens[next].Kind != TSqlTokenKind::Word &&
                   tokens[next].Kind != TSqlTokenKind::Symbol && tokens[next].Kind != TSqlTokenKind::Quoted)
                ++next;
            bool nextIsWord = next < tokens.size() && tokens[next].Kind == TSqlTokenKind::Word;
            blocks.Word(token.Text, nextIsWord ? tokens[next].Text : std::string_view());
        } else if (token.Kind == TSqlTokenKind::Symbol && token.Text == ";" && blocks.Outside()) {
            // The statement excludes the ;, and the next one starts just after it with fresh block
            // state.
            AddStatement(statements, batch.substr(start, token.Offset - start));
            start = token.Offset + 1;
            blocks.StartStatement();
        }
    }
    // Text after the last ; becomes the final statement.
    AddStatement(statements, batch.substr(start));
}

} // namespace

std::vector<std::string> SplitSqlScript(std::string_view script, TSqlDialect dialect) {
    std::vector<std::string> statements;
    if (dialect == TSqlDialect::SQLite) {
        SplitAtSemicolons(script, ScanSql(script), dialect, statements);
        return statements;
    }
    for (std::string_view batch : SplitGoBatches(script)) {
        std::vector<TSqlToken> tokens = ScanSql(batch);
        if (KeepsBatchWhole(CodeWords(tokens)))
            AddStatement(statements, batch);
        else
            SplitAtSemicolons(batch, tokens, dialect, statements);
    }
    return statements;
}

} // namespace zandolin
