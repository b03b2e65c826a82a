#pragma once
// Helpers shared by the writer tests: the classes the writers create by name, a destination
// structure read from a real table, and values read back exactly (storage class included).

#include "base/URttiUtil.h"
#include "base/UStringList.h"
#include "engine/UDBTableStruct.h"
#include "formats/UDateFormatParser.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zandolin::test {

inline void RegisterWriterTestClasses() {
    TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
    TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper");
    TRttiUtil::RegisterClass<TSqliteDateFormatParser>("USqliteDateFormatParser");
    TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser");
}

// Columns, field kinds and declared types of a SQLite table, as the destination model reads them.
inline void LoadSqliteStruct(TUniConnection& connection, const std::string& table,
                             TDBTableStruct& tableStruct) {
    tableStruct.Clear();
    tableStruct.SetDatabaseType(connection.ProviderName());
    tableStruct.TableName = table;
    TUniQuery query;
    query.SetConnection(&connection);
    query.SetSQL("select * from [" + table + "] where 1=0");
    query.Open();
    for (const auto& field : query.Fields())
        tableStruct.AddField(field->FieldName(), field->DataType());
    query.Close();
    TStringList types;
    query.SetSQL("select name, type from pragma_table_info('" + table + "')");
    for (query.Open(); !query.Eof(); query.Next())
        types.Add(query.Fields()[0].AsString() + "=" + query.Fields()[1].AsString());
    tableStruct.SetDBTypes(types);
}

// The first column of every row of `sql`, each as text ("<null>" for NULL).
inline std::vector<std::string> ColumnTexts(TUniConnection& connection, const std::string& sql) {
    std::vector<std::string> texts;
    TUniQuery query;
    query.SetConnection(&connection);
    query.SetSQL(sql);
    for (query.Open(); !query.Eof(); query.Next())
        texts.push_back(query.Fields()[0].IsNull() ? "<null>" : query.Fields()[0].AsString());
    return texts;
}

// A SQLite destination file per test, with a second connection that sees only committed rows.
class SqliteWriterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterWriterTestClasses(); }

    void SetUp() override {
        Connection = SqliteConnection(Dir.File("dest.db"));
        Connection->Connect();
    }

    void Exec(std::initializer_list<std::string_view> statements) {
        for (std::string_view sql : statements)
            Connection->ExecSQL(sql);
    }

    // Rows of the table that a second connection sees, i.e. the committed ones.
    int CommittedRows(const std::string& table) {
        if (!Observer) {
            Observer = SqliteConnection(Dir.File("dest.db"), false);
            Observer->Connect();
        }
        return std::stoi(ColumnTexts(*Observer, "select count(*) from [" + table + "]").at(0));
    }

    TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    std::unique_ptr<TUniConnection> Observer;
};

} // namespace zandolin::test
