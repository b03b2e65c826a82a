#pragma once
// The container of a batch of destination tables: the destination schema, the load type of every
// table of the batch, and the tables that already exist there.

#include "base/UStringList.h"
#include "session/UDestBatchDBOptions.h"
#include "session/UDestSchemaOptions.h"
#include "session/UDestSetContainOptions.h"

#include <memory>

namespace zandolin {

class TDBObjectFactory;

class TSchemaContainOptions : public TDestSetContainOptions {
    ZANDOLIN_CLASS(TSchemaContainOptions)
public:
    // Bound to the target side's factory (not owned); lists the existing tables at once.
    explicit TSchemaContainOptions(TDBObjectFactory* factory = DefaultFactory());
    ~TSchemaContainOptions() override;

    // "DestSchema", then the batch "LoadType".
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    // Lists the tables of the chosen schema again (nothing while the target is not connected).
    void Refresh() override;

    // Names the table (made usable by MakeDestName) on table destination options, with the chosen
    // schema and the batch's load type and no field selection, and reads its structure.
    void ApplyItem(TDestOptions& destOptions, const TReferableItems& item) override;
    // True when the schema holds no table of the name (compared without regard to case).
    bool IsNewItem(std::string_view name) const override;
    // The schema, or the target database's name when no schema is chosen.
    std::string GetDescription() const override;

    TDestSchemaOptions& GetSchemaOptions() const { return *SchemaOptions; }
    TDestBatchDBOptions& GetBatchOptions() const { return *BatchOptions; }
    const TStringList& GetExistingTables() const { return ExistingTables; }

private:
    static TDBObjectFactory* DefaultFactory();

    TDBObjectFactory* Factory; // not owned
    std::unique_ptr<TDestSchemaOptions> SchemaOptions;
    std::unique_ptr<TDestBatchDBOptions> BatchOptions;
    TStringList ExistingTables;
};

} // namespace zandolin
