/*
 * Holds statement parameters and turns `:name` text into `?` markers. A parameter keeps its value
 * as an int64, a double or a view. Copied text and bytes live in the parameter's own buffer, while
 * Ref setters and AssignRef leave the view pointing at outside memory. The list matches names
 * without regard to case. Rebuild carries existing parameter objects over when the names change,
 * so their values and addresses survive a new statement text.
 */
#include "platform/uni/UUniParams.h"

#include "platform/uni/USqlScanner.h"
#include "platform/uni/USqlText.h"
#include "platform/uni/UUniError.h"

#include <fmt/format.h>

namespace zandolin {

// FBuffer keeps its contents and capacity; only FRep decides which stored value is read.
void TUniParam::Clear() {
    FDataType = ftUnknown;
    FRep = TUniValueRep::Null;
    FView = {};
}

void TUniParam::SetNull(TFieldType type) {
    Clear();
    FDataType = type;
}

void TUniParam::SetText(std::string_view text, TFieldType type) {
    SetView(text, true, TUniValueRep::Text, type);
}

void TUniParam::SetTextRef(std::string_view text, TFieldType type) {
    SetView(text, false, TUniValueRep::Text, type);
}

void TUniParam::SetBytes(std::string_view bytes, TFieldType type) {
    SetView(bytes, true, TUniValueRep::Bytes, type);
}

void TUniParam::SetBytesRef(std::string_view bytes, TFieldType type) {
    SetView(bytes, false, TUniValueRep::Bytes, type);
}

void TUniParam::SetFloat(double value) {
    FDataType = ftFloat;
    FRep = TUniValueRep::Double;
    FDouble = value;
    // Emptying the view makes View() read empty for numbers.
    FView = {};
}

void TUniParam::SetInt(int64_t value, TFieldType type) {
    FDataType = type;
    FRep = TUniValueRep::Int64;
    FInt = value;
    FView = {};
}

void TUniParam::AssignRef(const TUniParam& other) {
    FDataType = other.FDataType;
    FRep = other.FRep;
    FInt = other.FInt;
    FDouble = other.FDouble;
    FView = other.FView;
}

// With `copy` false only the view is stored, so the caller's memory must outlive the run.
void TUniParam::SetView(std::string_view data, bool copy, TUniValueRep rep, TFieldType type) {
    FDataType = type;
    FRep = rep;
    if (copy) {
        FBuffer.assign(data); // keeps its capacity, so same-sized values do not allocate again
        // The view points at FBuffer, so the next copied value overwrites what an earlier view or
        // an AssignRef copy showed.
        FView = FBuffer;
    } else {
        FView = data;
    }
}

TUniParam* TUniParams::FindParam(std::string_view name) const {
    for (auto& param : FItems)
        if (SameText(param->Name(), name))
            return param.get();
    return nullptr;
}

TUniParam& TUniParams::ParamByName(std::string_view name) const {
    if (TUniParam* param = FindParam(name))
        return *param;
    throw EUniError(fmt::format("Parameter '{}' not found", name));
}

// Each name is checked against the new list first, so {"id", "ID", "name"} gives two parameters
// and drops the later "ID".
void TUniParams::Rebuild(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TUniParam>> items;
    for (const std::string& name : names) {
        bool listed = false;
        for (auto& item : items)
            listed = listed || SameText(item->Name(), name);
        if (listed)
            continue;
        std::unique_ptr<TUniParam> param;
        for (auto& old : FItems)
            if (old && SameText(old->Name(), name))
                param = std::move(old);
        // A name not seen before gets a fresh parameter with no value and no type.
        items.push_back(param ? std::move(param) : std::make_unique<TUniParam>(name));
    }
    FItems = std::move(items);
}

namespace {

bool StartsParamName(const TSqlToken& token) {
    if (token.Kind != TSqlTokenKind::Word)
        return false;
    char c = token.Text.front();
    // A name must not start with a digit, '@', '#' or '$', so the colon in a text like "10:30"
    // outside quotes is not taken as a marker.
    return !(c >= '0' && c <= '9') && c != '@' && c != '#' && c != '$';
}

} // namespace

TParsedSql ParseSqlParams(std::string_view sql) {
    TParsedSql parsed;
    parsed.Sql.reserve(sql.size());
    std::vector<TSqlToken> tokens = ScanSql(sql);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TSqlToken& token = tokens[i];
        bool colon = token.Kind == TSqlTokenKind::Symbol && token.Text == ":";
        // "::" is copied whole, so a cast such as "x::int" is not read as a parameter named int.
        if (colon && i + 1 < tokens.size() && tokens[i + 1].Text == ":") {
            parsed.Sql += "::";
            ++i;
        } else if (colon && i + 1 < tokens.size() && StartsParamName(tokens[i + 1])) {
            parsed.Sql += '?';
            parsed.Markers.emplace_back(tokens[i + 1].Text);
            ++i;
        } else {
            parsed.Sql += token.Text;
        }
    }
    return parsed;
}

} // namespace zandolin
