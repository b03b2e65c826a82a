#pragma once
// Helpers shared by the tests of the database access layer: a temporary folder per test and a
// SQLite connection to a file in it.

#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "support/TestSqlServer.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zandolin::test {

class TTempDir {
public:
    TTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-uni-XXXXXX").string();
        FPath = mkdtemp(pattern.data());
    }
    ~TTempDir() { std::filesystem::remove_all(FPath); }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

inline std::unique_ptr<TUniConnection> SqliteConnection(const std::string& path, bool create = true) {
    auto connection = std::make_unique<TUniConnection>();
    connection->SetProviderName("SQLite");
    connection->SetDatabase(path);
    if (create)
        connection->SpecificOptions().SetValue("ForceCreateDatabase", "True");
    return connection;
}

inline std::unique_ptr<TUniConnection> SqlServerConnection(const TestSqlServer& server) {
    auto connection = std::make_unique<TUniConnection>();
    connection->SetProviderName("SQL Server");
    connection->SetServer("127.0.0.1");
    connection->SetPort(server.Port());
    connection->SetUsername(server.User());
    connection->SetPassword(server.Password());
    connection->SetDatabase(server.Database());
    connection->SpecificOptions().SetValue("Authentication", "auServer");
    return connection;
}

// A value as the tests compare it: "<null>", bytes in upper-case hex, else the field's text.
inline std::string ValueText(const TUniField& field) {
    if (field.IsNull())
        return "<null>";
    if (field.Rep() != TUniValueRep::Bytes)
        return field.AsString();
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : field.AsBytes()) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// Every row of an open query as texts, reading to its end.
inline std::vector<std::vector<std::string>> ReadAll(TUniQuery& query) {
    std::vector<std::vector<std::string>> rows;
    for (; !query.Eof(); query.Next()) {
        rows.emplace_back();
        for (auto& field : query.Fields())
            rows.back().push_back(ValueText(*field));
    }
    return rows;
}

// The first field of the first row of `sql`, as text ("<null>" for NULL).
inline std::string ScalarText(TUniConnection& connection, const std::string& sql) {
    TUniQuery query;
    query.SetConnection(&connection);
    query.SetSQL(sql);
    query.Open();
    return query.Fields()[0].IsNull() ? "<null>" : query.Fields()[0].AsString();
}

} // namespace zandolin::test
