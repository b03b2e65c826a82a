#include "session/U1To1ItemMapOptions.h"

#include "app/UException.h"
#include "app/UMyIniFile.h"
#include "app/UStrUtil.h"
#include "session/UColumnPairing.h"
#include "session/UDestSetOptions.h"
#include "session/UQuerySourceOptions.h"
#include "session/URunLog.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

// Without the name of its source or its destination a pair would fail on a statement that names
// nothing ("Invalid object name ''"): the key to give is named instead.
void CheckNamesBothItems(const TSourceOptions& source, const TDestOptions& dest) {
    const auto* table = dynamic_cast<const TTableSourceOptions*>(&source);
    const auto* query = dynamic_cast<const TQuerySourceOptions*>(&source);
    const auto* destTable = dynamic_cast<const TTableDestOptions*>(&dest);
    const struct {
        bool Missing;
        std::string_view What, Key;
    } names[] = {
        {table && Trim(table->GetTable()).empty(), "source table", "SourceTable"},
        {query && Trim(query->GetSql()).empty(), "query", "Sql"},
        {destTable && Trim(destTable->GetTable()).empty(), "destination table", "DestTable"},
    };
    for (const auto& name : names)
        if (name.Missing)
            throw Exception(
                fmt::format("The session names no {}: give {} in its [Load] section.", name.What, name.Key));
}

} // namespace

T1To1ItemMapOptions::T1To1ItemMapOptions(TDBObjectFactory* destFactory, TDBObjectFactory* sourceFactory)
    : NewTable(destFactory, sourceFactory) {}

TDBObjectFactory* T1To1ItemMapOptions::DefaultDestFactory() {
    return TDestOptions::SideFactory();
}

TDBObjectFactory* T1To1ItemMapOptions::DefaultSourceFactory() {
    return TSourceOptions::SideFactory();
}

void T1To1ItemMapOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    WritePairsByPosition(ini, section, PairsByPosition);
}

void T1To1ItemMapOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    PairsByPosition = ReadPairsByPosition(TMyIniFile(std::string(fileName)), section);
}

bool T1To1ItemMapOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const T1To1ItemMapOptions*>(&other);
    return same && ClassName() == other.ClassName() && PairsByPosition == same->PairsByPosition;
}

void T1To1ItemMapOptions::SelectItem(int index) {
    (void)index;
    PrepareDest();
}

void T1To1ItemMapOptions::AfterConvertOne(int index) {
    if (index + 1 == GetItemCount())
        NewTable.CreateIndexes();
}

// A script file names a table it does not create: that one is left to fail as missing.
void T1To1ItemMapOptions::PrepareDest() {
    TSourceOptions& source = SourceSet->GetSourceOptions();
    CheckNamesBothItems(source, DestSet->GetDestOptions());
    auto* dest = dynamic_cast<TTableDestOptions*>(&DestSet->GetDestOptions());
    if (dest == nullptr)
        return;
    if (dest->GetSaveToSqlFile().empty() && !dest->TableExists())
        CreateDestTable(source, *dest);
    if (dest->GetDestItemCount() == 0 && !dest->GetTableFieldNames().IsEmpty())
        MapDestItemsByName(source, *dest, "", PairsByPosition);
}

void T1To1ItemMapOptions::CreateDestTable(TSourceOptions& source, TTableDestOptions& dest) {
    const std::string requested = Trim(dest.GetTable());
    dest.SetTable(NewTable.Create(source, dest.GetSchema(), requested));
    dest.Refresh();
    LogRunInfo("The destination table " + requested + " did not exist: created it as " + dest.GetTable() +
               " from " + source.GetSourceDesc());
}

} // namespace zandolin
