#pragma once
// An outputer of one item's conversion: Attach points the five events of the converter's status
// at the five handlers. The status must not raise events after its outputer is gone: Detach
// first when the outputer dies before the status.

#include "execute/UOutputer.h"

namespace zandolin {

class TConvertStatus;

class TConvertOutputer : public TOutputer {
    ZANDOLIN_CLASS(TConvertOutputer)
public:
    void SetStatus(TConvertStatus* status) { Status = status; }
    TConvertStatus* GetStatus() const { return Status; }

    void Attach() override;
    // Clears the status's events again.
    void Detach();

    virtual void HandleError() = 0;
    virtual void HandleMessage() = 0;
    virtual void HandleStart() = 0;
    virtual void HandleEnd() = 0;
    virtual void HandleProgress() = 0;

protected:
    // The status; raises when none was given.
    TConvertStatus& CurrentStatus() const;

    TConvertStatus* Status = nullptr; // not owned; the converter's
};

} // namespace zandolin
