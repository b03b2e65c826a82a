/*
 * Builds the source and destination database object factories from the declared kinds and wraps
 * each in a conversion object factory that shares its connection. It then publishes all of them to
 * the source and destination option classes while the application object is built. Done undoes
 * this. The command-line run hands all four factories to the command-line processor, after --help,
 * --version and unknown options have been answered.
 */
#include "app/UDBConvertApp.h"

#include "base/UException.h"
#include "cmdline/UCmdLineUsage.h"
#include "cmdline/UConsole.h"
#include "cmdline/UDBConvertCmdLineProcessor.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBUtil.h"
#include "platform/UComponentVersions.h"
#include "platform/uni/UUniConnection.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"

#include <cstdio>

namespace zandolin {

namespace {

TDBConvertApp* TheDBConvertApp = nullptr;

bool IsConnected(TDBObjectFactory* factory) {
    return factory && factory->GetConnection() && factory->GetConnection()->Connected();
}

std::string DBInfo(TDBObjectFactory* factory) {
    // Empty for a missing factory or a closed connection; for a connected side of kind K the text
    // is "DB Type: K", then "\r\n", then "Version: " and the server version.
    if (!IsConnected(factory))
        return {};
    return "DB Type: " + factory->GetDBType() + "\r\n" +
           "Version: " + factory->GetConnection()->ServerVersion();
}

std::unique_ptr<TDBConvertObjectFactory> NewConvertObjectFactory(TDBObjectFactory* factory) {
    // A missing factory still yields a conversion factory, just one without a connection.
    auto convertFactory = std::make_unique<TDBConvertObjectFactory>();
    if (factory)
        convertFactory->SetConnection(factory->GetConnection());
    return convertFactory;
}

void Print(FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
}

} // namespace

TDBConvertApp::TDBConvertApp(std::vector<std::string> parameters) : TConvertApp(std::move(parameters)) {}

TDBConvertApp::~TDBConvertApp() {
    Destroy(); // while Done is still this class's
}

TDBConvertApp& TDBConvertApp::Instance() {
    if (TheDBConvertApp == nullptr)
        throw Exception("TDBConvertApp not create.");
    return *TheDBConvertApp;
}

void TDBConvertApp::InitSourceDBType() {
    SourceDBType = ExpandDBTypeAbbreviation(DeclaredSourceDBType());
}

void TDBConvertApp::InitDestDBType() {
    DestDBType = ExpandDBTypeAbbreviation(DeclaredDestDBType());
}

void TDBConvertApp::Init() {
    TheDBConvertApp = this;
    InitSourceDBType();
    InitDestDBType();
    // An empty declared kind leaves the side without a factory, so its pointer stays null and its
    // logon option and info come back null or empty.
    if (!SourceDBType.empty())
        OwnedSourceFactory = std::make_unique<TDBObjectFactory>(SourceDBType);
    SourceDBObjectFactory = OwnedSourceFactory.get();
    if (SharesDBObjectFactory()) {
        // Both pointers name one factory and OwnedDestFactory stays empty, so the shared factory
        // is freed only once.
        DestDBObjectFactory = SourceDBObjectFactory;
    } else {
        if (!DestDBType.empty())
            OwnedDestFactory = std::make_unique<TDBObjectFactory>(DestDBType);
        DestDBObjectFactory = OwnedDestFactory.get();
    }
    SourceConvertObjectFactory = NewConvertObjectFactory(SourceDBObjectFactory);
    DestConvertObjectFactory = NewConvertObjectFactory(DestDBObjectFactory);
    // Published in one step after every factory exists, so the option classes get complete pairs.
    PublishFactories(true);
}

void TDBConvertApp::Done() {
    // Unpublished first, so the option classes hold no pointers to the factories freed below.
    PublishFactories(false);
    SourceDBObjectFactory = nullptr;
    DestDBObjectFactory = nullptr;
    OwnedSourceFactory.reset();
    OwnedDestFactory.reset();
    SourceConvertObjectFactory.reset();
    DestConvertObjectFactory.reset();
    // Cleared only while it still names this object, so a later application object's registration
    // is kept.
    if (TheDBConvertApp == this)
        TheDBConvertApp = nullptr;
}

void TDBConvertApp::PublishFactories(bool set) const {
    TSourceOptions::SetSideFactories(set ? SourceDBObjectFactory : nullptr,
                                     set ? SourceConvertObjectFactory.get() : nullptr);
    TDestOptions::SetSideFactories(set ? DestDBObjectFactory : nullptr,
                                   set ? DestConvertObjectFactory.get() : nullptr);
}

TDBLogonOption* TDBConvertApp::GetSourceLogonOption() const {
    return SourceDBObjectFactory ? SourceDBObjectFactory->GetLogon()->GetLogonOption() : nullptr;
}

TDBLogonOption* TDBConvertApp::GetDestLogonOption() const {
    return DestDBObjectFactory ? DestDBObjectFactory->GetLogon()->GetLogonOption() : nullptr;
}

std::string TDBConvertApp::GetSourceDBInfo() const {
    return DBInfo(SourceDBObjectFactory);
}

std::string TDBConvertApp::GetDestDBInfo() const {
    return DBInfo(DestDBObjectFactory);
}

std::string TDBConvertApp::GetSystemInfo() const {
    std::string info = TConvertApp::GetSystemInfo();
    if (IsConnected(SourceDBObjectFactory))
        info += "\r\nSource DB Version: " + SourceDBObjectFactory->GetConnection()->ServerVersion();
    if (IsConnected(DestDBObjectFactory))
        info += "\r\nDest DB Version: " + DestDBObjectFactory->GetConnection()->ServerVersion();
    return info;
}

bool TDBConvertApp::RunCommandLine() {
    int exitCode = ceSuccess;
    // An answered option ends the run here: help and version leave exitCode at ceSuccess and
    // return true, while an unknown option returns false with ceSetupFailed.
    if (AnswersOption(exitCode)) {
        SetExitCode(exitCode);
        return exitCode == ceSuccess;
    }
    TDBConvertCmdLineProcessor processor(Parameters());
    processor.SetStartNotes(StartNotes());
    processor.SetSessionObjectFactory(SessionObjectFactory.get());
    processor.SetSourceDBObjectFactory(SourceDBObjectFactory);
    processor.SetDestDBObjectFactory(DestDBObjectFactory);
    processor.SetSourceConvertObjectFactory(SourceConvertObjectFactory.get());
    processor.SetDestConvertObjectFactory(DestConvertObjectFactory.get());
    const bool result = processor.Execute();
    // The exit code is the processor's, whatever Execute returned.
    SetExitCode(processor.GetExitCode());
    return result;
}

// Options are words starting with "-"; every other parameter is name=value.
bool TDBConvertApp::AnswersOption(int& exitCode) const {
    // Help and version are looked for across all parameters first, so "-x --help" prints help
    // instead of rejecting -x.
    for (const std::string& parameter : Parameters()) {
        if (parameter == "--help" || parameter == "-h") {
            Print(stdout,
                  CmdLineHelpText(AppName(), LogonKeySets(SourceDBObjectFactory, DestDBObjectFactory)));
            return true;
        }
        if (parameter == "--version") {
            Print(stdout, CmdLineVersionText(AppName(), GetComponentVersions()));
            return true;
        }
    }
    for (const std::string& parameter : Parameters()) {
        // The first word starting with "-" ends the scan, so later parameters are not checked; for
        // {"a=1", "b", "-q"}, b is warned about and then -q is rejected.
        if (parameter.starts_with('-')) {
            Print(stderr, AppName() + ": unknown option " + parameter + "\n" + CmdLineShortUsage(AppName()));
            exitCode = ceSetupFailed;
            return true;
        }
        // A parameter without "=" is only warned about and still reaches the processor.
        if (parameter.find('=') == std::string::npos)
            TConsole::WriteLine(AppName() + ": ignoring " + parameter + ": parameters are name=value");
    }
    return false;
}

} // namespace zandolin
