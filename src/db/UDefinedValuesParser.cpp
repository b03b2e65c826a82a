/*
 * Implements the substitution variables of a SQL text as steps that all work on the shared FText
 * and FValues. ParseDefines collects name=value pairs from DEFINE lines into FValues and removes
 * those definitions from FText. ReplaceReferences does nothing until ParseDefines has filled
 * FValues; it then puts the defined values in for "&&name" by regular expression. Macros and
 * SetMacro work on what is left through the SQL scanner, so an "&" inside quotes or comments is
 * not a macro. AskValue forwards to the caller-supplied Prompt.
 */
#include "db/UDefinedValuesParser.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "platform/uni/USqlScanner.h"

// The code unit width must be defined before pcre2.h is included; 8 selects the byte-wide
// functions used on the UTF-8 text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <algorithm>
#include <pcre2.h>

namespace zandolin {

namespace {

// One compiled expression and the spans of its matches.
class TRegex {
public:
    explicit TRegex(std::string_view pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // PCRE2_UTF treats pattern and subjects as UTF-8; on a failed compile the error code and
        // offset are dropped and only the pattern is reported.
        Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &error,
                             &offset, nullptr);
        if (!Code)
            throw Exception("Invalid regular expression: " + std::string(pattern));
        // One match block is made per expression and reused by every FindAll call.
        Match = pcre2_match_data_create_from_pattern(Code, nullptr);
    }
    ~TRegex() {
        pcre2_match_data_free(Match);
        pcre2_code_free(Code);
    }
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    struct TSpan {
        size_t Begin, End;           // the whole match
        size_t GroupBegin, GroupEnd; // group 1, when the expression has one
    };
    std::vector<TSpan> FindAll(std::string_view text) const {
        std::vector<TSpan> spans;
        PCRE2_SIZE start = 0;
        // Searching resumes from the end of the previous match until no match remains.
        while (start <= text.size() && pcre2_match(Code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                                                   text.size(), start, 0, Match, nullptr) > 0) {
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(Match);
            // Without a capture group the group span collapses to the match start and is empty.
            bool group = pcre2_get_ovector_count(Match) > 1;
            spans.push_back({v[0], v[1], group ? v[2] : v[0], group ? v[3] : v[0]});
            // An empty match would make no progress, so the next search starts one past it; a
            // zero-length match at 5 resumes at 6.
            start = v[1] > v[0] ? v[1] : v[1] + 1;
        }
        return spans;
    }

private:
    pcre2_code* Code;
    pcre2_match_data* Match;
};

const TRegex& DefineExpression() {
    // Compiled once, on first use. "DEFINE" is matched case-sensitively anywhere in the line and
    // the match runs to the line's end, so text before it is not part of the definition.
    static const TRegex expression("DEFINE.*");
    return expression;
}

const TRegex& ReferenceExpression() {
    // Group 1 captures the name after "&&", which ReplaceReferences looks up in FValues.
    static const TRegex expression("&&([\\d|\\w]+)");
    return expression;
}

std::string NormaliseDefinition(std::string text) {
    // Blanks next to "=" are removed so "x = 1" becomes the single token "x=1".
    text = ReplaceAll(text, " =", "=");
    return ReplaceAll(text, "= ", "=");
}

// Lines of `text` with their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // A line keeps its "\n"; the last line may have none, and an empty text gives no lines.
        size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

std::vector<std::string> SplitDefinitionTokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::string token;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted) {
            if (!token.empty())
                tokens.push_back(std::move(token));
            token.clear();
        } else
            token += c;
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

TDefinedValuesParser::TDefinedValuesParser() = default;
TDefinedValuesParser::~TDefinedValuesParser() = default;

