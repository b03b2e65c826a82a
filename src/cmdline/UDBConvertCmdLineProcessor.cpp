#include "cmdline/UDBConvertCmdLineProcessor.h"

#include "app/UFileUtil.h"
#include "app/ULogger.h"
#include "app/UMyIniFile.h"
#include "app/UStrUtil.h"
#include "cmdline/UConvertSessionCmdHandler.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "platform/UTextFile.h"
#include "session/UConvertSessionObjectFactory.h"

#include <array>
#include <exception>

namespace zandolin {

namespace {

struct TSqlFileParam {
    std::string_view Name;
    std::string_view Side;
};

// The first of these with a value names the script and the side it runs on.
constexpr std::array<TSqlFileParam, 3> SqlFileParams = {{
    {"source_sql", "source"},
    {"dest_sql", "dest"},
    {"sql", "check"},
}};

TStringList ReadLines(const std::string& fileName) {
    TStringList lines;
    lines.SetText(ReadTextFile(fileName));
    return lines;
}

} // namespace

bool TDBConvertCmdLineProcessor::IsLogonParamName(std::string_view name) {
    const std::string lower = LowerCase(name);
    return lower.find("database") != std::string::npos || lower.find("server") != std::string::npos;
}

bool TDBConvertCmdLineProcessor::DoExecute() {
    SessionFile = GetParamValue("session");
    if (!Logon()) {
        NoteExitCode(ceSetupFailed);
        return false;
    }
    WorkspaceFile = GetParamValue("workspace");
    if (!WorkspaceFile.empty())
        RunWorkspace();
    else if (!SessionFile.empty())
        RunSession();
    else
        RunSqlFile();
    return true;
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (!SourceDBObjectFactory && !DestDBObjectFactory)
        return true;
    const bool byCmd = HasCmdLogonParams();
    try {
        if (SourceDBObjectFactory && !LogonSource(byCmd))
            return false;
        if (DestDBObjectFactory && DestDBObjectFactory != SourceDBObjectFactory)
            return LogonTarget(byCmd);
        return true;
    } catch (const std::exception& e) {
        Log().Error(e.what());
        return false;
    }
}

bool TDBConvertCmdLineProcessor::LogonSource(bool byCmd) {
    TDBLogon& logon = *SourceDBObjectFactory->GetLogon();
    if (byCmd)
        return logon.LogonByCmd(Params);
    if (SessionFileHasSection("SourceDB"))
        return logon.LogonByIni(SessionFile, "SourceDB");
    if (DestDBObjectFactory == SourceDBObjectFactory && SessionFileHasSection("TargetDB"))
        return logon.LogonByIni(SessionFile, "TargetDB");
    Log().Error("Can not logon Source DB, no cmd params, no ini values.");
    return false;
}

bool TDBConvertCmdLineProcessor::LogonTarget(bool byCmd) {
    TDBLogon& logon = *DestDBObjectFactory->GetLogon();
    logon.SetCreatesMissingDatabase(true);
    if (byCmd)
        return logon.LogonByCmd(Params);
    if (SessionFileHasSection("TargetDB"))
        return logon.LogonByIni(SessionFile, "TargetDB");
    Log().Error("Can not logon Target DB, no cmd params, no ini values.");
    return false;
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
    for (const std::string& line : ReadLines(WorkspaceFile)) {
        // Blank lines and "#" comment lines name no session.
        if (Trim(line).empty() || Trim(line).starts_with('#'))
            continue;
        SessionFile = line;
        RunSession();
    }
}

void TDBConvertCmdLineProcessor::RunSession() {
    if (!FileExists(SessionFile)) {
        Log().Error("session file: " + SessionFile + " not exists.");
        NoteExitCode(ceSetupFailed);
        return;
    }
    Log().Info(SessionFile);
    if (!SessionObjectFactory->IsSessionFile(SessionFile)) {
        Log().Error("invalid session file: " + SessionFile);
        NoteExitCode(ceSetupFailed);
        return;
    }
    TConvertSessionCmdHandler handler(*SessionObjectFactory);
    NoteExitCode(handler.Run(SessionFile, LogFileName));
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
    for (const TSqlFileParam& param : SqlFileParams) {
        SqlFile = GetParamValue(param.Name);
        SqlSide = param.Side;
        if (!SqlFile.empty())
            break;
    }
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
        TUniSqlExecutor executor;
        executor.SetConnection(factory.GetConnection());
        const std::string text = ReadLines(SqlFile).Text();
        Log().Info(text);
        executor.Execute(text);
    } catch (const std::exception& e) {
        Log().Error(std::string("exception: ") + e.what());
        // A script that is not there is a wrong parameter; one that fails is failed work.
        NoteExitCode(FileExists(SqlFile) ? ceItemsFailed : ceSetupFailed);
    }
}

} // namespace zandolin
