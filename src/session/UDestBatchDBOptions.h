#pragma once
// The load type of a batch of destination tables ("Replace", "Append" or "Struct Only"), and whether
// the tables it creates keep the source's NOT NULL.

#include "engine/ULoadSettings.h"
#include "session/UDataConvertModel.h"

#include <string>

namespace zandolin {

class TDestBatchDBOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TDestBatchDBOptions)
public:
    // "LoadType" is stored as its text.
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // Older batch files stored a number: "0" is "Replace", "1" is "Append".
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    std::string LoadType;
    // Tables created from source tables keep the NOT NULL of the source's columns ("KeepNotNull").
    bool KeepNotNull = false;
    // They also keep the source's CHECK constraints that translate ("KeepChecks").
    bool KeepChecks = false;
    // A batch that copies a schema also creates the schema's views that translate ("CopyViews").
    bool CopyViews = true;
    // "AtomicReplace", "RefreshColumn", "RefreshDeletes", given to every table of the batch.
    TLoadSettings Load;
};

} // namespace zandolin
