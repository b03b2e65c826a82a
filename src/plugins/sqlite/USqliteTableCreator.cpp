#include "plugins/sqlite/USqliteTableCreator.h"

#include "plugins/sqlite/USqliteDBHelper.h"

namespace zandolin {

TSqliteTableCreator::TSqliteTableCreator() {
    DefaultFieldType = "NVARCHAR(255)";
    Initialize();
}

std::string TSqliteTableCreator::ConvertFieldType(std::string_view type) const {
    return CurrentField.Identity ? "INTEGER" : std::string(type);
}

std::unique_ptr<TDBHelper> TSqliteTableCreator::CreateHelper() const {
    return std::make_unique<TSqliteDBHelper>();
}

void TSqliteTableCreator::FillFieldTypeChoices() {
    for (std::string_view type :
         {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE", "DATETIME", "NUMERIC",
          "INTEGER", "BOOLEAN", "REAL", "TEXT", "NTEXT", "BLOB", "CLOB"})
        FieldTypeChoices.Add(type);
}

void TSqliteTableCreator::FillUnkeyableTypes() {
    for (std::string_view type : {"BLOB", "CLOB", "TEXT", "NTEXT"})
        UnkeyableTypes.Add(type);
}

} // namespace zandolin
