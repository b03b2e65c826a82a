/*
 * Runs one session file for the command line and turns the outcome into an exit code. Run loads
 * the session, applies the source connections override, and makes the factory's outputer. When
 * ShowProgress is set, it wraps that outputer with the status-line one, then hands both to an
 * executor. A setup that fails gives ceSetupFailed, any failed item gives ceItemsFailed, and
 * otherwise the result is ceSuccess.
 */
#include "cmdline/UConvertSessionCmdHandler.h"

#include "base/UStrUtil.h"
#include "cmdline/UCmdLineProcessor.h"
#include "cmdline/UConsole.h"
#include "cmdline/UConsoleConvertOutputer.h"
#include "execute/UConvertOutputer.h"
#include "execute/UConvertSessionExecutor.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"

namespace zandolin {

namespace {

// On a terminal the factory's outputer is wrapped by one that also draws the status line.
std::unique_ptr<TOutputer> WithProgress(std::unique_ptr<TOutputer> outputer, const TConvertSession& session) {
    // Only a TConvertOutputer can be wrapped. Any other outputer is returned unchanged.
    auto* convertOutputer = dynamic_cast<TConvertOutputer*>(outputer.get());
    if (!convertOutputer)
        return outputer;
    // Ownership moves to a unique_ptr of the derived type. Releasing first keeps the object from
    // being deleted by both pointers.
    outputer.release();
    // The item name lambda holds the session by reference, so the session must outlive the
    // outputer. In Run, the session is declared before the outputer and is therefore destroyed
    // after it.
    return std::make_unique<TConsoleConvertOutputer>(
        std::unique_ptr<TConvertOutputer>(convertOutputer),
        [&session] { return session.GetSourceSetOptions().GetSourceOptions().GetItemName(); });
}

} // namespace

TConvertSessionCmdHandler::TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory)
    : Factory(factory), ShowProgress(TConsole::IsTerminal()) {}

int TConvertSessionCmdHandler::Run(std::string_view sessionFile, std::string_view logFile) {
    std::unique_ptr<TConvertSession> session = Factory.LoadSession(sessionFile, ListAsRecent);
    if (SourceConnections > 0)
        session->GetMiscOptions().SourceConnections = SourceConnections;
    std::unique_ptr<TOutputer> outputer = Factory.NewOutputer(sessionFile, logFile);
    outputer->SessionLogFile = Trim(session->GetMiscOptions().LogFile);
    if (ShowProgress)
        outputer = WithProgress(std::move(outputer), *session);
    TConvertSessionExecutor executor;
    executor.SetSession(session.get());
    executor.SetOutputer(outputer.get());
    // A false result means the run could not start. Failed items are told apart afterwards through
    // GetFailedItems.
    if (!executor.Execute())
        return ceSetupFailed;
    return executor.GetFailedItems().IsEmpty() ? ceSuccess : ceItemsFailed;
}

} // namespace zandolin
