/*
 * Path helpers work on "/"-separated strings without touching the disk. File helpers hand writing
 * to WriteFileAtomic and AppendTextLine and reading to ReadTextFile, then pass the loaded text
 * through TStringList.
 */
#include "base/UFileUtil.h"

#include "base/UException.h"
#include "base/UStringList.h"
#include "base/UTextFile.h"

#include <filesystem>

namespace zandolin {

namespace {

// Position of the extension's dot in the file name part, or npos.
size_t ExtensionPos(std::string_view path) {
    // A dot counts as an extension only when it comes after the last slash: "/a.b/c" has none,
    // "/a/b.tar.gz" gives ".gz".
    const size_t pos = path.find_last_of("./");
    return pos != std::string_view::npos && path[pos] == '.' ? pos : std::string_view::npos;
}

} // namespace

void SaveTextToFile(std::string_view text, const std::string& fileName) {
    if (fileName.empty())
        return;
    std::string content(text);
    // The "\r\n" is added even when the text already ends with one.
    content += "\r\n";
    WriteFileAtomic(fileName, content);
}

std::string TrySaveTextToFile(std::string_view text, const std::string& fileName) {
    try {
        SaveTextToFile(text, fileName);
        return {};
    } catch (const Exception& e) {
        // Only exceptions derived from Exception become the returned message; any others
        // propagate.
        return e.Message();
    }
}

void AppendLineToFile(std::string_view text, const std::string& fileName) {
    if (!fileName.empty())
        AppendTextLine(fileName, text);
}

std::string LoadTextFromFile(const std::string& fileName) {
    TStringList lines;
    // Splitting into lines and joining them again rewrites every line end as "\r\n".
    lines.SetText(ReadTextFile(fileName));
    return lines.Text();
}

void ForceFolders(const std::string& path) {
    std::error_code ignored;
    // Failures are swallowed; a caller that needs the folder must check DirectoryExists.
    std::filesystem::create_directories(path, ignored);
}

bool FileExists(const std::string& fileName) {
    std::error_code ec;
    // Also false for a directory or when the path cannot be examined.
    return std::filesystem::is_regular_file(fileName, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    // A path ending in "/" gives an empty name: "/a/" -> "".
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
    const size_t slash = path.rfind('/');
    // The trailing slash is kept, and a name without a folder gives "".
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t dot = ExtensionPos(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string FileNameWithoutExt(std::string_view path) {
    return ExtractFileName(ChangeFileExt(path, ""));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const size_t dot = ExtensionPos(path);
    // With no extension, substr(0, npos) keeps the whole path and ext is appended: "/a/b" with
    // ".txt" -> "/a/b.txt".
    return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string result(path);
    // An empty path becomes "/".
    if (!result.ends_with('/'))
        result += '/';
    return result;
}

} // namespace zandolin
