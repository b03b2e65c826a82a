#include "session/U1To1ItemMapOptions.h"

#include "app/UStrUtil.h"
#include "session/UColumnPairing.h"
#include "session/UDestSetOptions.h"
#include "session/URunLog.h"
#include "session/USourceOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

namespace zandolin {

T1To1ItemMapOptions::T1To1ItemMapOptions(TDBObjectFactory* destFactory, TDBObjectFactory* sourceFactory)
    : NewTable(destFactory, sourceFactory) {}

TDBObjectFactory* T1To1ItemMapOptions::DefaultDestFactory() {
    return TDestOptions::SideFactory();
}

TDBObjectFactory* T1To1ItemMapOptions::DefaultSourceFactory() {
    return TSourceOptions::SideFactory();
}

void T1To1ItemMapOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    (void)fileName;
    (void)section;
}

void T1To1ItemMapOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    (void)fileName;
    (void)section;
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
    auto* dest = dynamic_cast<TTableDestOptions*>(&DestSet->GetDestOptions());
    if (dest == nullptr || Trim(dest->GetTable()).empty())
        return;
    TSourceOptions& source = SourceSet->GetSourceOptions();
    if (dest->GetSaveToSqlFile().empty() && !dest->TableExists() && !FindCreatedTable(*dest))
        CreateDestTable(source, *dest);
    if (dest->GetDestItemCount() == 0 && !dest->GetTableFieldNames().IsEmpty() &&
        !PairWithResultColumns(source, *dest))
        MapDestItemsByName(source, *dest, "");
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
    dest.SetTable(NewTable.Create(source, dest.GetSchema(), requested));
    dest.Refresh();
    LogRunInfo("The destination table " + requested + " did not exist: created it as " + dest.GetTable() +
               " from " + source.GetSourceDesc());
}

} // namespace zandolin
