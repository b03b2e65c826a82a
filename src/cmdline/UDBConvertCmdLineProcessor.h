#pragma once
// The command-line run of the database conversion: logs on to both databases (from command-line
// keys, or from the "SourceDB"/"TargetDB" sections of the session file), then runs a workspace of
// session files, one session file, or one SQL script file, and reports everything to the log.

#include "cmdline/UCmdLineProcessor.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBConvertObjectFactory;
class TDBLogon;
class TDBObjectFactory;

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
    ZANDOLIN_CLASS(TDBConvertCmdLineProcessor)
public:
    using TCmdLineProcessor::TCmdLineProcessor;

    // Not owned; either may be absent, and the two may be the same object.
    void SetSourceDBObjectFactory(TDBObjectFactory* factory) { SourceDBObjectFactory = factory; }
    void SetDestDBObjectFactory(TDBObjectFactory* factory) { DestDBObjectFactory = factory; }
    void SetSourceConvertObjectFactory(TDBConvertObjectFactory* factory) {
        SourceConvertObjectFactory = factory;
    }
    void SetDestConvertObjectFactory(TDBConvertObjectFactory* factory) { DestConvertObjectFactory = factory; }

    // Whether a parameter name, lower-cased, contains "database" or "server".
    static bool IsLogonParamName(std::string_view name);

protected:
    bool DoExecute() override;

private:
    bool CheckParams();
    bool ResolvePasswordSources();
    bool LogonBySessionFile(TDBLogon& logon, std::string_view section);
    // write_script, else workspace, else session, else the SQL file.
    void RunWhatWasAsked();
    // Unknown names, unused logon keys, nothing or too much to run: one message each.
    std::vector<std::string> ParamErrors() const;
    int SourceConnections() const;
    bool HasSomethingToRun() const;
    // Why tables= (with load_type= and save_session=) cannot run; empty when it can or is not given.
    std::string TablesParamsError() const;
    // The names of what to run that were given but would not run.
    std::vector<std::string_view> UnusedRunParams() const;
    bool HasOtherRunThanSession() const;
    void RefuseParams(const std::vector<std::string>& errors);
    bool Logon();
    // `current` is the logon being made, for the failure message.
    bool LogonSource(bool byCmd, const TDBLogon*& current);
    bool LogonTarget(bool byCmd, const TDBLogon*& current);
    void LogLogons();
    void WarnOfSharedPassword();
    bool HasCmdLogonParams() const;
    bool SessionFileHasSection(std::string_view section) const;
    void RunWorkspace();
    // Logs on for the workspace's session in SessionFile when it names its own logons; false when
    // it cannot run.
    bool LogonForSession();
    void LogWorkspaceSummary(int sessions, const std::vector<std::string>& failed);
    void RunSession();
    void WarnOfOtherTarget();
    std::vector<std::string> SessionKeyWarnings() const;
    void CheckSessionFileBeforeLogon() const;
    // Logs the session file, or why it cannot run.
    bool IsRunnableSessionFile();
    void WriteScript();
    void RunTables();
    void RunSqlFile();
    // A failed run removes a destination file it created that still holds no table.
    void DiscardNewTarget();
    void ExecuteSqlFile(TDBObjectFactory& factory);
    TDBObjectFactory* SqlFileFactory() const;
    void ChooseSqlFile();
    // Whether the run logs on to the database of the factory: a SQL file alone needs only its own.
    bool NeedsLogon(const TDBObjectFactory* factory) const;

    std::string WorkspaceFile;
    std::string SessionFile;
    std::string ScriptFile;
    std::string Tables; // the value of tables=
    std::string SqlFile;
    std::string SqlSide;
    std::string LogonFile;                    // the session file whose sections made the current logon
    bool TemporarySession = false;            // the session file is the tables= run's own, gone after it
    std::set<std::string> WarnedSessionFiles; // told that others may read their password
    TDBObjectFactory* SourceDBObjectFactory = nullptr;
    TDBObjectFactory* DestDBObjectFactory = nullptr;
    TDBConvertObjectFactory* SourceConvertObjectFactory = nullptr;
    TDBConvertObjectFactory* DestConvertObjectFactory = nullptr;
};

} // namespace zandolin
