#pragma once
// The kind of a session: which source and destination item kinds it pairs ("TableSetToTable" ...),
// and how the kind of a session file is recognised from its contents.

#include "session/UDataConvertModel.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TConvertTypeOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TConvertTypeOptions)
public:
    // Fields from a kind name split at "To" ("QueryToTable" -> "Query", "Table"); no store type.
    static std::unique_ptr<TConvertTypeOptions> FromConvertType(std::string_view convertType);
    // The kind stored in a session file, or null when its section cannot be detected or its
    // source or destination type is empty. A file without "ConvertType" is of the kind its two
    // types name.
    static std::unique_ptr<TConvertTypeOptions> LoadFromSessionFile(std::string_view fileName);
    // The first of "[load]", "[unload]", "[import]", "[export]", "[convert]" found anywhere in the
    // file (ignoring case) as "Load" ... "Convert"; empty when none is found or the file is missing.
    static std::string DetectSection(std::string_view fileName);

    // "TableSet" is a set kind; its base kind is "Table".
    static bool IsSetType(std::string_view kind);
    static std::string GetBaseType(std::string_view kind);
    // The word for several items of a set kind in messages: "tables", "collections" or "files".
    static std::string GetPluralWord(std::string_view kind);

    // SourceType + "To" + DestType; empty when either is empty.
    std::string KindOfTypes() const;

    bool IsOneToOne() const;
    bool IsNToOne() const;
    bool IsNToN() const;

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    std::string GetDesc() const override;

    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;
};

} // namespace zandolin
