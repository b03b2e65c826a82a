#pragma once
// A folder of the run's own under the system's temporary folder, removed with everything in it when
// the run ends. The run holds a lock on the folder while it lives; a run that was killed leaves a
// folder that nobody holds, and the next run that makes one of the same kind removes it.

#include <string>
#include <string_view>

namespace zandolin {

class TTempRunFolder {
public:
    // prefix: the start of the folder's name ("zandolin-tables-"), which also names its kind.
    explicit TTempRunFolder(std::string_view prefix);
    ~TTempRunFolder();
    TTempRunFolder(const TTempRunFolder&) = delete;
    TTempRunFolder& operator=(const TTempRunFolder&) = delete;

    const std::string& Path() const { return Folder; }
    std::string File(std::string_view name) const { return Folder + "/" + std::string(name); }

    // Removes the folders of the kind in tempFolder that are this user's and that no run holds: those
    // that hold a file, and empty ones older than a few minutes (an empty one may be one that another
    // run has just made and not yet locked).
    static void RemoveAbandoned(const std::string& tempFolder, std::string_view prefix);

private:
    std::string Folder;
    int LockFd = -1;
};

} // namespace zandolin
