#pragma once
// The choice of a many-table source: a schema of the source database and tables of it.

#include "session/USourceItemsOptions.h"
#include "session/USourceSchemaOptions.h"
#include "session/USourceSetChoiceOptions.h"

#include <memory>

namespace zandolin {

class TDBObjectFactory;

class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
    ZANDOLIN_CLASS(TSchemaChoiceOptions)
public:
    // Bound to the source side's factory (not owned).
    explicit TSchemaChoiceOptions(TDBObjectFactory* factory = DefaultFactory());
    ~TSchemaChoiceOptions() override;

    // The schema keys, then "SelectedItems".
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    std::string GetFirstItem() const override;
    int GetItemCount() const override { return GetItems().Count(); }
    // Sets the chosen schema and the table of the index on table source options.
    void ApplyItem(TSourceOptions& sourceOptions, int index) override;
    int IndexOfItem(std::string_view name) const override;
    const TStringList& GetItems() const override { return ItemsOptions->SelectedItems; }
    // The schema, or the source database's name when no schema is chosen.
    std::string GetDescription() const override;

    TSourceSchemaOptions& GetSchemaOptions() const { return *SchemaOptions; }
    TSourceItemsOptions& GetItemsOptions() const { return *ItemsOptions; }

private:
    static TDBObjectFactory* DefaultFactory();

    TDBObjectFactory* Factory; // not owned
    std::unique_ptr<TSourceSchemaOptions> SchemaOptions;
    std::unique_ptr<TSourceItemsOptions> ItemsOptions;
};

} // namespace zandolin
