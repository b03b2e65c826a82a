#include "cmdline/UDBConvertCmdLineProcessor.h"

#include "base/UException.h"
#include "base/UFileUtil.h"
#include "base/ULogger.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "base/UTextFile.h"
#include "cmdline/UCmdLineParams.h"
#include "cmdline/UCmdLineUsage.h"
#include "cmdline/UConsole.h"
#include "cmdline/UConvertSessionCmdHandler.h"
#include "cmdline/ULogonBatchOptions.h"
#include "cmdline/UPasswordSources.h"
#include "cmdline/USessionKeyCheck.h"
#include "cmdline/USqlFileRunner.h"
#include "cmdline/UTablesSession.h"
#include "cmdline/UTempRunFolder.h"
#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USessionKeys.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <optional>
#include <utility>

namespace zandolin {

namespace {

struct TSqlFileParam {
    std::string_view Name;
    std::string_view Side;
};

// The first of these with a value names the script and the side it runs on.
constexpr std::array<TSqlFileParam, 3> SqlFileParams = {{
    {SourceSqlParam.Name, "source"},
    {DestSqlParam.Name, "dest"},
    {SqlParam.Name, "check"},
}};

// The section that holds the conversion in every kind of session file.
constexpr std::string_view SessionSection = "Load";

std::string FullPath(const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

// Where a logon to a server went, for its failure message; nothing for a database that is a file
// or one reached through a tunnel (the tunnel's messages name its host).
// The logon key of a database that the short key password= stands in for.
std::optional<TLogonKey> SharedPasswordKey(const TDBObjectFactory& factory) {
    for (const TLogonKey& key : factory.GetLogon()->GetLogonOption()->GetCmdLineKeys())
        if (key.ShortName == "password")
            return key;
    return std::nullopt;
}

std::string ServerOf(const TDBLogon& logon) {
    const TUniConnection& connection = *logon.GetConnection();
    if (connection.Server().empty() || logon.GetLogonOption()->UseSSH)
        return {};
    return fmt::format("\r\nServer: {}, port: {}", connection.Server(), connection.Port());
}

// The logon to store in the session file. One from the session file is stored as it was read; one
// from the command line as the connection took it, so that it logs on the same way from any folder:
// canonical values, and a database file by its full path.
TDBLogonOption* LogonToStore(const TDBLogon& logon, bool byCmd) {
    if (!byCmd)
        return logon.GetLogonOption();
    TUniConnection& connection = *logon.GetConnection();
    if (connection.ProviderName() == "SQLite")
        connection.SetDatabase(FullPath(connection.Database()));
    TDBLogonOption* option = logon.GetLogonOption();
    option->ReadFrom(connection, *logon.GetSSHConnection());
    return option;
}

// NUL bytes after the byte order mark make a file no text the INI reader can take (UTF-16 saved
// without a byte order mark, a binary file): every key would read as missing.
void CheckIsText(const std::string& fileName) {
    if (ReadTextFile(fileName).find('\0') != std::string::npos)
        throw Exception("session file: " + fileName +
                        " cannot be read as text: it holds NUL bytes (UTF-16 without a byte order mark, "
                        "or not a text file). Save it as UTF-8, or as UTF-16 with a byte order mark.");
}

TStringList ReadLines(const std::string& fileName) {
    TStringList lines;
    lines.SetText(ReadTextFile(fileName));
    return lines;
}

} // namespace

bool TDBConvertCmdLineProcessor::IsLogonParamName(std::string_view name) {
    return IsLogonSwitchName(name);
}

bool TDBConvertCmdLineProcessor::DoExecute() {
    SessionFile = GetParamValue(SessionParam.Name);
    WorkspaceFile = GetParamValue(WorkspaceParam.Name);
    ScriptFile = GetParamValue(WriteScriptParam.Name);
    Tables = GetParamValue(TablesParam.Name);
    ChooseSqlFile();
    if (!CheckParams() || !ResolvePasswordSources()) {
        NoteExitCode(ceSetupFailed);
        return false;
    }
    CheckSessionFileBeforeLogon();
    if (!Logon()) {
        NoteExitCode(ceSetupFailed);
        DiscardNewTarget();
        return false;
    }
    try {
        RunWhatWasAsked();
    } catch (const std::exception&) {
        // A session that cannot be loaded ends the run: the file it created goes too.
        NoteExitCode(ceSetupFailed);
        DiscardNewTarget();
        throw;
    }
    if (GetExitCode() != ceSuccess)
        DiscardNewTarget();
    return true;
}

void TDBConvertCmdLineProcessor::RunWhatWasAsked() {
    if (!ScriptFile.empty())
        WriteScript();
    else if (!WorkspaceFile.empty())
        RunWorkspace();
    else if (!SessionFile.empty())
        RunSession();
    else if (!Tables.empty())
        RunTables();
    else
        RunSqlFile();
}

void TDBConvertCmdLineProcessor::DiscardNewTarget() {
    if (DestDBObjectFactory && DestDBObjectFactory != SourceDBObjectFactory)
        DestDBObjectFactory->GetLogon()->DiscardCreatedDatabase();
}

// Refuses, before anything logs on, what cannot run as asked.
bool TDBConvertCmdLineProcessor::CheckParams() {
    if (const std::vector<std::string> errors = ParamErrors(); !errors.empty()) {
        RefuseParams(errors);
        return false;
    }
    // The logons would come from it: say that it is missing rather than that it has no logon.
    const bool logsOnFromSession = (SourceDBObjectFactory || DestDBObjectFactory) && !HasCmdLogonParams();
    if (logsOnFromSession && !SessionFile.empty() && !FileExists(SessionFile)) {
        Log().Error("session file: " + SessionFile + " not exists.");
        return false;
    }
    return true;
}

// Passwords given by file, environment or terminal take their place among the parameters, in memory.
bool TDBConvertCmdLineProcessor::ResolvePasswordSources() {
    try {
        ResolvePasswords(Params, PasswordKeys(LogonKeySets(SourceDBObjectFactory, DestDBObjectFactory)));
        return true;
    } catch (const std::exception& e) {
        RefuseParams({e.what()});
        return false;
    }
}

std::vector<std::string> TDBConvertCmdLineProcessor::ParamErrors() const {
    const std::vector<TLogonKeySet> logons = LogonKeySets(SourceDBObjectFactory, DestDBObjectFactory);
    std::vector<std::string> errors = UnknownParamErrors(Params, logons);
    if (std::string unused = UnusedLogonKeysError(Params, logons); !unused.empty())
        errors.push_back(std::move(unused));
    if (!errors.empty())
        return errors;
    if (std::string tables = TablesParamsError(); !tables.empty())
        errors.push_back(std::move(tables));
    else if (HasCmdLogonParams() && (!GetParamValue(SshPasswordParam.Name).empty() ||
                                     !GetParamValue(PasswordFileKey(SshPasswordParam.Name)).empty()))
        errors.push_back(
            "ssh_password= is the password of the SSH tunnel of a session file's logon sections; a "
            "logon on the command line uses no tunnel.");
    else if (!GetParamValue(SourceConnectionsParam.Name).empty() && SourceConnections() < 1)
        errors.push_back(
            fmt::format("Invalid value \"{}\" of source_connections: it takes a number from 1 on",
                        GetParamValue(SourceConnectionsParam.Name)));
    else if (!HasSomethingToRun())
        errors.push_back(
            "Nothing to run: give session=, workspace=, tables=, source_sql=, dest_sql= or sql=.");
    else if (!ScriptFile.empty() && (SessionFile.empty() || HasOtherRunThanSession()))
        errors.push_back("write_script= writes the script of one session: give session=, and no workspace=, "
                         "source_sql=, dest_sql= or sql=.");
    else if (ScriptFile.empty())
        for (std::string_view unused : UnusedRunParams())
            errors.push_back(fmt::format(
                "{}= would not run: a run runs one of workspace=, session=, tables=, "
                "source_sql=, dest_sql= or sql= (beside workspace=, session= only gives the logon).",
                unused));
    return errors;
}

// Of the names of what to run, the first given runs; session= beside workspace= gives its logon
// when no logon keys do. Every other one given would be skipped.
std::vector<std::string_view> TDBConvertCmdLineProcessor::UnusedRunParams() const {
    std::vector<std::string_view> given;
    for (std::string_view name : {WorkspaceParam.Name, SessionParam.Name, TablesParam.Name,
                                  SourceSqlParam.Name, DestSqlParam.Name, SqlParam.Name})
        if (!GetParamValue(name).empty())
            given.push_back(name);
    if (given.size() < 2)
        return {};
    const bool sessionGivesLogon =
        given[0] == WorkspaceParam.Name && given[1] == SessionParam.Name && !HasCmdLogonParams();
    return {given.begin() + (sessionGivesLogon ? 2 : 1), given.end()};
}

// tables= and the parameters that go with it, as far as they can be checked before the logon.
std::string TDBConvertCmdLineProcessor::TablesParamsError() const {
    const std::string loadType = GetParamValue(LoadTypeParam.Name);
    const std::string saveAs = GetParamValue(SaveSessionParam.Name);
    if (Tables.empty() && !GetParamValue(CopyViewsParam.Name).empty())
        return "copy_views= goes with tables=.";
    if (Tables.empty())
        return loadType.empty() && saveAs.empty() ? std::string()
                                                  : "load_type= and save_session= go with tables=.";
    try {
        ParseTableChoice(Tables);
    } catch (const std::exception& e) {
        return e.what();
    }
    if (BatchLoadType(loadType).empty())
        return fmt::format("Invalid value \"{}\" of load_type: it takes {}", loadType, BatchLoadTypes);
    if (const std::string views = Trim(GetParamValue(CopyViewsParam.Name));
        !views.empty() && views != "0" && views != "1")
        return fmt::format("Invalid value \"{}\" of copy_views: it takes 0 or 1", views);
    if (!saveAs.empty() && ExtractFileExt(saveAs) != ".ula")
        return "save_session= names a .ula session file: " + saveAs;
    if ((SourceDBObjectFactory || DestDBObjectFactory) && !HasCmdLogonParams())
        return "tables= logs on with the logon keys of both databases (mssql_server=, mssql_database=, "
               "sqlite_database= ...; see --help).";
    return {};
}

// 0 when not given (the session's setting stands), -1 when it is no number.
int TDBConvertCmdLineProcessor::SourceConnections() const {
    const std::string value = Trim(GetParamValue(SourceConnectionsParam.Name));
    return value.empty() ? 0 : TryStrToInt(value).value_or(-1);
}

bool TDBConvertCmdLineProcessor::HasSomethingToRun() const {
    return !SessionFile.empty() || HasOtherRunThanSession();
}

bool TDBConvertCmdLineProcessor::HasOtherRunThanSession() const {
    if (!WorkspaceFile.empty() || !Tables.empty())
        return true;
    for (const TSqlFileParam& param : SqlFileParams)
        if (!GetParamValue(param.Name).empty())
            return true;
    return false;
}

// Mistaken parameters are a person's typing: besides the log they always reach standard error,
// with the usage.
void TDBConvertCmdLineProcessor::RefuseParams(const std::vector<std::string>& errors) {
    for (const std::string& error : errors) {
        Log().Error(error);
        if (!GetLogFileName().empty())
            TConsole::WriteLine(ProgramName() + ": error: " + error);
    }
    TConsole::WriteLine(TrimRight(CmdLineShortUsage(ProgramName())));
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (!SourceDBObjectFactory && !DestDBObjectFactory)
        return true;
    LogonFile.clear();
    const bool byCmd = HasCmdLogonParams();
    // A workspace without a logon of its own: each session logs on when it runs.
    if (!WorkspaceFile.empty() && SessionFile.empty() && !byCmd)
        return true;
    const TDBLogon* current = nullptr;
    try {
        if (NeedsLogon(SourceDBObjectFactory) && !LogonSource(byCmd, current))
            return false;
        if (NeedsLogon(DestDBObjectFactory) && DestDBObjectFactory != SourceDBObjectFactory &&
            !LogonTarget(byCmd, current))
            return false;
    } catch (const std::exception& e) {
        Log().Error(e.what() + (current ? ServerOf(*current) : std::string()));
        return false;
    }
    LogLogons();
    if (byCmd)
        WarnOfSharedPassword();
    LogonFile = byCmd ? std::string() : SessionFile;
    return true;
}

// The run's log starts with what it reads and where it writes.
void TDBConvertCmdLineProcessor::LogLogons() {
    if (NeedsLogon(SourceDBObjectFactory))
        Log().Info("Source DB: " + SourceDBObjectFactory->GetLogon()->GetLogonName());
    if (NeedsLogon(DestDBObjectFactory) && DestDBObjectFactory != SourceDBObjectFactory)
        Log().Info("Target DB: " + DestDBObjectFactory->GetLogon()->GetLogonName());
}

// The short key password= serves both databases, so a user who gives it for the server also
// encrypts the SQLite file with it; other tools then cannot open the file without that key.
void TDBConvertCmdLineProcessor::WarnOfSharedPassword() {
    if (!SourceDBObjectFactory || !DestDBObjectFactory || DestDBObjectFactory == SourceDBObjectFactory)
        return;
    const std::optional<TLogonKey> targetKey = SharedPasswordKey(*DestDBObjectFactory);
    const std::optional<TLogonKey> sourceKey = SharedPasswordKey(*SourceDBObjectFactory);
    if (!targetKey || !sourceKey || Trim(GetParamValue(targetKey->ShortName)).empty() ||
        !Trim(GetParamValue(targetKey->Name)).empty())
        return;
    Warn(fmt::format("The target database {} is encrypted with the password of {}=, which serves both "
                     "databases: other programs open the file only with that key. Give the server's "
                     "password as {}= to leave the file unencrypted, or {}= for a key of the file's own.",
                     DestDBObjectFactory->GetLogon()->GetLogonName(), targetKey->ShortName, sourceKey->Name,
                     targetKey->Name));
}

bool TDBConvertCmdLineProcessor::LogonSource(bool byCmd, const TDBLogon*& current) {
    TDBLogon& logon = *SourceDBObjectFactory->GetLogon();
    current = &logon;
    if (byCmd)
        return logon.LogonByCmd(Params);
    if (SessionFileHasSection("SourceDB"))
        return LogonBySessionFile(logon, "SourceDB");
    if (DestDBObjectFactory == SourceDBObjectFactory && SessionFileHasSection("TargetDB"))
        return LogonBySessionFile(logon, "TargetDB");
    Log().Error("Can not logon Source DB, no cmd params, no ini values.");
    return false;
}

bool TDBConvertCmdLineProcessor::LogonTarget(bool byCmd, const TDBLogon*& current) {
    TDBLogon& logon = *DestDBObjectFactory->GetLogon();
    current = &logon;
    logon.SetCreatesMissingDatabase(true);
    if (byCmd)
        return logon.LogonByCmd(Params);
    if (SessionFileHasSection("TargetDB"))
        return LogonBySessionFile(logon, "TargetDB");
    Log().Error("Can not logon Target DB, no cmd params, no ini values.");
    return false;
}

// A session file that others may read while it holds a password runs, with a warning (once a file).
bool TDBConvertCmdLineProcessor::LogonBySessionFile(TDBLogon& logon, std::string_view section) {
    if (WarnedSessionFiles.insert(FullPath(SessionFile)).second)
        if (const std::string warning = ReadableSessionPasswordWarning(SessionFile); !warning.empty())
            Warn(warning);
    logon.SetGivenSSHPassword(GetParamValue(SshPasswordParam.Name));
    return logon.LogonByIni(SessionFile, section);
}

bool TDBConvertCmdLineProcessor::HasCmdLogonParams() const {
    for (int i = 0; i < Params.Count(); ++i)
        if (IsLogonParamName(Params.Names(i)))
            return true;
    return false;
}

bool TDBConvertCmdLineProcessor::SessionFileHasSection(std::string_view section) const {
    if (SessionFile.empty())
        return false;
    for (const std::string& name : TMyIniFile(SessionFile).SectionNames())
        if (SameText(name, section))
            return true;
    return false;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
    if (!FileExists(WorkspaceFile)) {
        Log().Error("workspace file: " + WorkspaceFile + " not exists.");
        NoteExitCode(ceSetupFailed);
        return;
    }
    Log().Info(WorkspaceFile);
    std::vector<std::string> failed;
    int sessions = 0;
    for (const std::string& line : ReadLines(WorkspaceFile)) {
        // Blank lines and "#" comment lines name no session.
        if (Trim(line).empty() || Trim(line).starts_with('#'))
            continue;
        SessionFile = line;
        const int failuresBefore = GetFailureCount();
        if (LogonForSession())
            RunSession();
        ++sessions;
        if (GetFailureCount() != failuresBefore)
            failed.push_back(line);
    }
    LogWorkspaceSummary(sessions, failed);
}

// The sessions' own lines are far apart in a long log: the end says how the workspace went.
void TDBConvertCmdLineProcessor::LogWorkspaceSummary(int sessions, const std::vector<std::string>& failed) {
    const int failedCount = static_cast<int>(failed.size());
    Log().Info(fmt::format("Workspace {}: {} sessions, {} converted, {} failed.", WorkspaceFile, sessions,
                           sessions - failedCount, failedCount));
    for (const std::string& session : failed)
        Log().Info("Failed: " + session);
}

// A session of a workspace that holds its own logon sections runs over them, unless logon keys are
// given on the command line; one without them runs over the logon of the keys, or of the sections
// of the file that session= names.
bool TDBConvertCmdLineProcessor::LogonForSession() {
    if (HasCmdLogonParams() || !FileExists(SessionFile))
        return true;
    CheckIsText(SessionFile);
    const bool ownLogon = SessionFileHasSection("SourceDB") || SessionFileHasSection("TargetDB");
    const std::string logonFile = ownLogon ? SessionFile : GetParamValue(SessionParam.Name);
    if (logonFile.empty()) {
        Log().Error("Can not logon for session file " + SessionFile +
                    ": it has no [SourceDB] and [TargetDB] sections, and neither logon keys nor session= "
                    "give a logon.");
        NoteExitCode(ceSetupFailed);
        return false;
    }
    if (logonFile == LogonFile)
        return true;
    if (GetExitCode() != ceSuccess)
        DiscardNewTarget();
    const std::string session = std::exchange(SessionFile, logonFile);
    CheckSessionFileBeforeLogon();
    const bool loggedOn = Logon();
    SessionFile = session;
    if (!loggedOn)
        NoteExitCode(ceSetupFailed);
    return loggedOn;
}

void TDBConvertCmdLineProcessor::RunSession() {
    if (!IsRunnableSessionFile())
        return;
    for (const std::string& warning : SessionKeyWarnings())
        Warn(warning);
    WarnOfOtherTarget();
    TConvertSessionCmdHandler handler(*SessionObjectFactory);
    handler.SetSourceConnections(SourceConnections());
    handler.SetListAsRecent(!TemporarySession);
    try {
        NoteExitCode(handler.Run(SessionFile, LogFileName));
    } catch (const EUniError& e) {
        // The server refused a statement of the session (its own query, say) while it was read: that
        // is failed work, as a failed item is, not a mistake of the file or the parameters.
        Log().Error(e.what());
        NoteExitCode(ceItemsFailed);
    }
}

// Raises for a misspelt key of the session's [Load] section, or of a logon section it logs on from,
// naming each; a warning for each other unknown key.
std::vector<std::string> TDBConvertCmdLineProcessor::SessionKeyWarnings() const {
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> sections = {
        {SessionSection, {SessionLoadKeys.begin(), SessionLoadKeys.end()}}};
    if (!HasCmdLogonParams())
        for (std::string_view section : {"SourceDB", "TargetDB"})
            sections.push_back({section, {SessionLogonKeys.begin(), SessionLogonKeys.end()}});
    TSessionKeyFindings all;
    for (const auto& [section, known] : sections) {
        TSessionKeyFindings findings = CheckSessionKeys(SessionFile, section, known);
        all.Misspelt.insert(all.Misspelt.end(), findings.Misspelt.begin(), findings.Misspelt.end());
        all.Unknown.insert(all.Unknown.end(), findings.Unknown.begin(), findings.Unknown.end());
    }
    if (!all.Misspelt.empty())
        throw Exception(fmt::format("{}", fmt::join(all.Misspelt, "\r\n")));
    return all.Unknown;
}

// A session file that is no text, or that has a misspelt key (its logon sections' included: a
// misspelt Port= would make the logon fail with a message about port 1433), is refused before the
// logon, so that the message names the mistake.
void TDBConvertCmdLineProcessor::CheckSessionFileBeforeLogon() const {
    if (SessionFile.empty() || !FileExists(SessionFile))
        return;
    CheckIsText(SessionFile);
    if (SessionObjectFactory->IsSessionFile(SessionFile))
        SessionKeyWarnings();
}

// Logon keys replace the session's own sections: a session that names another target file is told so.
void TDBConvertCmdLineProcessor::WarnOfOtherTarget() {
    if (!HasCmdLogonParams() || !DestDBObjectFactory || DestDBObjectFactory == SourceDBObjectFactory)
        return;
    const std::string named = Trim(TMyIniFile(SessionFile).ReadString("TargetDB", "Database", ""));
    const std::string used = DestDBObjectFactory->GetConnection()->Database();
    if (named.empty() || FullPath(named) == FullPath(used))
        return;
    Warn("The session file " + SessionFile + " names the target database " + named +
         "; the logon keys of the command line write into " + used + " instead.");
}

bool TDBConvertCmdLineProcessor::IsRunnableSessionFile() {
    if (!FileExists(SessionFile)) {
        Log().Error("session file: " + SessionFile + " not exists.");
        NoteExitCode(ceSetupFailed);
        return false;
    }
    Log().Info(SessionFile);
    CheckIsText(SessionFile);
    if (!SessionObjectFactory->IsSessionFile(SessionFile)) {
        Log().Error("invalid session file: " + SessionFile);
        NoteExitCode(ceSetupFailed);
        return false;
    }
    return true;
}

// What the script dialog of the window run does, with the logons this run made: the logons go into
// the session file (passwords protected), the script runs it with full paths from any folder.
void TDBConvertCmdLineProcessor::WriteScript() {
    if (!IsRunnableSessionFile())
        return;
    TLogonBatchOptions options;
    options.SessionFile = FullPath(SessionFile);
    options.LogFile = FullPath(LogFileName.empty() ? ChangeFileExt(SessionFile, ".log") : LogFileName);
    options.BatchFile = FullPath(ScriptFile);
    const bool byCmd = HasCmdLogonParams();
    if (SourceDBObjectFactory)
        options.SourceLogonOption = LogonToStore(*SourceDBObjectFactory->GetLogon(), byCmd);
    if (DestDBObjectFactory && DestDBObjectFactory != SourceDBObjectFactory)
        options.TargetLogonOption = LogonToStore(*DestDBObjectFactory->GetLogon(), byCmd);
    if (!options.Validate()) {
        Log().Error(options.ErrorMessage);
        NoteExitCode(ceSetupFailed);
        return;
    }
    options.WriteBatchFile();
    Log().Info("File " + options.BatchFile + " Created. It runs " + options.SessionFile + " with the log " +
               options.LogFile + ".");
}

// The batch of the chosen tables, run from a session file made for it: the one save_session= names
// (with both logons, so that it runs again), else a temporary one.
void TDBConvertCmdLineProcessor::RunTables() {
    if (!SourceDBObjectFactory || !DestDBObjectFactory) {
        Log().Error("tables= copies from the SQL Server database into the SQLite database: both are needed.");
        NoteExitCode(ceSetupFailed);
        return;
    }
    const TTableChoice choice = ParseTableChoice(Tables);
    TDBDictionary& dictionary = *SourceDBObjectFactory->GetDictionary();
    const std::string schema = choice.Schema.empty() ? dictionary.GetDefaultSchema() : choice.Schema;
    std::vector<std::string> tables;
    try {
        tables = ChooseTables(*dictionary.GetTables(schema), choice, schema, *dictionary.GetViews(schema));
    } catch (const std::exception& e) {
        Log().Error(e.what());
        NoteExitCode(ceSetupFailed);
        return;
    }
    const std::string saveAs = GetParamValue(SaveSessionParam.Name);
    std::optional<TTempRunFolder> scratch;
    if (saveAs.empty())
        scratch.emplace("zandolin-tables-");
    TemporarySession = saveAs.empty();
    SessionFile = saveAs.empty() ? scratch->File("tables.ula") : FullPath(saveAs);
    std::filesystem::remove(SessionFile);
    WriteTablesSession(SessionFile, schema, tables, BatchLoadType(GetParamValue(LoadTypeParam.Name)),
                       Trim(GetParamValue(CopyViewsParam.Name)) != "0");
    if (!saveAs.empty()) {
        StoreLogons(SessionFile, LogonToStore(*SourceDBObjectFactory->GetLogon(), true),
                    LogonToStore(*DestDBObjectFactory->GetLogon(), true));
        Log().Info("Session file " + SessionFile + " written: session=" + SessionFile + " runs it again.");
    }
    RunSession();
}

void TDBConvertCmdLineProcessor::ChooseSqlFile() {
    for (const TSqlFileParam& param : SqlFileParams) {
        SqlFile = GetParamValue(param.Name);
        SqlSide = param.Side;
        if (!SqlFile.empty())
            return;
    }
}

bool TDBConvertCmdLineProcessor::NeedsLogon(const TDBObjectFactory* factory) const {
    if (!factory)
        return false;
    const bool sqlFileOnly =
        ScriptFile.empty() && WorkspaceFile.empty() && SessionFile.empty() && Tables.empty();
    return !sqlFileOnly || factory == SqlFileFactory();
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
    TDBObjectFactory* factory = SqlFileFactory();
    if (!factory) {
        Log().Error("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        NoteExitCode(ceSetupFailed);
        return;
    }
    Log().Info("start execute sql.");
    ExecuteSqlFile(*factory);
    Log().Info("end execute sql.");
}

TDBObjectFactory* TDBConvertCmdLineProcessor::SqlFileFactory() const {
    if (SqlSide == "source")
        return SourceDBObjectFactory;
    if (SqlSide == "dest")
        return DestDBObjectFactory;
    return SourceDBObjectFactory ? SourceDBObjectFactory : DestDBObjectFactory;
}

void TDBConvertCmdLineProcessor::ExecuteSqlFile(TDBObjectFactory& factory) {
    try {
        const std::string text = ReadLines(SqlFile).Text();
        Log().Info(text);
        TSqlFileRunner(SqlFile, *factory.GetConnection(), Log()).Run(text);
    } catch (const std::exception& e) {
        Log().Error(std::string("exception: ") + e.what());
        // A script that is not there is a wrong parameter; one that fails is failed work.
        NoteExitCode(FileExists(SqlFile) ? ceItemsFailed : ceSetupFailed);
    }
}

} // namespace zandolin
