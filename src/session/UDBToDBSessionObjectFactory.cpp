/*
 * Gives the generic convert factory the tables of the database-to-database product: four kinds,
 * each with an extension and file settings, plus role, item kind and class entries for the source
 * and destination sides. The constructor calls Initialize, which runs the three Register
 * overrides. RegisterClasses also registers the option classes with the class registry. Item-map
 * column models are made only for the "TableSet" kind.
 */
#include "session/UDBToDBSessionObjectFactory.h"

#include "base/UException.h"
#include "base/URttiUtil.h"
#include "session/UQuerySourceOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableItemMapDestColumnOptions.h"
#include "session/UTableItemMapSourceColumnOptions.h"
#include "session/UTableSourceOptions.h"

#include <array>

namespace zandolin {

namespace {

// Keeping a kind's extension and settings in one entry means the extension list and the settings
// map are filled from the same rows and cannot disagree.
struct TKind {
    std::string_view ConvertType;
    std::string_view Extension;
    TSessionFileSetting Setting;
};

// Held in a function-local static, so it is built on first use and shared by RegisterExtensions
// and RegisterFileSettings.
const std::array<TKind, 4>& Kinds() {
    static const std::array<TKind, 4> kinds = {{
        {"TableToTable", ".uld", {"TableSessions", "Import From Table Session(*.uld)|*.uld", "uld", "Load"}},
        {"QueryToTable", ".ulq", {"QuerySessions", "Import From Query Session(*.ulq)|*.ulq", "ulq", "Load"}},
        {"TableSetToTable",
         ".uls",
         {"SimilarTablesSessions", "Similar Tables To 1 Table Import Session(*.uls)|*.uls", "uls", "Load"}},
        {"TableSetToTableSet",
         ".ula",
         {"AllSessions", "Batch Table Import Session(*.ula)|*.ula", "ula", "Load"}},
    }};
    return kinds;
}

// ItemKind is either a kind or a kind plus "_Origin", the entry a preview wrapper wraps. For
// example, in "SourceUIPackage", "Table_Origin" gives TableSourceUIPackage while "Table" gives
// ShowDataSourceUIPackage.
struct TClassEntry {
    std::string_view Role;
    std::string_view ItemKind;
    std::string_view ClassName;
};

// Set choice has entries only for "Table", so asking for the set-choice classes of "Query" finds
// no class and raises.
constexpr std::array<TClassEntry, 15> SourceEntries = {{
    {"SourceUIPackage", "Table_Origin", "TableSourceUIPackage"},
    {"SourceUIPackage", "Query_Origin", "QuerySourceUIPackage"},
    {"SourceUIPackage", "Table", "ShowDataSourceUIPackage"},
    {"SourceUIPackage", "Query", "ShowDataSourceUIPackage"},
    {"SourceOptions", "Table_Origin", "TableSourceOptions"},
    {"SourceOptions", "Query_Origin", "QuerySourceOptions"},
    {"SourceOptions", "Table", "TableSourceOptions"},
    {"SourceOptions", "Query", "QuerySourceOptions"},
    {"SourceController", "Table_Origin", "TableSourceController"},
    {"SourceController", "Query_Origin", "QuerySourceController"},
    {"SourceController", "Table", "ShowDataSourceController"},
    {"SourceController", "Query", "ShowDataSourceController"},
    {"SourceSetChoiceUIPackage", "Table", "SchemaChoiceUIPackage"},
    {"SourceSetChoiceOptions", "Table", "SchemaChoiceOptions"},
    {"SourceSetChoiceController", "Table", "SchemaChoiceController"},
}};

// The destination side serves only "Table", for single items and for set containers alike.
constexpr std::array<TClassEntry, 6> DestEntries = {{
    {"DestUIPackage", "Table", "TableDestUIPackage"},
    {"DestOptions", "Table", "TableDestOptions"},
    {"DestController", "Table", "TableDestController"},
    {"DestSetContainUIPackage", "Table", "SchemaContainUIPackage"},
    {"DestSetContainOptions", "Table", "SchemaContainOptions"},
    {"DestSetContainController", "Table", "SchemaContainController"},
}};

// For example, a source kind of "Table" raises
// "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Table".
void CheckTableSet(std::string_view operation, std::string_view side, std::string_view kind) {
    if (kind != "TableSet")
        throw Exception("TDBToDBSessionObjectFactory." + std::string(operation) + " Error " +
                        std::string(side) + ": " + std::string(kind));
}

} // namespace

void RegisterDBToDBSessionClasses() {
    TRttiUtil::RegisterClass<TTableSourceOptions>("UTableSourceOptions");
    TRttiUtil::RegisterClass<TQuerySourceOptions>("UQuerySourceOptions");
    TRttiUtil::RegisterClass<TSchemaChoiceOptions>("USchemaChoiceOptions");
    TRttiUtil::RegisterClass<TTableDestOptions>("UTableDestOptions");
    TRttiUtil::RegisterClass<TSchemaContainOptions>("USchemaContainOptions");
}

// Initialize is called here and not in the base constructor, because virtual calls made during
// base construction would not reach this class's Register overrides.
TDBToDBSessionObjectFactory::TDBToDBSessionObjectFactory() {
    Initialize();
}

// Each entry reads, for example, ".uls=TableSetToTable".
void TDBToDBSessionObjectFactory::RegisterExtensions() {
    for (const TKind& kind : Kinds())
        Extensions.Add(std::string(kind.Extension) + "=" + std::string(kind.ConvertType));
}

// Keyed by kind name, the key GetFileSetting looks up; a kind listed twice would keep its last
// setting.
void TDBToDBSessionObjectFactory::RegisterFileSettings() {
    for (const TKind& kind : Kinds())
        FileSettings[std::string(kind.ConvertType)] = kind.Setting;
}

// The window layer registers the packages and controllers named here with the class registry.
void TDBToDBSessionObjectFactory::RegisterClasses() {
    // The registration calls take the item kind first and the role second, the reverse of the
    // entry's field order.
    for (const TClassEntry& entry : SourceEntries)
        RegisterSourceClass(entry.ItemKind, entry.Role, entry.ClassName);
    for (const TClassEntry& entry : DestEntries)
        RegisterDestClass(entry.ItemKind, entry.Role, entry.ClassName);
    // This also runs during construction, in addition to the call at start-up; a repeated
    // registration changes nothing.
    RegisterDBToDBSessionClasses();
}

std::unique_ptr<TItemMapSourceColumnOptions>
TDBToDBSessionObjectFactory::NewItemMapSourceColumnOptions(std::string_view sourceKind) const {
    CheckTableSet("NewItemMapSourceColumnOptions", "SourceType", sourceKind);
    return std::make_unique<TTableItemMapSourceColumnOptions>();
}

std::unique_ptr<TItemMapDestColumnOptions>
TDBToDBSessionObjectFactory::NewItemMapDestColumnOptions(std::string_view destKind) const {
    CheckTableSet("NewItemMapDestColumnOptions", "DestType", destKind);
    return std::make_unique<TTableItemMapDestColumnOptions>();
}

} // namespace zandolin
