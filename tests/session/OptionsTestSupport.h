#pragma once
// Helpers shared by the tests of the source and destination models and of the convert item: one
// side of a conversion (its two factories) on a real SQLite file or on the test SQL Server, and a
// session file of its own in a temporary folder.

#include "base/UApp.h"
#include "base/UMyIniFile.h"
#include "base/URttiUtil.h"
#include "db/UDBConvertObjectFactory.h"
#include "db/UDBObjectFactory.h"
#include "formats/UDateFormatParser.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/mssql/UMsSqlWriter.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "plugins/sqlite/USqliteWriter.h"
#include "support/TestSqlServer.h"

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin::test {

// The classes both sides create by name; the application classes also switch the fixed date texts on.
struct TOptionsTestClasses : TApp {
    static void Register() {
        RegisterSqliteDBClasses();
        RegisterMsSqlDBClasses();
        TRttiUtil::RegisterClass<TSqliteDateFormatParser>("USqliteDateFormatParser");
        TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser");
        TRttiUtil::RegisterClass<TSqliteWriter>("USqliteWriter");
        TRttiUtil::RegisterClass<TMsSqlWriter>("UMsSqlWriter");
        SetDateTimeAsText(true);
    }
};

// One side of a conversion: its per-database factory (owning the connection) and its conversion
// object factory over the same connection.
struct TSide {
    explicit TSide(std::string_view dbType) : Factory(dbType) {
        Convert.SetConnection(Factory.GetConnection());
    }

    TUniConnection& Connection() { return *Factory.GetConnection(); }
    void Exec(std::initializer_list<std::string_view> statements) {
        for (std::string_view sql : statements)
            Connection().ExecSQL(sql);
    }

    TDBObjectFactory Factory;
    TDBConvertObjectFactory Convert;
};

// A side on a new SQLite file.
inline std::unique_ptr<TSide> SqliteSide(const std::string& path) {
    auto side = std::make_unique<TSide>("Sqlite");
    side->Connection().SetDatabase(path);
    side->Connection().SpecificOptions().SetValue("ForceCreateDatabase", "True");
    side->Connection().Connect();
    return side;
}

// A side on the test SQL Server's database.
inline std::unique_ptr<TSide> SqlServerSide(const TestSqlServer& server) {
    auto side = std::make_unique<TSide>("MsSql");
    TUniConnection& connection = side->Connection();
    connection.SetServer("127.0.0.1");
    connection.SetPort(server.Port());
    connection.SetUsername(server.User());
    connection.SetPassword(server.Password());
    connection.SetDatabase(server.Database());
    connection.SpecificOptions().SetValue("Authentication", "auServer");
    connection.Connect();
    return side;
}

// A session file in a temporary folder.
struct TSessionFile {
    TTempDir Dir;
    std::string Path = Dir.File("test.uld");

    void Write(std::string_view text) const { std::ofstream(Path, std::ios::binary) << text; }
    std::string Read(std::string_view key, std::string_view section = "Load") const {
        return TMyIniFile(Path).ReadString(section, key, "<absent>");
    }
    bool Has(std::string_view key, std::string_view section = "Load") const {
        return TMyIniFile(Path).ValueExists(section, key);
    }
};

} // namespace zandolin::test
