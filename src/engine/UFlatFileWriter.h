#pragma once
// A file writer that writes text in a chosen encoding. Opening keeps an existing file of the same
// name as its ".bak" copy.
//
// Encodings (compared exactly): "UTF-8 + BOM", "Unicode" (UTF-16 LE with mark), "Unicode Big Endian"
// (UTF-16 BE with mark), "ANSI" and "UTF-8" (UTF-8 without mark); any other name, the empty one
// included, writes UTF-16 LE without mark.

#include "engine/UFileWriter.h"

#include <cstdio>
#include <string_view>

namespace zandolin {

class TFlatFileWriter : public TFileWriter {
    ZANDOLIN_CLASS(TFlatFileWriter)
public:
    ~TFlatFileWriter() override;

    // Closes the file. Raises EInOutError when the last bytes cannot be written.
    void AfterWork() override;
    bool IsOpen() const { return Stream != nullptr; }

    // The permission bits a new file is created with (less the umask).
    unsigned CreateMode = 0666;

protected:
    // Creates the missing folders, keeps an existing file as ".bak", creates the file and writes the
    // encoding's byte order mark. Raises EInOutError naming the file.
    void OpenFile();
    // Writes the UTF-8 text in the file's encoding. Raises EInOutError.
    void WriteText(std::string_view text);
    void CloseFile();

private:
    void WriteBytes(std::string_view bytes);

    std::FILE* Stream = nullptr; // owned
    bool Utf16 = false;
    bool BigEndian = false;
};

} // namespace zandolin
