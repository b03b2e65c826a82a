#pragma once
// The schema of a table source and the tables (and, on request, views) it offers.

#include "base/UStringList.h"
#include "session/UDataConvertModel.h"

#include <string>

namespace zandolin {

class TDBObjectFactory;

class TSourceSchemaOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TSourceSchemaOptions)
public:
    // Starts on the schema the object browser chose, else the database's default schema.
    explicit TSourceSchemaOptions(TDBObjectFactory* factory = nullptr);

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // Reads "SourceSchema" (or the older "Schema") and "ShowViews", then lists the tables again.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    // Tables of the schema, followed by its views when ShowViews is set; nothing while the source
    // database is not connected.
    void RefreshTables();

    std::string SourceSchema;
    bool ShowViews = false;
    TStringList Tables;

private:
    TDBObjectFactory* Factory; // not owned
};

} // namespace zandolin
