/*
 * Creates SQLite views in the destination for the source views of one schema. Create drops the
 * views the batch already copied as tables. Translate turns each remaining definition into SQLite
 * text against a catalog of the copied tables and the views, with their column types.
 * CreateInOrder then repeatedly creates every view whose read views exist, and refuses in turn any
 * view that reads a refused view. CreateOne runs each view inside a savepoint, and every outcome
 * goes to the run log.
 */
#include "session/UDestViews.h"

#include "base/URunLog.h"
#include "base/UStringList.h"
#include "db/UDBDictionary.h"
#include "platform/uni/USqlText.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniFields.h"
#include "platform/uni/UUniQuery.h"
#include "schema/UTableInfoMapper.h"
#include "schema/UViewTranslator.h"

#include <algorithm>
#include <fmt/format.h>

namespace zandolin {

// One view's state across the passes. Created and Refusal are never both set; a view with neither
// at the end was never ready.
struct TDestViewCreator::TPendingView {
    std::string Name;
    std::string DestName;
    TTranslatedView Translated;
    std::string Refusal; // why it is not created; empty while it may be
    bool Created = false;
};

namespace {

// The catalog entry of one source object: its source and destination names, and its columns in
// dictionary order, each name paired with the type text the dictionary gives.
TViewSourceObject SourceObject(TDBDictionary& source, std::string_view schema, const std::string& name,
                               const std::string& destName) {
    TViewSourceObject object{name, destName, {}};
    const auto types = source.GetFieldTypes(schema, name);
    for (int i = 0; i < types->Count(); ++i)
        object.Columns.emplace_back(types->Names(i), types->ValueFromIndex(i));
    return object;
}

std::vector<std::string> ToVector(const TStringList& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list[i]);
    return items;
}

std::vector<std::string> ColumnNames(const TViewSourceObject& object) {
    std::vector<std::string> names;
    for (const auto& column : object.Columns)
        names.push_back(column.first);
    return names;
}

void Note(std::string_view schema, std::string_view view, std::string_view outcome) {
    LogRunInfo(fmt::format("View {}.{} {}", schema, view, outcome));
}

} // namespace

int TDestViewCreator::Create(std::string_view schema, const std::vector<TCopiedTable>& tables) {
    std::vector<std::string> views = ToVector(*Source.GetViews(schema));
    // A view the batch copied as a table stays that table.
    std::erase_if(views, [&](const std::string& view) {
        return std::any_of(tables.begin(), tables.end(),
                           [&](const TCopiedTable& table) { return table.SourceName == view; });
    });
    // With no views left, nothing is translated and no summary line is logged.
    if (views.empty())
        return 0;
    std::vector<TPendingView> pending = Translate(schema, views, tables);
    const int created = CreateInOrder(schema, pending);
    // Views not created are the remaining views minus those created; for example, 5 views with 3
    // created logs "3 created, 2 not created".
    LogRunInfo(fmt::format("Views of {}: {} created, {} not created", schema, created,
                           static_cast<int>(pending.size()) - created));
    return created;
}

std::vector<TDestViewCreator::TPendingView>
TDestViewCreator::Translate(std::string_view schema, const std::vector<std::string>& views,
                            const std::vector<TCopiedTable>& tables) {
    // Copied tables go in first, under their destination names, so a view's reads resolve to them;
    // the views follow under DestTableName so that views can read views.
    TViewCatalog catalog{Source.GetDatabaseName(), std::string(schema), {}};
    for (const TCopiedTable& table : tables)
        catalog.Objects.push_back(SourceObject(Source, schema, table.SourceName, table.DestName));
    for (const std::string& view : views)
        catalog.Objects.push_back(SourceObject(Source, schema, view, TTableInfoMapper::DestTableName(view)));
    std::vector<TPendingView> pending;
    for (const std::string& view : views) {
        // Every view gets a pending entry even when translation fails. Only EViewNotTranslated is
        // caught here; any other exception leaves Translate.
        TPendingView item{view, TTableInfoMapper::DestTableName(view), {}, {}, false};
        try {
            const std::string definition = Source.GetViewDefinition(schema, view);
            if (definition.empty())
                throw EViewNotTranslated(
                    "its definition cannot be read (an encrypted view, or no VIEW DEFINITION permission)");
            // Find always hits here, because every view was added to the catalog above.
            const std::vector<std::string> columns = ColumnNames(*catalog.Find(view));
            if (columns.empty())
                throw EViewNotTranslated("its columns cannot be read");
            item.Translated = TranslateView(definition, item.DestName, columns, catalog);
        } catch (const EViewNotTranslated& e) {
            item.Refusal = fmt::format("not created: {}", e.what());
        }
        pending.push_back(std::move(item));
    }
    return pending;
}

