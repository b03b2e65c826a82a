// Session loading on any file content, as the command line loads a session file: the kind from
// the contents or the extension, then every option model, with both sides on SQLite files that the
// session's names can point at. A session that loads is complete and reads the same twice; one that
// does not gives the program's own error, never anything else.
#include "FuzzSupport.h"
#include "base/UApp.h"
#include "base/UStrUtil.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDBToDBSessionObjectFactory.h"
#include "session/UDestOptions.h"
#include "session/USourceOptions.h"

#include <array>
#include <memory>

using namespace zandolin;

namespace {

// The same classes as the program registers at start-up.
struct TClasses : TApp {
    static void Register() {
        RegisterMsSqlDBClasses();
        RegisterSqliteDBClasses();
        RegisterMsSqlConvertClasses();
        RegisterSqliteConvertClasses();
        RegisterDBToDBSessionClasses();
        SetDateTimeAsText(true);
    }
};

void CreateDatabase(const std::string& path, std::initializer_list<std::string_view> statements) {
    TUniConnection connection;
    connection.SetProviderName("SQLite");
    connection.SetDatabase(path);
    connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
    connection.Connect();
    for (std::string_view sql : statements)
        connection.ExecSQL(sql);
    connection.Disconnect();
}

// One side that only reads: whatever a session's query says, the files stay as they are, so every
// input meets the same tables.
struct TSide {
    explicit TSide(const std::string& path) : Factory("Sqlite") {
        Factory.GetConnection()->SetDatabase(path);
        Factory.GetConnection()->Connect();
        Factory.GetConnection()->ExecSQL("pragma query_only = 1");
        Convert.SetConnection(Factory.GetConnection());
    }
    TDBObjectFactory Factory;
    TDBConvertObjectFactory Convert;
};

struct TWorld {
    TWorld() {
        TClasses::Register();
        const std::string source = fuzz::ScratchFile("source.db");
        const std::string target = fuzz::ScratchFile("target.db");
        CreateDatabase(source, {"create table t (a integer, b text, c date)", "create table s1 (a integer)",
                                "create table s2 (a integer, b text)",
                                "insert into t values (1, 'x', '2024-02-29')"});
        CreateDatabase(target,
                       {"create table d (a2 integer, born date, c2 text)", "create table s1 (a integer)"});
        Source = std::make_unique<TSide>(source);
        Target = std::make_unique<TSide>(target);
        TSourceOptions::SetSideFactories(&Source->Factory, &Source->Convert);
        TDestOptions::SetSideFactories(&Target->Factory, &Target->Convert);
    }
    std::unique_ptr<TSide> Source, Target;
    TDBToDBSessionObjectFactory Factory;
};

// Statements that could reach files beside the two databases, lift the read-only guard or reach
// into SQLite's own internals are not the loader's concern. Lower-cased once and searched with the
// library's find: this runs on every input, and a case-blind search of each word took a tenth of
// the run.
bool ReachesBeyondTheDatabases(std::string_view text) {
    const std::string lower = LowerCase(text);
    for (std::string_view word : {"attach", "vacuum", "pragma", "load_extension", "fts3_tokenizer"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

// Which model reads differently the second time, for the report.
std::string FirstDifference(const TConvertSession& session) {
    std::unique_ptr<TTaskSession> stored = session.NewEmptyCopy();
    stored->Load(session.FileName);
    const auto& again = dynamic_cast<TConvertSession&>(*stored).GetModels();
    const auto& models = session.GetModels();
    for (size_t i = 0; i < models.size(); ++i)
        if (!again[i]->IsSame(*models[i]))
            return models[i]->GetDesc() + "\n--- then ---\n" + again[i]->GetDesc();
    return "no model differs";
}

void UseSession(TConvertSession& session) {
    session.GetDescription();
    const int count = session.GetItemCount();
    for (int i = 0; i < count && i < 3; ++i) {
        try {
            session.ConfigOne(i);
        } catch (const Exception&) {
            // an item that names a missing table fails as an item
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TWorld world;
    static constexpr std::array<std::string_view, 4> Extensions = {".uld", ".ulq", ".uls", ".ula"};
    if (size == 0)
        return 0;
    const std::string_view text = fuzz::AsText(data + 1, size - 1);
    if (ReachesBeyondTheDatabases(text))
        return 0;
    const std::string path =
        fuzz::ScratchFile("session" + std::string(Extensions[data[0] % Extensions.size()]));
    fuzz::WriteBytes(path, text);
    fuzz::Check(world.Factory.IsSessionFile(path), "a file of a session extension");

    std::unique_ptr<TConvertSession> session;
    try {
        session = world.Factory.LoadSession(path);
    } catch (const Exception&) {
        return 0; // reported with its message
    }
    if (session->IsChanged())
        fuzz::Fail("a session read twice from one file is the same", FirstDifference(*session));
    UseSession(*session);
    return 0;
}
