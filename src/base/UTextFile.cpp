/*
 * Converts between the program's UTF-8 text and file bytes, and reads and writes files through
 * POSIX calls. Reading looks for a UTF-8, UTF-16LE or UTF-16BE byte order mark and converts UTF-16
 * through Utf16ToUtf8. Writing encodes back through Utf8ToUtf16, so text read and written again
 * with the reported encoding keeps its format. WriteFileAtomic writes a temporary file beside the
 * target, syncs it, renames it over the target and syncs the folder, keeping the old mode and,
 * where permitted, the old owner. Failures raise EInOutError with the file name and the system's
 * error text.
 */
#include "base/UTextFile.h"

#include "base/UException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zandolin {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEBom = "\xFF\xFE";
constexpr std::string_view Utf16BEBom = "\xFE\xFF";
// U+FFFD, the Unicode replacement character, stands in for input that is no valid code point.
constexpr char32_t ReplacementChar = 0xFFFD;

// Appends cp as one to four UTF-8 bytes chosen by its range; 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A trailing odd byte is dropped, since units rounds down. A high surrogate followed by a low one
// is joined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any unpaired surrogate
// becomes the replacement character.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    auto unitAt = [&](size_t i) -> char16_t {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    std::string out;
    out.reserve(bytes.size());
    const size_t units = bytes.size() / 2;
    for (size_t u = 0; u < units; ++u) {
        const char16_t unit = unitAt(2 * u);
        if (unit >= 0xD800 && unit <= 0xDBFF && u + 1 < units) {
            const char16_t low = unitAt(2 * (u + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++u;
                continue;
            }
        }
        AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? ReplacementChar : unit);
    }
    return out;
}

