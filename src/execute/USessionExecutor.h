#pragma once
// Base of the objects that run a loaded session and report what happens to an outputer.

#include "base/UObject.h"

namespace zandolin {

class TOutputer;
class TTaskSession;

class TSessionExecutor : public TObject {
    ZANDOLIN_CLASS(TSessionExecutor)
public:
    // The session and the outputer are not owned; both must outlive the run.
    virtual void SetSession(TTaskSession* session) { Session = session; }
    // Runs the whole session; false when the run was aborted outside its items.
    virtual bool Execute() = 0;
    // Asks a running Execute to end after the current record.
    virtual void Stop() = 0;

    void SetOutputer(TOutputer* outputer) { Outputer = outputer; }
    TTaskSession* GetSession() const { return Session; }
    TOutputer* GetOutputer() const { return Outputer; }

protected:
    TTaskSession* Session = nullptr;
    TOutputer* Outputer = nullptr;
};

} // namespace zandolin
