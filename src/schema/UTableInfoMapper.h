#pragma once
// Produces the description of a destination table from a source table: reads the source
// description, renames it, converts every column type through the type map, rewrites defaults for
// the destination and drops indexes and flags that the destination cannot keep.

#include "base/UObject.h"
#include "schema/UDBFieldTypeMap.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDBDictionary;
class TTableInfo;

class TTableInfoMapper : public TObject {
    ZANDOLIN_CLASS(TTableInfoMapper)
public:
    // The source side's dictionary (not owned) reads the source description.
    explicit TTableInfoMapper(TDBDictionary* sourceDictionary = nullptr);
    ~TTableInfoMapper() override;

    void SetSourceDictionary(TDBDictionary* dictionary) { SourceDictionary = dictionary; }
    // Whether mapped descriptions keep the CHECK constraints that translate (off: none is kept, since
    // rows the source holds may break a constraint it does not check).
    void SetKeepChecks(bool keep) { KeepChecks = keep; }
    TDBFieldTypeMap& GetTypeMap() { return TypeMap; }

    // A new description of the destination table, read from the source table.
    std::unique_ptr<TTableInfo> Map(std::string_view sourceDBType, std::string_view sourceSchema,
                                    std::string_view sourceTable, std::string_view destDBType,
                                    std::string_view destSchema, std::string_view destTable);
    // The mapping steps on a source description already read: renames it and converts it in place.
    void MapTableInfo(TTableInfo& info, std::string_view sourceDBType, std::string_view destDBType,
                      std::string_view destSchema, std::string_view destTable);

    // A stored default as a plain value: enclosing parentheses, casts, the N prefix and the quotes of a
    // string literal removed: ((0)) gives 0, (N'it''s') gives it's, (getdate()) gives getdate().
    static std::string SimplifyDefaultValue(std::string_view value);
    // The name a run gives the table it creates from a source table by default: "/" and "\" become
    // "_", as a batch's destination names. Foreign keys refer to their tables by it.
    static std::string DestTableName(std::string_view sourceTable);

private:
    void ConvertDefaultValuesBySourceDBType(TTableInfo& info) const;
    // Carries a function default of the source over as an expression of the destination, or drops it.
    void ConvertFunctionDefault(TTableInfo& info, const std::string& column, std::string_view call) const;
    // Computed columns whose expression translates stay computed, in the destination's dialect; the
    // others become plain columns that receive the source's values. Read before the types convert.
    void ConvertComputedColumns(TTableInfo& info) const;
    void ConvertChecks(TTableInfo& info) const;
    // The destination's expression for the source's; raises EViewNotTranslated with the reason.
    std::string TranslatedExpression(const TTableInfo& info, const std::string& expression) const;
    void ConvertFieldTypesByDestDBType(TTableInfo& info) const;
    void ConvertDefaultValuesByDestDBType(TTableInfo& info) const;
    void ConvertIndexesByDestDBType(TTableInfo& info) const;
    void KeepKeyBesideIdentity(TTableInfo& info) const;
    void ConvertForeignKeys(TTableInfo& info, std::string_view sourceSchema,
                            std::string_view sourceTable) const;
    bool CannotIndex(std::string_view type) const;

    TDBDictionary* SourceDictionary = nullptr;
    TDBFieldTypeMap TypeMap;
    std::string SourceDBText, DestDBText;
    std::string SourceKey, DestKey;
    bool KeepChecks = false;
};

} // namespace zandolin
