#pragma once
// The application object of a conversion product: owns the session object factory, the session
// manager and the script maker for the whole run, and makes the session object factory reachable
// process-wide. Only one application object exists; it is built in two steps (construct, then
// Construct), because building its parts calls the overrides of the derived classes.

#include "base/UApp.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zandolin {

class TConvertSessionObjectFactory;
class TDBLogonOption;
class TLogonBatchFileCreator;
class TSessionManager;

class TConvertApp : public TApp {
    ZANDOLIN_CLASS(TConvertApp)
public:
    ~TConvertApp() override;

    // The application object; raises "TConvertApp not create." when there is none.
    static TConvertApp& Instance();

    // The inherited run, then the application object that Adopt took is freed.
    int Run() override;

    virtual void Init() {}
    virtual void Done() {}
    virtual void CreateSessionObjectFactory() = 0;
    virtual bool WantsDateTimeAsText() const { return false; }
    virtual TDBLogonOption* GetSourceLogonOption() const = 0;
    virtual TDBLogonOption* GetDestLogonOption() const = 0;

    TConvertSessionObjectFactory* GetSessionObjectFactory() const { return SessionObjectFactory.get(); }
    TSessionManager* GetSessionManager() const { return SessionManager.get(); }
    TLogonBatchFileCreator* GetLogonBatchFileCreator() const { return LogonBatchFileCreator.get(); }
    // The process-wide session object factory; null while no application object is built.
    static TConvertSessionObjectFactory* ProcessSessionObjectFactory();

protected:
    explicit TConvertApp(std::vector<std::string> parameters);

    // Builds the factories, the script maker and the session manager. False when another
    // application object exists, or when building failed (the failure is shown and nothing stays).
    bool Construct();
    // Releases what Construct built; the most derived class with a Done of its own calls it from
    // its destructor, while that Done can still run.
    void Destroy();
    // The application object made by a class-level accessor, freed at the end of Run.
    static void Adopt(std::unique_ptr<TConvertApp> app);
    static TConvertApp* Adopted();

    std::unique_ptr<TConvertSessionObjectFactory> SessionObjectFactory;
    std::unique_ptr<TSessionManager> SessionManager;
    std::unique_ptr<TLogonBatchFileCreator> LogonBatchFileCreator;

private:
    void BuildParts();

    bool Built = false;
};

} // namespace zandolin
