#pragma once
// Helpers shared by the tests of the database access layer: a temporary folder per test and a
// SQLite connection to a file in it.

#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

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

// The first field of the first row of `sql`, as text ("<null>" for NULL).
inline std::string ScalarText(TUniConnection& connection, const std::string& sql) {
    TUniQuery query;
    query.SetConnection(&connection);
    query.SetSQL(sql);
    query.Open();
    return query.Fields()[0].IsNull() ? "<null>" : query.Fields()[0].AsString();
}

} // namespace zandolin::test
