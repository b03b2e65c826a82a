#include "session/U1To1ItemMapOptions.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "session/UColumnPairing.h"
#include "session/UDestSetOptions.h"
#include "session/UQuerySourceOptions.h"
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
    if (dest->GetSaveToSqlFile().empty() && !dest->TableExists() && !FindCreatedTable(*dest))
        CreateDestTable(source, *dest);
    if (dest->GetDestItemCount() == 0 && !dest->GetTableFieldNames().IsEmpty() &&
        !PairWithResultColumns(source, *dest))
        MapDestItemsByName(source, *dest, "", PairsByPosition);
}

// A table that holds exactly the columns a run makes for a query's columns (one this run or an
// earlier one created) pairs with them in order, whatever the cleaning made of their names.
bool T1To1ItemMapOptions::PairWithResultColumns(const TSourceOptions& source, TTableDestOptions& dest) {
    if (dynamic_cast<const TTableSourceOptions*>(&source) != nullptr)
        return false;
    const TStringList columns = NewTable.ResultColumnNames(ReadColumnNames(source));
    const TStringList& fields = dest.GetTableFieldNames();
    if (columns.Count() != fields.Count())
        return false;
    for (int i = 0; i < columns.Count(); ++i)
        if (!SameText(columns[i], fields[i]))
            return false;
    for (const std::string& column : columns)
        dest.AddDestItem({column, "", "", false});
    return true;
}

// A table created by an earlier run under its cleaned name (Order Lines as Order_Lines) is the
// table of this run too.
bool T1To1ItemMapOptions::FindCreatedTable(TTableDestOptions& dest) {
    const std::string requested = Trim(dest.GetTable());
    const std::string created = NewTable.CreatedName(requested);
    if (created == requested)
        return false;
    dest.SetTable(created);
    if (!dest.TableExists()) {
        dest.SetTable(requested);
        return false;
    }
    dest.Refresh();
    LogRunInfo("The destination table " + requested + " is the table " + created + " an earlier run created");
    return true;
}

void T1To1ItemMapOptions::CreateDestTable(TSourceOptions& source, TTableDestOptions& dest) {
    const std::string requested = Trim(dest.GetTable());
    NewTable.SetKeepNotNulls(dest.GetTableOptions().KeepNotNull);
    NewTable.SetKeepChecks(dest.GetTableOptions().KeepChecks);
    dest.SetTable(NewTable.Create(source, dest.GetSchema(), requested));
    dest.Refresh();
    LogRunInfo("The destination table " + requested + " did not exist: created it as " + dest.GetTable() +
               " from " + source.GetSourceDesc());
}

} // namespace zandolin
