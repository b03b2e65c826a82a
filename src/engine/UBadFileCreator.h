#pragma once
// The rejected-row file of a conversion: every row that could not be written is copied, value by
// value as the reader gives it, into a delimited text file (UTF-8 with byte order mark) that the user
// can fix and load again. The file is opened at the first rejected row; a conversion without one
// leaves no file behind, not even an earlier one of the same name.

#include "app/UObject.h"

#include <memory>
#include <string>

namespace zandolin {

class TDataReader;
class TTxtWriter;

class TBadFileCreator : public TObject {
    ZANDOLIN_CLASS(TBadFileCreator)
public:
    TBadFileCreator();
    ~TBadFileCreator() override;

    // Takes the reader's rejected-row file name, header choice and columns (reader not owned).
    void SetReader(TDataReader* reader);
    void StartCreate();
    // Copies the reader's current row. Failures are only logged: the conversion goes on.
    void WriteCurrentRow();
    // Appends the text and "\r\n" to the file, for writers that describe a failed row themselves.
    void WriteText(std::string_view text);
    // Closes the file, and deletes it when no row was written.
    void Close();

    const std::string& GetFileName() const { return FileName; }
    bool GetHasRows() const { return HasRows; }

private:
    void Open();
    // FileName, or the same name in the documents folder when no file can be created there.
    std::string WritableFileName() const;

    std::string FileName;
    bool HasRows = false;
    bool Opened = false;
    TDataReader* Reader = nullptr;
    int ColumnCount = 0;
    std::unique_ptr<TTxtWriter> Writer;
};

} // namespace zandolin
