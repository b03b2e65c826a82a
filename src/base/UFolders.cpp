/*
 * Finds the per-user folders from the environment and the XDG conventions. When those are missing
 * it falls back to the password database and to fixed names under home. The config and
 * documents-app folders are built on GetConfigHome and GetDocumentsFolder. Only GetConfigFolder
 * and GetDocumentsAppFolder create anything on disk, with owner-only mode. GetConfigFolder raises
 * when its folder is still missing after creation; GetDocumentsAppFolder does not check.
 */
#include "base/UFolders.h"

#include "base/UException.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandolin {

namespace {

namespace fs = std::filesystem;

// A variable that is unset and one set to empty text both give "".
std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string path) {
    // A size above 1 keeps the root "/" whole; "/home/u//" -> "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A value of user-dirs.dirs: "$HOME/Documents" or an absolute path, in double quotes.
std::string ExpandUserDir(std::string value, const std::string& home) {
    // Quotes are removed only when they close both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    // "$HOME/Docs" becomes home + "/Docs" (substr(5) keeps the slash). "$HOMEX" is left as it is
    // and is then rejected as relative.
    if (value == "$HOME" || value.starts_with("$HOME/"))
        value = home + value.substr(5);
    // A relative or empty result gives "", so the caller falls back to the next source.
    return value.starts_with('/') ? WithoutTrailingSlash(value) : std::string();
}

std::string DocumentsFromUserDirs(const std::string& home) {
    // A file that cannot be opened makes getline fail at once, giving "".
    std::ifstream file(GetConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first line that starts with the key wins; a commented-out line does not match.
        if (line.starts_with(key))
            return ExpandUserDir(line.substr(key.size()), home);
    }
    return {};
}

// Creates the missing folders of the path, each readable by its owner only: the data folders hold
// saved logons, session dumps and known SSH hosts. Folders that exist keep their mode.
void CreateOwnerOnlyFolders(const fs::path& folder) {
    fs::path path;
    // Iterating a path yields the root "/" first, whose mkdir fails with EEXIST and is passed
    // over. A trailing "/" yields an empty last part, which is skipped.
    for (const fs::path& part : folder) {
        path /= part;
        // The loop stops quietly at the first other failure; GetConfigFolder detects it
        // afterwards.
        if (!part.empty() && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

} // namespace

std::string GetHomeFolder() {
    std::string home = EnvValue("HOME");
    if (home.empty())
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    // With neither HOME nor a password entry, the root folder is used.
    return WithoutTrailingSlash(home.empty() ? "/" : home);
}

std::string GetConfigHome() {
    const std::string configured = EnvValue("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG convention requires.
    if (configured.starts_with('/'))
        return WithoutTrailingSlash(configured);
    return GetHomeFolder() + "/.config";
}

std::string GetDocumentsAppFolder() {
    const std::string folder = GetDocumentsFolder() + "/Zandolin";
    CreateOwnerOnlyFolders(folder);
    return folder + "/";
}

std::string GetConfigFolderPath() {
    return GetConfigHome() + "/" + std::string(ConfigFolderName) + "/";
}

std::string GetConfigFolder() {
    const std::string folder = GetConfigFolderPath();
    CreateOwnerOnlyFolders(folder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw Exception("Cannot create \"" + folder + "\"");
    return folder;
}

std::string GetDocumentsFolder() {
    const std::string home = GetHomeFolder();
    // The environment value may be quoted or start with $HOME, just like a user-dirs.dirs entry.
    std::string documents = ExpandUserDir(EnvValue("XDG_DOCUMENTS_DIR"), home);
    if (documents.empty())
        documents = DocumentsFromUserDirs(home);
    if (!documents.empty())
        return documents;
    std::error_code ec;
    if (fs::is_directory(home + "/Documents", ec))
        return home + "/Documents";
    return home;
}

std::string GetExecutablePath() {
    std::error_code ec;
    // Only on Linux's /proc does this link name the running executable; any error gives "".
    const fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

} // namespace zandolin