int TDestViewCreator::CreateInOrder(std::string_view schema, std::vector<TPendingView>& views) {
    // Only pending views are searched; a read outside them returns null.
    const auto find = [&](const std::string& name) -> TPendingView* {
        for (TPendingView& v : views)
            if (v.Name == name)
                return &v;
        return nullptr;
    };
    int created = 0;
    // Each pass that sets progress moves at least one view out of the open state, so the passes
    // end.
    for (bool progress = true; progress;) {
        progress = false;
        for (TPendingView& view : views) {
            if (view.Created || !view.Refusal.empty())
                continue;
            bool ready = true;
            for (const std::string& read : view.Translated.Reads) {
                const TPendingView* other = find(read);
                // A view that reads a refused view is refused too. This counts as progress, so
                // views that read it are refused on a later pass.
                if (other && !other->Refusal.empty()) {
                    view.Refusal = fmt::format("not created: it reads the view {}.{}, which was not created",
                                               schema, other->Name);
                    progress = true;
                }
                // A read that is not a pending view, such as a copied table, never blocks.
                ready = ready && (!other || other->Created);
            }
            if (!ready || !view.Refusal.empty())
                continue;
            try {
                CreateOne(view);
                view.Created = true;
                ++created;
                Note(schema, view.Name, "created");
            } catch (const std::exception& e) {
                view.Refusal = fmt::format("not created: {}", e.what());
            }
            progress = true;
        }
    }
    for (TPendingView& view : views)
        if (!view.Created)
            Note(schema, view.Name,
                 view.Refusal.empty() ? "not created: it reads itself through other views" : view.Refusal);
    return created;
}

void TDestViewCreator::CreateOne(const TPendingView& view) {
    // The lookup ignores letter case, as SQLite names do, so a table "Orders" blocks a view
    // "orders".
    if (DestObjectType(view.DestName) == "table")
        throw Exception(fmt::format("the destination has a table named {}", view.DestName));
    // The named savepoint lets the drop, the create and the test read be undone together.
    Dest.ExecSQL("SAVEPOINT zandolin_view");
    try {
        Dest.ExecSQL("DROP VIEW IF EXISTS " + QuoteSqlIdentifier(view.DestName));
        Dest.ExecSQL(view.Translated.Sql);
        // SQLite resolves a view's names only when it is read.
        ForEachRow(Dest, "SELECT * FROM " + QuoteSqlIdentifier(view.DestName) + " LIMIT 0",
                   [](const TUniFields&) {});
    } catch (...) {
        // ROLLBACK TO keeps the savepoint open, so RELEASE follows to end it; the error then goes
        // on to CreateInOrder.
        Dest.ExecSQL("ROLLBACK TO zandolin_view");
        Dest.ExecSQL("RELEASE zandolin_view");
        throw;
    }
    Dest.ExecSQL("RELEASE zandolin_view");
}

// Returns empty when no object has the name; with several matches, the last row read wins.
std::string TDestViewCreator::DestObjectType(const std::string& name) {
    std::string type;
    ForEachRow(Dest,
               "SELECT type FROM sqlite_master WHERE name = " + QuoteSqlString(name) + " COLLATE NOCASE",
               [&](const TUniFields& row) { type = row[0].AsString(); });
    return type;
}

} // namespace zandolin
