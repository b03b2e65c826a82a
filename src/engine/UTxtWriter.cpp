/*
 * Builds each row in Line before writing it. BeginRecord resets the row, StartField puts the
 * delimiter before every field but the first, and Write appends CR LF and writes the row.
 */
#include "engine/UTxtWriter.h"

namespace zandolin {

void TTxtWriter::BeforeWork() {
    OpenFile();
    if (!WriteHeader)
        return;
    BeginRecord();
    // FieldsInLine only fills the index argument, which SetValue ignores.
    for (const std::string& name : FieldNames)
        SetValue(FieldsInLine, name);
    Write();
}

void TTxtWriter::BeginRecord() {
    Line.clear();
    FieldsInLine = 0;
}

void TTxtWriter::SetValue(int, std::string_view text) {
    StartField();
    AppendQuoted(text);
}

void TTxtWriter::SetSourceValue(int index, std::string_view text, bool isNull) {
    if (isNull)
        StartField();
    else
        SetValue(index, text);
}

void TTxtWriter::Write() {
    Line += "\r\n";
    WriteText(Line);
}

void TTxtWriter::StartField() {
    if (FieldsInLine++ > 0)
        Line += Delimiter;
}

// Line breaks stay inside the quotes, as delimited-text readers expect them; only the quote
// character itself needs escaping.
void TTxtWriter::AppendQuoted(std::string_view text) {
    Line += Quote;
    if (Quote.empty()) {
        Line += text;
        return;
    }
    // Copies the text between quote occurrences and doubles each one, so a"b becomes "a""b". When
    // find gives npos, the last substr runs to the end.
    for (size_t start = 0;;) {
        const size_t quote = text.find(Quote, start);
        Line += text.substr(start, quote - start);
        if (quote == std::string_view::npos)
            break;
        Line += Quote + Quote;
        start = quote + Quote.size();
    }
    Line += Quote;
}

} // namespace zandolin
