/*
 * Creates a new SQLite file, encrypted when a password is given, by connecting directly with
 * ForceCreateDatabase and disconnecting at once; an existing path is left untouched.
 */
#include "plugins/sqlite/USqliteFile.h"

#include "platform/uni/UUniConnection.h"

#include <filesystem>

namespace zandolin {

void CreateSqliteFile(const std::string& fileName, std::string_view password) {
    std::error_code error;
    if (std::filesystem::exists(fileName, error))
        return;
    TUniConnection connection;
    connection.SetProviderName("SQLite");
    connection.SetDatabase(fileName);
    connection.SetPassword(password);
    connection.SpecificOptions().SetValue("ForceCreateDatabase", "True");
    connection.SpecificOptions().SetValue("Direct", "True");
    connection.Connect();
    connection.Disconnect();
}

} // namespace zandolin
