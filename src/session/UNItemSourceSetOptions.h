#pragma once
// The source of a session that reads many items: a choice of items and one source options model
// that is pointed at each chosen item in turn.

#include "session/USourceSetOptions.h"

#include <memory>

namespace zandolin {

class TSourceSetChoiceOptions;

class TNItemSourceSetOptions : public TSourceSetOptions {
    ZANDOLIN_CLASS(TNItemSourceSetOptions)
public:
    static constexpr std::string_view SetTypeNTo1 = "SetTypeNTo1";
    static constexpr std::string_view SetTypeNToN = "SetTypeNToN";

    // baseKind is the item kind of the set ("Table" for "TableSet").
    TNItemSourceSetOptions(const TConvertSessionObjectFactory& factory, std::string_view baseKind,
                           std::string_view setType);
    ~TNItemSourceSetOptions() override;

    // The choice's keys, then the source options' keys.
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // The choice's keys; the source options' keys too, except that a many-to-one session reads them
    // only when it was saved with an explicit column selection; then the sample of the first item.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    void Refresh() override;

    void SetSucceeded(const TStringList& names) override;
    // Points the source options at the chosen item and reads its structure. A batch without an
    // explicit column mapping converts every column of each table.
    void SelectItem(int index) override;
    int GetItemCount() const override;
    std::string GetDescription() const override;

    int IndexOfItem(std::string_view name) const;
    const std::string& GetSetType() const { return SetType; }
    TSourceSetChoiceOptions& GetChoice() const { return *Choice; }

private:
    std::string SetType;
    std::unique_ptr<TSourceSetChoiceOptions> Choice;
};

} // namespace zandolin
