#pragma once
// What the main window asks of one side: log it off, whether it is connected, and how to name it.

#include "base/UObject.h"

#include <string>

namespace zandolin {

class TDBObjectFactory;

class TDBFacade : public TObject {
    ZANDOLIN_CLASS(TDBFacade)
public:
    void SetFactory(TDBObjectFactory* factory) { Factory = factory; }
    // Closes the connection and its tunnel; true when the connection is closed afterwards.
    bool Logoff();
    bool IsConnected() const;
    // user "@" server ":" port ":" database, for the window caption.
    std::string GetConnectionDescription() const;

private:
    TDBObjectFactory* Factory = nullptr;
};

} // namespace zandolin
