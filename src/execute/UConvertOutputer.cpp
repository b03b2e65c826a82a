/*
 * Connects a converter status to this outputer's handlers. Attach points the status's five
 * callbacks at lambdas capturing this, and raises via CurrentStatus when no status was set. Detach
 * clears the callbacks, and does nothing when there is no status.
 */
#include "execute/UConvertOutputer.h"

#include "base/UException.h"
#include "execute/UConvertStatus.h"

namespace zandolin {

TConvertStatus& TConvertOutputer::CurrentStatus() const {
    if (!Status)
        throw Exception(std::string(ClassName()) + ": no convert status set");
    return *Status;
}

void TConvertOutputer::Attach() {
    TConvertStatus& status = CurrentStatus();
    status.OnError = [this] { HandleError(); };
    status.OnMessage = [this] { HandleMessage(); };
    status.OnStart = [this] { HandleStart(); };
    status.OnEnd = [this] { HandleEnd(); };
    status.OnProgress = [this] { HandleProgress(); };
}

void TConvertOutputer::Detach() {
    if (!Status)
        return;
    Status->OnError = nullptr;
    Status->OnMessage = nullptr;
    Status->OnStart = nullptr;
    Status->OnEnd = nullptr;
    Status->OnProgress = nullptr;
}

} // namespace zandolin
