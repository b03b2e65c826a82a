#pragma once
// What the command line and the window need from the maker of a product's sessions: recognising a
// session file, loading it, and the executor and outputer of a run.

#include "base/UObject.h"

#include <memory>
#include <string_view>

namespace zandolin {

class TConvertSession;
class TOutputer;
class TSessionExecutor;

class TSessionObjectFactory : public TObject {
    ZANDOLIN_CLASS(TSessionObjectFactory)
public:
    // By the file's extension alone.
    virtual bool IsSessionFile(std::string_view fileName) const = 0;
    // The session stored in the file, of the kind its contents (else its extension) name; listed
    // among the window's recent sessions when listAsRecent.
    virtual std::unique_ptr<TConvertSession> LoadSession(std::string_view fileName,
                                                         bool listAsRecent = true) = 0;
    // The executor that runs a session of the file.
    virtual std::unique_ptr<TSessionExecutor> NewSessionExecutor(std::string_view fileName) = 0;
    // The outputer of a run without a window, writing to logFile.
    virtual std::unique_ptr<TOutputer> NewOutputer(std::string_view fileName, std::string_view logFile) = 0;
};

} // namespace zandolin