// Next code point of UTF-8 text; an invalid byte reads as one replacement character.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
    // Precondition: pos < text.size().
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    // The lead byte's high bits give the number of continuation bytes; a stray continuation byte
    // (0x80..0xBF) gets -1.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || pos + extra > text.size())
        return ReplacementChar;
    // Shifting 0x3F right by extra leaves the lead's payload bits: 5 for two-byte, 4 for
    // three-byte and 3 for four-byte sequences.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos]);
        // pos stays on the offending byte, so it is read again as the start of the next character
        // rather than swallowed.
        if ((next & 0xC0) != 0x80)
            return ReplacementChar;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    return cp > 0x10FFFF ? ReplacementChar : cp;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    // The byte order mark is always written first, so DecodeText recognises the result; code
    // points from 0x10000 are split into a surrogate pair, the inverse of Utf16ToUtf8.
    std::string out(bigEndian ? Utf16BEBom : Utf16LEBom);
    out.reserve(2 + text.size() * 2);
    auto put = [&](char16_t unit) {
        const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (size_t pos = 0; pos < text.size();) {
        const char32_t cp = NextCodePoint(text, pos);
        if (cp >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return out;
}

[[noreturn]] void RaiseFileError(std::string_view what, std::string_view fileName, int error) {
    throw EInOutError(fmt::format("{} \"{}\". {}", what, fileName, std::strerror(error)));
}

mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// Writes to the file a link points at, so the link stays a link.
std::string ResolveLink(const std::string& fileName) {
    std::error_code ec;
    // Only a link is resolved, so rename then replaces the target file and not the link.
    if (fs::is_symlink(fileName, ec))
        return fs::weakly_canonical(fileName, ec).string();
    return fileName;
}

// Loops because write may store fewer bytes than asked; EINTR retries, and a zero-byte write sets
// EIO so the caller always has an errno.
bool WriteAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Best effort: a file rewritten by another user (root editing a user's file) keeps its owner.
void KeepOwner(int fd, const struct stat& old) {
    // Nothing to do when the file already belongs to the effective user and group; a refused
    // fchown is ignored and the new file keeps the writer as owner.
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        return;
}

// fsync of the folder makes the rename itself durable; failures are ignored, since the content is
// already in place.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::string DecodeText(std::string_view bytes, TTextEncoding* encoding) {
    TTextEncoding found = TTextEncoding::Utf8;
    std::string text;
    // The UTF-8 mark is checked first and the two UTF-16 marks differ in their first byte, so at
    // most one branch applies; bytes without a mark are taken as UTF-8 without checking.
    if (bytes.starts_with(Utf8Bom)) {
        found = TTextEncoding::Utf8Bom;
        text = bytes.substr(Utf8Bom.size());
    } else if (bytes.starts_with(Utf16LEBom)) {
        found = TTextEncoding::Utf16LE;
        text = Utf16ToUtf8(bytes.substr(2), false);
    } else if (bytes.starts_with(Utf16BEBom)) {
        found = TTextEncoding::Utf16BE;
        text = Utf16ToUtf8(bytes.substr(2), true);
    } else {
        text = bytes;
    }
    if (encoding)
        *encoding = found;
    return text;
}

std::string EncodeText(std::string_view text, TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::Utf8Bom:
        return std::string(Utf8Bom) + std::string(text);
    case TTextEncoding::Utf16LE:
        return Utf8ToUtf16(text, false);
    case TTextEncoding::Utf16BE:
        return Utf8ToUtf16(text, true);
    case TTextEncoding::Utf8:
        break;
    }
    return std::string(text);
}

std::string ReadFileBytes(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        RaiseFileError("Cannot open file", fileName, errno);
    std::string bytes;
    char buffer[65536];
    // Reads in 64 KiB chunks until read returns 0, retrying after EINTR.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved before close, which could overwrite it.
            const int error = errno;
            ::close(fd);
            RaiseFileError("Cannot read file", fileName, error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::string ReadTextFile(const std::string& fileName, TTextEncoding* encoding) {
    return DecodeText(ReadFileBytes(fileName), encoding);
}

bool ReadTextFileIfExists(const std::string& fileName, std::string& text, TTextEncoding* encoding) {
    // Both outputs are reset first, so a missing file leaves empty text and Utf8; only ENOENT
    // counts as missing, and any other stat failure falls through to ReadTextFile, which raises
    // the real error.
    text.clear();
    if (encoding)
        *encoding = TTextEncoding::Utf8;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 && errno == ENOENT)
        return false;
    text = ReadTextFile(fileName, encoding);
    return true;
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes, std::optional<mode_t> mode) {
    const fs::path target = ResolveLink(fileName);
    // The temporary lives in the target's own folder, so rename stays on one filesystem, where it
    // replaces the target in one step.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp fills in the XXXXXX and creates the file exclusively, so an existing file of that
    // name is never reused.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        RaiseFileError("Cannot create file", fileName, errno);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // The mode comes from the argument, else the existing file's permission bits, else 0666 less
    // the umask: with umask 022 a new file gets 0644.
    const mode_t newMode = mode ? *mode : exists ? (old.st_mode & 07777) : (0666 & ~ProcessUmask());
    // Each later step runs only while error is 0, keeping the first failure's errno; close runs
    // regardless, so the descriptor is always released.
    int error = ::fchmod(fd, newMode) == 0 ? 0 : errno;
    if (exists)
        KeepOwner(fd, old);
    if (!error && !WriteAll(fd, bytes))
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    // On failure the temporary file is removed, and the target, never renamed over, keeps its old
    // content.
    if (error) {
        ::unlink(temp.c_str());
        RaiseFileError("Cannot write file", fileName, error);
    }
    SyncFolder(folder);
}

void WriteTextFileAtomic(const std::string& fileName, std::string_view text, TTextEncoding encoding,
                         std::optional<mode_t> mode) {
    WriteFileAtomic(fileName, EncodeText(text, encoding), mode);
}

void AppendToFile(const std::string& fileName, std::string_view bytes) {
    // 0600 applies only when O_CREAT creates the file; O_APPEND puts every write at the current
    // end.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        RaiseFileError("Cannot open file", fileName, errno);
    const bool ok = WriteAll(fd, bytes);
    // errno is taken before close can change it; when the write succeeded but close failed,
    // close's errno is reported instead.
    const int error = errno;
    if (::close(fd) != 0 || !ok)
        RaiseFileError("Cannot write file", fileName, ok ? errno : error);
}

void AppendTextLine(const std::string& fileName, std::string_view text) {
    std::string line(text);
    // "\r\n" matches the line ending that TStringList::Text writes.
    line += "\r\n";
    AppendToFile(fileName, line);
}

} // namespace zandolin
