#pragma once
// The rejected-row file of a conversion: every row that could not be written is copied, value by
// value as the reader gives it, into a delimited text file (UTF-8 with byte order mark) that the user
// can fix and load again. It is named after the destination table (its lower-case name followed by
// "_bad.csv") in a folder of the destination database within the folder "Zandolin" of the documents
// folder, so tables of the same name in two databases never share a file. It holds source data: the
// file is made 0600, the folders 0700. The file is opened at the first rejected row, and an earlier file of
// that name is kept as its ".bak" copy then; a conversion without rejected rows writes nothing and
// leaves an earlier file as it is.

#include "base/UObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDataReader;
class TTxtWriter;

class TBadFileCreator : public TObject {
    ZANDOLIN_CLASS(TBadFileCreator)
public:
    TBadFileCreator();
    ~TBadFileCreator() override;

    // The name of the folder of a destination database's files: its file name and a mark of its
    // full path ("shop.sqlite-1a2b3c4d").
    static std::string DatabaseFolderName(std::string_view destDatabase);
    // That folder in the folder "Zandolin" of the documents folder; "Zandolin/" itself without a
    // database. Makes the folder "Zandolin", not the database's.
    static std::string FolderFor(std::string_view destDatabase);
    // The file of the destination table of that database.
    static std::string FileNameFor(std::string_view destTable, std::string_view destDatabase = {});

    // Takes the reader's header choice and columns (reader not owned) and names the file after the
    // destination table and database.
    void SetReader(TDataReader* reader, std::string_view destTable, std::string_view destDatabase = {});
    // Several sources loaded into one table share its file: it stays open from the first of them to
    // the last instead of each replacing the one before. Set before each conversion: whether an
    // earlier source of the set wrote into the file, and whether a later one will.
    void SetSharedFile(bool withEarlierSource, bool withLaterSource);
    void StartCreate();
    // Copies the reader's current row. Failures are only logged: the conversion goes on.
    void WriteCurrentRow();
    // Appends the text and "\r\n" to the file, for writers that describe a failed row themselves.
    void WriteText(std::string_view text);
    // Closes the file unless it is kept open for the next source.
    void Close();

    const std::string& GetFileName() const { return FileName; }
    bool GetHasRows() const { return HasRows; }

private:
    void Open();
    void CloseFile();

    std::string FileName;
    bool HasRows = false;
    bool Opened = false;
    bool KeepsOpen = false;
    TDataReader* Reader = nullptr;
    int ColumnCount = 0;
    std::unique_ptr<TTxtWriter> Writer;
};

} // namespace zandolin