void TDefinedValuesParser::ParseDefines() {
    FValues.clear();
    std::string remaining;
    for (std::string_view line : Lines(FText)) {
        // The expression runs on the line without its end, so a "\r" is not taken into the last
        // value.
        std::string_view content = WithoutLineEnd(line);
        std::vector<TRegex::TSpan> matches = DefineExpression().FindAll(content);
        if (matches.empty()) {
            remaining += line;
            continue;
        }
        // the definition is no statement: it leaves the text that runs
        remaining += content.substr(0, matches.front().Begin);
        // The line end goes back in, so the lines after a DEFINE keep their numbers.
        remaining += line.substr(content.size());
        // "DEFINE a = 1 b=\"x y\"" normalises to "DEFINE a=1 b=\"x y\"", splits into "DEFINE",
        // "a=1" and "b=x y", and stores a -> 1 and b -> x y.
        std::string definition = NormaliseDefinition(std::string(content.substr(matches.front().Begin)));
        std::vector<std::string> tokens = SplitDefinitionTokens(definition);
        // Token 0 holds the DEFINE word; a token without "=" or starting with "=" is ignored, and
        // a later definition of a name overwrites an earlier one.
        for (size_t i = 1; i < tokens.size(); ++i) {
            size_t equals = tokens[i].find('=');
            if (equals != std::string::npos && equals > 0)
                FValues[tokens[i].substr(0, equals)] = tokens[i].substr(equals + 1);
        }
    }
    // A second call finds no DEFINE left in the text and so leaves FValues empty.
    FText = std::move(remaining);
}

void TDefinedValuesParser::ReplaceReferences() {
    // Without values nothing changes, not even references to names that were never defined.
    if (FValues.empty())
        return;
    std::string result;
    size_t copied = 0;
    for (const TRegex::TSpan& match : ReferenceExpression().FindAll(FText)) {
        // A name that is not defined is skipped, and its reference stays in the span copied later.
        auto value = FValues.find(FText.substr(match.GroupBegin, match.GroupEnd - match.GroupBegin));
        if (value == FValues.end())
            continue;
        // Text between the previous replaced match and this one is copied, then the value stands
        // in for the whole "&&name".
        result.append(FText, copied, match.Begin - copied);
        result += value->second;
        copied = match.End;
    }
    // The tail after the last replaced reference, or the whole text when none was replaced.
    result.append(FText, copied);
    FText = std::move(result);
}

namespace {

// Each "&name"/"&&name" outside quotes and comments: the span of the reference and the name.
struct TMacroUse {
    size_t Begin, End;
    std::string Name;
};

std::vector<TMacroUse> MacroUses(std::string_view text) {
    std::vector<TMacroUse> uses;
    std::vector<TSqlToken> tokens = ScanSql(text);
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Only an "&" the scanner reports as a symbol counts, so one inside a string literal or
        // comment is ignored.
        if (tokens[i].Kind != TSqlTokenKind::Symbol || tokens[i].Text != "&")
            continue;
        size_t first = i;
        // A second "&" joins the same use, so "&&x" and "&x" both name macro x.
        if (i + 1 < tokens.size() && tokens[i + 1].Kind == TSqlTokenKind::Symbol && tokens[i + 1].Text == "&")
            ++i;
        // An "&" not followed by a word is no macro and is skipped.
        if (i + 1 >= tokens.size() || tokens[i + 1].Kind != TSqlTokenKind::Word)
            continue;
        const TSqlToken& name = tokens[++i];
        // The span runs from the first "&" to the end of the name; SetMacro replaces exactly this
        // range.
        uses.push_back({tokens[first].Offset, name.Offset + name.Text.size(), std::string(name.Text)});
    }
    return uses;
}

} // namespace

std::vector<std::string> TDefinedValuesParser::Macros() const {
    std::vector<std::string> names;
    for (const TMacroUse& use : MacroUses(FText))
        if (std::find(names.begin(), names.end(), use.Name) == names.end())
            names.push_back(use.Name);
    return names;
}

void TDefinedValuesParser::SetMacro(const std::string& name, const std::string& value) {
    std::string result;
    size_t copied = 0;
    // Each call scans the current text afresh, so an "&name" inside a value inserted by an earlier
    // call is found by the next one.
    for (const TMacroUse& use : MacroUses(FText)) {
        if (use.Name != name)
            continue;
        result.append(FText, copied, use.Begin - copied);
        result += value;
        copied = use.End;
    }
    result.append(FText, copied);
    FText = std::move(result);
}

std::string TDefinedValuesParser::AskValue(const std::string& name) const {
    // Without a Prompt the answer is empty, the same as a cancel.
    return Prompt ? Prompt(name) : std::string();
}

} // namespace zandolin
