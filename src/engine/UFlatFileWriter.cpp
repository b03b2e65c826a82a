/*
 * Writes text files through a stdio stream laid over a raw descriptor, so a new file gets the
 * writer's CreateMode and close-on-exec. OpenFile expands the name, creates the folders, moves an
 * existing file aside, opens the file and picks the encoding that WriteText then applies to each
 * text. WriteBytes is the one path to the stream and refuses to write while it is closed.
 * AfterWork closes the file and checks for errors, while CloseFile and the destructor close it
 * silently.
 */
#include "engine/UFlatFileWriter.h"

#include "base/UException.h"
#include "base/UFileUtil.h"
#include "base/UTextFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

namespace zandolin {

namespace {

// Name is matched exactly, Bom is written once right after opening, and Utf16 with BigEndian
// chooses the converter in WriteText.
struct TEncodingInfo {
    std::string_view Name;
    std::string_view Bom;
    bool Utf16;
    bool BigEndian;
};

// "ANSI" is UTF-8 here: that is the system's code page on Linux.
constexpr std::array<TEncodingInfo, 5> Encodings{{
    {"UTF-8 + BOM", "\xEF\xBB\xBF", false, false},
    {"Unicode", "\xFF\xFE", true, false},
    {"Unicode Big Endian", "\xFE\xFF", true, true},
    {"ANSI", "", false, false},
    {"UTF-8", "", false, false},
}};
constexpr TEncodingInfo OtherEncoding{"", "", true, false};

// A linear search that returns the first entry with an equal name. The result refers to a static
// constant, so it never dangles.
const TEncodingInfo& FindEncoding(std::string_view name) {
    for (const TEncodingInfo& encoding : Encodings)
        if (encoding.Name == name)
            return encoding;
    return OtherEncoding;
}

[[noreturn]] void RaiseFileError(std::string_view what, std::string_view fileName, int error) {
    // The message is the action, the quoted file name and the system's text for the error number.
    throw EInOutError(fmt::format("{} \"{}\". {}", what, fileName, std::strerror(error)));
}

// An existing file of the name is kept as name + ".bak", replacing an older copy.
void KeepAsBackup(const std::string& fileName) {
    if (!FileExists(fileName))
        return;
    // The backup name is always the full name plus ".bak", whatever extension the file has.
    const std::string backup = fileName + ".bak";
    if (FileExists(backup) && std::remove(backup.c_str()) != 0)
        RaiseFileError("Cannot delete file", backup, errno);
    if (std::rename(fileName.c_str(), backup.c_str()) != 0)
        RaiseFileError("Cannot rename file", fileName, errno);
}

} // namespace

TFlatFileWriter::~TFlatFileWriter() {
    CloseFile();
}

void TFlatFileWriter::AfterWork() {
    // Stream is cleared before fclose, so neither CloseFile nor the destructor closes it again.
    // fclose releases the stream even when it reports an error.
    std::FILE* stream = Stream;
    Stream = nullptr;
    if (stream != nullptr && std::fclose(stream) != 0)
        RaiseFileError("Cannot write file", ExpandedFileName, errno);
}

void TFlatFileWriter::OpenFile() {
    // Reopening first closes any stream that is still open.
    CloseFile();
    ExpandFileName();
    ForceFolders(ExtractFilePath(ExpandedFileName));
    // The backup is made before the open truncates the file, so the old content survives in the
    // .bak copy.
    KeepAsBackup(ExpandedFileName);
    const int fd = ::open(ExpandedFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, CreateMode);
    Stream = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (Stream == nullptr) {
        // errno is saved before close, which could overwrite it.
        const int error = errno;
        // When fdopen fails, the descriptor is still open on its own and has to be closed here.
        if (fd >= 0)
            ::close(fd);
        RaiseFileError("Cannot create file", ExpandedFileName, error);
    }
    const TEncodingInfo& encoding = FindEncoding(Encoding);
    Utf16 = encoding.Utf16;
    BigEndian = encoding.BigEndian;
    // ANSI and UTF-8 have an empty mark, which WriteBytes skips.
    WriteBytes(encoding.Bom);
}

void TFlatFileWriter::WriteText(std::string_view text) {
    if (!Utf16) {
        WriteBytes(text);
        return;
    }
    // The converter puts a byte order mark in front, which belongs only at the start of the file.
    const std::string bytes = EncodeText(text, BigEndian ? TTextEncoding::Utf16BE : TTextEncoding::Utf16LE);
    WriteBytes(std::string_view(bytes).substr(2));
}

void TFlatFileWriter::WriteBytes(std::string_view bytes) {
    if (Stream == nullptr)
        throw EInOutError(fmt::format("File \"{}\" is not open", ExpandedFileName));
    // An empty text writes nothing. A short write raises an error with errno's text.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), Stream) != bytes.size())
        RaiseFileError("Cannot write file", ExpandedFileName, errno);
}

void TFlatFileWriter::CloseFile() {
    if (Stream != nullptr)
        std::fclose(Stream);
    Stream = nullptr;
}

} // namespace zandolin
