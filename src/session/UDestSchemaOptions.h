#pragma once
// The schema of a destination table.

#include "session/UDataConvertModel.h"

#include <string>

namespace zandolin {

class TDBObjectFactory;

class TDestSchemaOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TDestSchemaOptions)
public:
    // Starts on the destination database's default schema.
    explicit TDestSchemaOptions(TDBObjectFactory* factory = nullptr);

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // Reads "DestSchema", or the older "Schema" when it is empty.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    std::string DestSchema;
};

} // namespace zandolin
