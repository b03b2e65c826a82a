#pragma once
// Text files as the program exchanges them: read honouring a UTF-8 or UTF-16 byte order mark (else
// UTF-8), written atomically so that a failed write never leaves a half-written file behind.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zandolin {

enum class TTextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

// The text of the bytes as UTF-8, without the byte order mark; encoding receives what was found.
std::string DecodeText(std::string_view bytes, TTextEncoding* encoding = nullptr);
// The UTF-8 text in the given encoding, with its byte order mark where it has one.
std::string EncodeText(std::string_view text, TTextEncoding encoding);

// The file's bytes. Raises EInOutError naming the file.
std::string ReadFileBytes(const std::string& fileName);
// The file's text as UTF-8. Raises EInOutError naming the file.
std::string ReadTextFile(const std::string& fileName, TTextEncoding* encoding = nullptr);
// As ReadTextFile, but a missing file gives false (and an empty text) instead of an error.
bool ReadTextFileIfExists(const std::string& fileName, std::string& text, TTextEncoding* encoding = nullptr);

// Replaces the file's content through a temporary file in the same folder (written, synced, renamed).
// The file keeps its mode unless mode is given; a new file gets mode, else the usual 0666 less umask.
// Raises EInOutError naming the file; the old content is then untouched.
void WriteFileAtomic(const std::string& fileName, std::string_view bytes,
                     std::optional<mode_t> mode = std::nullopt);
void WriteTextFileAtomic(const std::string& fileName, std::string_view text,
                         TTextEncoding encoding = TTextEncoding::Utf8,
                         std::optional<mode_t> mode = std::nullopt);

// Appends the bytes, creating the file when missing, readable by its owner only (what is appended
// to is a log or rows); a file that exists keeps its mode. Raises EInOutError naming the file.
void AppendToFile(const std::string& fileName, std::string_view bytes);
// Appends text + "\r\n".
void AppendTextLine(const std::string& fileName, std::string_view text);

} // namespace zandolin
