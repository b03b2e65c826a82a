/*
 * Checks the product's session object factory: how a session file's extension maps to one of four
 * conversion kinds and their file settings, how role classes are looked up by source or
 * destination type and then made as objects, and how the models of a new session follow the shape
 * of its kind. Tests that build or load sessions first bind a SQLite source through the fixture,
 * while the base SetUp has already bound an empty SQLite target. Failures are checked by the exact
 * text that MessageOf returns for the failing call, so message wording is part of what these tests
 * hold.
 */
#include "execute/UOutputer.h"
#include "execute/USessionExecutor.h"
#include "session/SessionTestSupport.h"
#include "session/U1ItemSourceSetOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UItemMapSourceColumnOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/UTableSourceOptions.h"
#include "support/TestCapture.h"

#include <functional>

namespace zandolin {
namespace {

using test::MessageOf;

// Each test gets its own factory instance; the base fixture's SetUp has already bound the target
// side before any test body runs.
class ConvertSessionObjectFactoryTest : public test::SessionTest {
protected:
    TDBToDBSessionObjectFactory Factory;
};

TEST_F(ConvertSessionObjectFactoryTest, KnowsTheFourKindsByExtension) {
    struct TCase {
        std::string_view Ext, Kind, RegistryKey, Filter;
    };
    // Each row ties an extension to its kind, the key under which recent files of that kind are
    // listed, and the open dialog filter.
    const TCase cases[] = {
        {".uld", "TableToTable", "TableSessions", "Import From Table Session(*.uld)|*.uld"},
        {".ulq", "QueryToTable", "QuerySessions", "Import From Query Session(*.ulq)|*.ulq"},
        {".uls", "TableSetToTable", "SimilarTablesSessions",
         "Similar Tables To 1 Table Import Session(*.uls)|*.uls"},
        {".ula", "TableSetToTableSet", "AllSessions", "Batch Table Import Session(*.ula)|*.ula"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Factory.GetKindByExt(c.Ext), c.Kind);
        EXPECT_TRUE(Factory.IsSessionFile("/s/a" + std::string(c.Ext)));
        const TSessionFileSetting setting = Factory.GetFileSetting(c.Kind);
        EXPECT_EQ(setting.RegistryKey, c.RegistryKey);
        EXPECT_EQ(setting.FileFilter, c.Filter);
        // FileExt is stored without the dot, so "uld" compares equal to ".uld" once the dot is
        // added.
        EXPECT_EQ("." + setting.FileExt, c.Ext);
        // Every kind's setting names the same section, Load, which is the section session files
        // are read from below.
        EXPECT_EQ(setting.SectionName, "Load");
    }
    // The extension decides a session file with case; the kind lookup ignores case.
    EXPECT_FALSE(Factory.IsSessionFile("/s/a.ULD"));
    EXPECT_EQ(Factory.GetKindByExt(".ULD"), "TableToTable");
    EXPECT_FALSE(Factory.IsSessionFile("/s/a.sql"));
    EXPECT_EQ(Factory.GetKindByExt(".sql"), "");
    // A kind outside the four gets a default-constructed setting rather than an error.
    EXPECT_EQ(Factory.GetFileSetting("TableToFile"), TSessionFileSetting{});

    // The executor and outputer are chosen by the session path, and the outputer keeps the log
    // path it was given.
    EXPECT_EQ(Factory.NewSessionExecutor("/s/a.uld")->ClassName(), "TConvertSessionExecutor");
    auto outputer = Factory.NewOutputer("/s/a.uld", "/s/run.log");
    EXPECT_EQ(outputer->ClassName(), "TLogConvertOutputer");
    EXPECT_EQ(outputer->FileName, "/s/run.log");
}

TEST_F(ConvertSessionObjectFactoryTest, FindsRoleClassesAndNamesWhatIsMissing) {
    // Role classes come from a table keyed by type and role; a kind with an _Origin suffix can map
    // to a different class than its plain type.
    EXPECT_EQ(Factory.GetSourceTypeClass("Table", "SourceOptions"), "TableSourceOptions");
    EXPECT_EQ(Factory.GetSourceTypeClass("Query", "SourceUIPackage"), "ShowDataSourceUIPackage");
    EXPECT_EQ(Factory.GetSourceTypeClass("Query_Origin", "SourceUIPackage"), "QuerySourceUIPackage");
    EXPECT_EQ(Factory.GetDestTypeClass("Table", "DestSetContainOptions"), "SchemaContainOptions");
    // The qualified name is built as U plus the short name, a dot, then T plus the short name.
    EXPECT_EQ(TConvertSessionObjectFactory::GetQualifiedClassName("TableDestOptions"),
              "UTableDestOptions.TTableDestOptions");

    Factory.RegisterSourceClass("Txt", "SourceOptions", "TxtSourceOptions");
    // After the Txt registration, a Csv lookup yields the same class.
    EXPECT_EQ(Factory.GetSourceTypeClass("Csv", "SourceOptions"), "TxtSourceOptions");
    // Two lookup failures give different messages: a known type whose entry is empty (Xml) and a
    // role the type has no entry for (FileExportOptions under Table).
    EXPECT_EQ(MessageOf([&] { Factory.GetSourceTypeClass("Xml", "SourceOptions"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
              "Xml/SourceOptions");
    EXPECT_EQ(MessageOf([&] { Factory.GetDestTypeClass("Table", "FileExportOptions"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: "
              "Table/FileExportOptions");
    // The lookup succeeds, but no class is registered under the qualified name, so the failure
    // comes only when the object is made.
    EXPECT_EQ(MessageOf([&] { Factory.NewSourceOptions("Csv"); }),
              "Can not find class type: UTxtSourceOptions.TTxtSourceOptions");
    // A class of the wrong role fails the cast.
    Factory.RegisterSourceClass("Table", "SourceOptions", "SchemaChoiceOptions");
    // The message names the role's base class and the real class that was made.
    EXPECT_EQ(MessageOf([&] { Factory.NewSourceOptions("Table"); }),
              "Cast Error: TObject to TSourceOptions, Real type: TSchemaChoiceOptions");
}

TEST_F(ConvertSessionObjectFactoryTest, WrappersAreMadeWithTheirOriginKind) {
    std::string given;
    // The creator records the kind it receives and returns an unrelated options class, so the
    // class name proves this creator ran.
    Factory.RegisterWrapperClass("ShowDataSourceController", [&](std::string_view kind) {
        given = kind;
        return std::make_unique<TSchemaChoiceOptions>(nullptr);
    });
    EXPECT_EQ(Factory.NewSourceObject("Query", "SourceController")->ClassName(), "TSchemaChoiceOptions");
    // The creator receives the source type with _Origin appended, not the plain "Query".
    EXPECT_EQ(given, "Query_Origin");
}

TEST_F(ConvertSessionObjectFactoryTest, ModelsFollowTheShapeOfTheKind) {
    UseSqliteSource({"create table t (a integer)"});
    // TableSetToTable is N to 1: an N item source set holding a schema choice, one destination
    // item and an N to 1 map.
    auto session = Factory.NewSession(*TConvertTypeOptions::FromConvertType("TableSetToTable"));
    auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(session->GetSourceSetOptions());
    EXPECT_EQ(sourceSet.GetSetType(), "SetTypeNTo1");
    // The set type is also copied into the source options the set holds.
    EXPECT_EQ(sourceSet.GetSourceOptions().SetType, "SetTypeNTo1");
    EXPECT_EQ(sourceSet.GetChoice().ClassName(), "TSchemaChoiceOptions");
    EXPECT_EQ(session->GetDestSetOptions().ClassName(), "T1ItemDestSetOptions");
    EXPECT_EQ(session->GetItemMapOptions().ClassName(), "TNTo1ItemMapOptions");
    // The recent list key and file extension come from the kind's file setting shown in the first
    // test.
    EXPECT_EQ(session->RecentList.Key(), "Software\\Pellucor\\Zandolin\\SimilarTablesSessions");
    EXPECT_EQ(session->FileExt, "uls");

    session = Factory.NewSession(*TConvertTypeOptions::FromConvertType("QueryToTable"));
    EXPECT_EQ(session->GetSourceSetOptions().GetSourceOptions().ClassName(), "TQuerySourceOptions");
    EXPECT_EQ(session->GetItemMapOptions().ClassName(), "T1To1ItemMapOptions");

    session = Factory.NewSession(*TConvertTypeOptions::FromConvertType("TableSetToTableSet"));
    EXPECT_EQ(session->GetDestSetOptions().ClassName(), "TNItemDestSetOptions");
    EXPECT_EQ(dynamic_cast<TNToNItemMapOptions&>(session->GetItemMapOptions()).GetDestColumns().ClassName(),
              "TTableItemMapDestColumnOptions");

    // TableToTableSet splits into types but has no source set shape, so NewSourceSetOptions
    // refuses it and quotes the options' description, ending in an empty SourceStoreType.
    auto noShape = TConvertTypeOptions::FromConvertType("TableToTableSet");
    EXPECT_EQ(MessageOf([&] { Factory.NewSourceSetOptions(*noShape); }),
              "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: ConvertType: "
              "TableToTableSet, SourceType: Table, DestType: TableSet, SourceStoreType: ");
    // Table as a destination type and Query as a source type have no column options here; these
    // messages name the DBToDB factory, not the convert factory.
    EXPECT_EQ(MessageOf([&] { Factory.NewItemMapDestColumnOptions("Table"); }),
              "TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: Table");
    EXPECT_EQ(MessageOf([&] { Factory.NewItemMapSourceColumnOptions("Query"); }),
              "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Query");
}

TEST_F(ConvertSessionObjectFactoryTest, LoadSessionTrustsContentsBeforeExtension) {
    UseSqliteSource({"create table t (a integer)"});
    // The destination table d must exist for the one table pair to be configured.
    Target->Exec({"create table d (a integer)"});
    const std::string path = File("one.ula");
    // The type keys inside say TableToTable, and they win over the .ula extension, which would
    // otherwise mean a batch.
    WriteFile(path, "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                    "SourceTable=t\r\nDestTable=d\r\n");
    auto session = Factory.LoadSession(path);
    EXPECT_EQ(session->GetTypeOptions().ConvertType, "TableToTable");
    EXPECT_EQ(session->GetSourceSetOptions().ClassName(), "T1ItemSourceSetOptions");
    EXPECT_EQ(session->GetItemCount(), 1);

    // Without type keys the extension names the kind.
    const std::string bare = File("bare.ulq");
    // The Sql value carries the {<br>} marker that stands for a line break.
    WriteFile(bare, "[Load]\r\nSql=select 1 as a{<br>}\r\nDestTable=d\r\n");
    session = Factory.LoadSession(bare);
    EXPECT_EQ(session->GetTypeOptions().ConvertType, "QueryToTable");
    EXPECT_EQ(session->GetSourceSetOptions().GetSourceOptions().ClassName(), "TQuerySourceOptions");
}

// An existing file without the kind's section holds no session at all: it is refused by name rather
// than run as a session that converts nothing. A file that is not there still reads as empty.
TEST_F(ConvertSessionObjectFactoryTest, LoadSessionRefusesFilesWithoutTheSessionSection) {
    // Four contents lack a proper [Load] header: empty, another section only, binary bytes ending
    // in an unclosed lowercase marker, and the marker placed inside a value.
    UseSqliteSource({"create table t (a integer)"});
    // The length is passed explicitly so the embedded zero bytes stay part of the string.
    const std::vector<std::string> contents = {"", "[Options]\r\nSourceTable=t\r\n",
                                               std::string("\x7f\x45\x4c\x46\x02\x01\0\0[load", 13),
                                               "Notes=[Load] is the section\r\n"};
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        // The same path is rewritten for each content, so each round sees only its own bytes.
        const std::string path = File("none.uld");
        WriteFile(path, content);
        EXPECT_EQ(MessageOf([&] { Factory.LoadSession(path); }),
                  "session file: " + path + " has no [Load] section.");
    }
    // A missing file loads as a blank session of the kind its extension names, .uld giving
    // TableToTable.
    EXPECT_EQ(Factory.LoadSession(File("absent.uld"))->GetTypeOptions().ConvertType, "TableToTable");
}

} // namespace
} // namespace zandolin
