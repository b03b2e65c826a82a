/*
 * Supplies SQL Server's choices to the shared table creator: the default column type, the type
 * names offered for a column, the types that cannot be keys, and the dialect helper. The
 * constructor sets DefaultFieldType before it calls Initialize.
 */
#include "plugins/mssql/UMsSqlTableCreator.h"

#include "plugins/mssql/UMsSqlDBHelper.h"

namespace zandolin {

TMsSqlTableCreator::TMsSqlTableCreator() {
    DefaultFieldType = "nvarchar(255)";
    // Called after DefaultFieldType is set, so Initialize already sees nvarchar(255).
    Initialize();
}

std::unique_ptr<TDBHelper> TMsSqlTableCreator::CreateHelper() const {
    return std::make_unique<TMsSqlDBHelper>();
}

void TMsSqlTableCreator::FillFieldTypeChoices() {
    // Names are added as written, sizes included; nvarchar(255) is both listed here and the
    // default.
    for (std::string_view type : {"bigint",
                                  "binary(50)",
                                  "bit",
                                  "char(255)",
                                  "datetime",
                                  "decimal(18, 2)",
                                  "float",
                                  "image",
                                  "int",
                                  "money",
                                  "nchar(255)",
                                  "ntext",
                                  "numeric(18, 2)",
                                  "nvarchar(255)",
                                  "nvarchar(MAX)",
                                  "real",
                                  "smalldatetime",
                                  "smallint",
                                  "smallmoney",
                                  "sql_variant",
                                  "text",
                                  "timestamp",
                                  "tinyint",
                                  "uniqueidentifier",
                                  "varbinary(50)",
                                  "varbinary(MAX)",
                                  "varchar(255)",
                                  "varchar(MAX)",
                                  "xml"})
        FieldTypeChoices.Add(type);
}

void TMsSqlTableCreator::FillUnkeyableTypes() {
    // Bare type names mixed with the two full MAX spellings; sized varchar and nvarchar are absent
    // from this list.
    for (std::string_view type : {"binary", "image", "sql_variant", "text", "ntext", "varbinary", "xml",
                                  "varchar(MAX)", "nvarchar(MAX)"})
        UnkeyableTypes.Add(type);
}

} // namespace zandolin
