/*
 * Creates the source schema's views in a SQLite destination after a batch run. It does so only
 * when the session is made of the N-item source set, schema choice, schema container and N-to-N
 * map models, has CopyViews on, and both side factories can supply a view-reading dictionary and a
 * connection. It then passes the schema and the list of copied tables to TDestViewCreator.
 */
#include "session/USessionViews.h"

#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "schema/UTableInfoMapper.h"
#include "session/UConvertSession.h"
#include "session/UDestBatchDBOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestViews.h"
#include "session/UItemMapItem.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/USourceOptions.h"

namespace zandolin {

namespace {

// The destination tables of the batch's included pairs, under the names the run gave them.
std::vector<TCopiedTable> CopiedTables(const TNToNItemMapOptions& map,
                                       const TSourceSetChoiceOptions& choice) {
    std::vector<TCopiedTable> tables;
    for (const TItemMapItem& item : map.GetItems()) {
        if (!item.Include)
            continue;
        // A blank destination name or the ToBeCreated marker means the run made the table's name
        // from the source name. DestTableName then gives the form the table was created under.
        const bool created = Trim(item.DestName).empty() || SameText(item.DestName, ToBeCreated);
        const std::string requested = created ? choice.MakeDestName(item.SourceName) : item.DestName;
        tables.push_back({item.SourceName, TTableInfoMapper::DestTableName(requested)});
    }
    return tables;
}

// A case-insensitive substring match on the factory's DB type; a null factory counts as not
// SQLite.
bool IsSqlite(const TDBObjectFactory* factory) {
    return factory && LowerCase(factory->GetDBType()).find("sqlite") != std::string::npos;
}

} // namespace

int CreateViewsOfBatch(const TConvertSession& session) {
    const auto* sourceSet = dynamic_cast<const TNItemSourceSetOptions*>(&session.GetSourceSetOptions());
    const auto* choice =
        sourceSet ? dynamic_cast<const TSchemaChoiceOptions*>(&sourceSet->GetChoice()) : nullptr;
    const auto* destSet = dynamic_cast<const TNItemDestSetOptions*>(&session.GetDestSetOptions());
    const auto* container =
        destSet ? dynamic_cast<const TSchemaContainOptions*>(&destSet->GetContainer()) : nullptr;
    const auto* map = dynamic_cast<const TNToNItemMapOptions*>(&session.GetItemMapOptions());
    // These are the process-wide side factories, which stay null until SetSideFactories has run.
    TDBObjectFactory* source = TSourceOptions::SideFactory();
    TDBObjectFactory* dest = TDestOptions::SideFactory();
    // The order matters: IsSqlite rejects a null dest before dest->GetConnection is called, and
    // source is checked before its dictionary is. Any failed condition yields 0 views.
    if (!choice || !container || !map || !container->GetBatchOptions().CopyViews || !IsSqlite(dest) ||
        !source || !source->GetDictionary() || !source->GetDictionary()->ReadsViewDefinitions() ||
        !dest->GetConnection())
        return 0;
    TDestViewCreator creator(*source->GetDictionary(), *dest->GetConnection());
    return creator.Create(choice->GetSchemaOptions().SourceSchema, CopiedTables(*map, *choice));
}

} // namespace zandolin
