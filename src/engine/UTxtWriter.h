#pragma once
// Writes rows as delimited text: every value between quote characters, an inner quote doubled, so
// that a value holding the delimiter, a quote or a line break reads back as the same one field. A
// NULL is an empty, unquoted field, apart from an empty text, which is written as two quotes.

#include "engine/UFlatFileWriter.h"

#include <string>

namespace zandolin {

class TTxtWriter : public TFlatFileWriter {
    ZANDOLIN_CLASS(TTxtWriter)
public:
    // Opens the file and writes the header line when WriteHeader is set.
    void BeforeWork() override;
    void BeginRecord() override;
    void SetValue(int index, std::string_view text) override;
    void SetSourceValue(int index, std::string_view text, bool isNull) override;
    void Write() override;

    std::string Line; // the row being built
    std::string Delimiter = ",";
    std::string Quote = "\"";
    bool WriteHeader = false;

private:
    void StartField();
    void AppendQuoted(std::string_view text);

    int FieldsInLine = 0;
};

} // namespace zandolin
