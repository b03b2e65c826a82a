#pragma once
// File and path helpers. Text files written here are UTF-8 and every written text ends with "\r\n";
// text read here honours a UTF-8 or UTF-16 byte order mark.

#include <string>
#include <string_view>

namespace zandolin {

// Replaces the file's content with text + "\r\n" (atomically); nothing for an empty file name.
// Raises EInOutError.
void SaveTextToFile(std::string_view text, const std::string& fileName);
// As SaveTextToFile, but returns an empty text on success and the failure's message otherwise.
std::string TrySaveTextToFile(std::string_view text, const std::string& fileName);
// Appends text + "\r\n", creating the file when missing; nothing for an empty file name.
void AppendLineToFile(std::string_view text, const std::string& fileName);
// The file's lines, each followed by "\r\n". Raises EInOutError.
std::string LoadTextFromFile(const std::string& fileName);
// Creates each missing folder of the path; failures are ignored.
void ForceFolders(const std::string& path);

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& path);

// "/a/b.tar.gz" -> "b.tar.gz", "/a/", ".gz", "b.tar".
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileExt(std::string_view path);
std::string FileNameWithoutExt(std::string_view path);
// Replaces (or adds) the extension; ext includes its dot, or is empty to drop the extension.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);

} // namespace zandolin
