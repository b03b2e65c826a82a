#pragma once
// The map of a batch of tables: each included source table goes to a destination table of its own,
// which is created when it does not exist, with a field map per table.

#include "session/UItemMapItem.h"
#include "session/UItemMapOptions.h"

#include <memory>

namespace zandolin {

class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TItemMapDestColumnOptions;
class TItemMapSourceColumnOptions;

class TNToNItemMapOptions : public TItemMapOptions {
    ZANDOLIN_CLASS(TNToNItemMapOptions)
public:
    // The column models of the type's source and destination kinds come from the factory.
    TNToNItemMapOptions(const TConvertSessionObjectFactory& factory, const TConvertTypeOptions& typeOptions);
    ~TNToNItemMapOptions() override;

    // The source column model (nothing), then the destination column model.
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // In the same order, so "TableMaps" decides the pairs when it is present.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    // The pairs equal one by one and the field maps the same.
    bool IsSame(const TDataConvertModel& other) const override;

    void SetSourceSet(TSourceSetOptions* set) override;
    void SetDestSet(TDestSetOptions* set) override;
    // The included pairs.
    int GetItemCount() const override;
    std::string GetItemName(int index) const override;
    // Selects the n-th included pair: the source table, then its destination table, created when
    // new and named after the source when it is "To Be Created" (or not named at all).
    void SelectItem(int index) override;
    void AfterConvertOne(int index) override;

    // Position in the pairs of the n-th included pair; raises "TNToNItemMapOptions.GetOriginIndex(n)".
    int GetOriginIndex(int n) const;

    TItemMapItems& GetItems() { return Items; }
    const TItemMapItems& GetItems() const { return Items; }
    TItemMapSourceColumnOptions& GetSourceColumns() const { return *SourceColumns; }
    TItemMapDestColumnOptions& GetDestColumns() const { return *DestColumns; }

private:
    std::string PrepareDestName(const std::string& sourceName, std::string destName);

    TItemMapItems Items;
    std::unique_ptr<TItemMapSourceColumnOptions> SourceColumns;
    std::unique_ptr<TItemMapDestColumnOptions> DestColumns;
    std::string CreationError; // of the destination table of the pair being selected
};

} // namespace zandolin
