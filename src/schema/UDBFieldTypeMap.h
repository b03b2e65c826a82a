#pragma once
// Turns the column types of a source database into column types of a destination database, in two
// steps through a neutral vocabulary ("varchar", "blob", "money" ...): each database has a source
// map (native -> neutral) and a destination map (neutral -> native); lengths, precisions and scales
// are carried across and fixed up by size rules.

#include "base/UException.h"
#include "base/UObject.h"
#include "base/UStringList.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBHelper;

class TDBFieldTypeMap : public TObject {
    ZANDOLIN_CLASS(TDBFieldTypeMap)
public:
    TDBFieldTypeMap();
    ~TDBFieldTypeMap() override;

    // Select the maps by database key (the lower-cased type word); an unknown key keeps the previous
    // selection. The destination also gets its dialect helper.
    void SetSourceDBType(std::string_view text);
    void SetDestDBType(std::string_view text);
    // The full version text of a SQL Server destination ("Microsoft SQL Server 8.00 ..."); old servers
    // get TEXT/NTEXT/IMAGE instead of the (MAX) types. Without it version 12 is assumed.
    void SetDestServerVersion(std::string_view versionText) { DestServerVersion = std::string(versionText); }

    // A new name=type list with destination types for a name=type list of source columns.
    std::unique_ptr<TStringList> ConvertTypes(const TStringList& columns);
    // One source type text (varchar(50), decimal(18,2), nvarchar(MAX) ...) as a destination type;
    // empty when either database is unknown.
    std::string ConvertType(std::string_view sourceType);

    const std::string& GetSourceKey() const { return SourceKey; }
    const std::string& GetDestKey() const { return DestKey; }

    // The database keys known to the maps, in the order of their columns in the tables.
    static const std::vector<std::string_view>& DBKeys();

private:
    std::string NeutralWord(std::string_view sourceType, std::string_view base, std::string& suffix) const;
    std::string ApplySizeRules(std::string type) const;
    std::string AdjustForOldSqlServer(std::string type) const;
    void AdjustSameDatabaseType(std::string& type) const;
    int GetDestServerMajorVersion() const;

    std::map<std::string, TStringList, std::less<>> SourceMaps;
    std::map<std::string, TStringList, std::less<>> DestMaps;
    std::string SourceDBText, DestDBText;
    std::string SourceKey, DestKey;
    const TStringList* SourceMap = nullptr;
    const TStringList* DestMap = nullptr;
    std::unique_ptr<TDBHelper> DestHelper;
    std::optional<std::string> DestServerVersion;
};

} // namespace zandolin
