/*
 * Exercises the session object: saving and loading each of the four kinds, reading hand-written
 * files with older keys, naming source tables to read ahead, loading files whose type keys are
 * incomplete, keeping a backup and recent list on save, tightening permissions of files with logon
 * sections, and describing, copying and dumping itself. Every test starts with a SQLite source
 * holding t, s1 and s2 and a SQLite target holding d, and the registry's default file is removed
 * before and after, so recent lists read in one test start empty. FilledSession puts a non-default
 * value in each model a kind stores, so round trips compare real contents rather than defaults.
 */
#include "base/UFileUtil.h"
#include "base/URegistry.h"
#include "base/UStrUtil.h"
#include "base/UTextFile.h"
#include "engine/USourcePrefetcher.h"
#include "session/SessionTestSupport.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UItemMapItem.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/UQuerySourceOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableItemMapDestColumnOptions.h"
#include "session/UTableSourceOptions.h"

#include <filesystem>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// These helpers cast the session's generic models to the concrete classes a kind makes; a
// reference dynamic_cast to the wrong class throws std::bad_cast, so each helper suits only kinds
// of that shape.
TTableSourceOptions& TableSource(TConvertSession& session) {
    return dynamic_cast<TTableSourceOptions&>(session.GetSourceSetOptions().GetSourceOptions());
}
TTableDestOptions& TableDest(TConvertSession& session) {
    return dynamic_cast<TTableDestOptions&>(session.GetDestSetOptions().GetDestOptions());
}
// Only for TableSet sources, whose source set is an N item set holding a schema choice.
TSchemaChoiceOptions& Choice(TConvertSession& session) {
    return dynamic_cast<TSchemaChoiceOptions&>(
        dynamic_cast<TNItemSourceSetOptions&>(session.GetSourceSetOptions()).GetChoice());
}
// Only for kinds with a TableSet destination, whose item map is N to N.
TNToNItemMapOptions& NToNMap(TConvertSession& session) {
    return dynamic_cast<TNToNItemMapOptions&>(session.GetItemMapOptions());
}
TSchemaContainOptions& Container(TConvertSession& session) {
    return dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(session.GetDestSetOptions()).GetContainer());
}

class ConvertSessionTest : public test::SessionTest {
protected:
    // The base SetUp runs first and binds an empty target; UseTarget below replaces it with one
    // that holds d.
    void SetUp() override {
        SessionTest::SetUp();
        // Removing the registry's default file clears recent lists left by earlier tests before
        // any session is saved or loaded.
        fs::remove(TRegistry::DefaultFileName());
        UseSqliteSource({"create table t (a integer, b text, c text)", "create table s1 (a integer)",
                         "create table s2 (a integer)"});
        // The destination columns a2, born and c2 are the names the mappings below refer to.
        UseTarget({"create table d (a2 integer, born date, c2 text)"});
    }
    void TearDown() override {
        fs::remove(TRegistry::DefaultFileName());
        // The registry file goes first, then the base TearDown unbinds both side factories.
        SessionTest::TearDown();
    }

    std::unique_ptr<TConvertSession> NewSession(std::string_view kind) {
        return Factory.NewSession(*TConvertTypeOptions::FromConvertType(kind));
    }

    // A session of the kind with a value in every model it stores.
    std::unique_ptr<TConvertSession> FilledSession(std::string_view kind) {
        auto session = NewSession(kind);
        const auto& type = session->GetTypeOptions();
        // Three shapes are filled: Table and Query sources, and anything else treated as a
        // TableSet source.
        if (type.SourceType == "Table") {
            TableSource(*session).SetItemName("t");
            TableSource(*session).MapColumns = true;
            // Columns go in by zero-based index with their name, c at 2 before a at 0.
            TableSource(*session).AddSelectedColumn(2, "c");
            TableSource(*session).AddSelectedColumn(0, "a");
        } else if (type.SourceType == "Query") {
            // The SQL holds CR LF breaks, so saving must encode them to keep the value on one
            // line.
            dynamic_cast<TQuerySourceOptions&>(session->GetSourceSetOptions().GetSourceOptions())
                .SetSql("select a, c\r\nfrom t\r\nwhere a > 1");
        } else {
            Choice(*session).GetItemsOptions().SelectedItems.SetCommaText("s1,s2");
        }
        if (type.DestType == "Table") {
            TTableDestOptions& dest = TableDest(*session);
            dest.SetTable("d");
            // An Update load needs a key; Refresh is called once the table and key are set, before
            // the per-column items are added.
            dest.SetLoadType("Update");
            dest.SetUpdateKey("a2");
            dest.Refresh();
            dest.AddDestItem({"c2", "", "-", false});
            dest.AddDestItem({"born", "yyyy-mm-dd", "0000-00-00", false});
        } else {
            // s1 goes to a table still to be created and s2 to d2; only s1 gets a field map.
            NToNMap(*session).GetItems() = {{true, "s1", "To Be Created"}, {true, "s2", "d2"}};
            dynamic_cast<TTableItemMapDestColumnOptions&>(NToNMap(*session).GetDestColumns())
                .FieldsMaps.SetValue("s1", "-1;a;a;;0");
            Container(*session).GetBatchOptions().LoadType = "Append";
        }
        // Part loading of 3 rows after skipping 2, with 7 errors allowed instead of the default
        // 50, so every value differs from a fresh session.
        session->GetRowsSelectOptions().LoadRowsType = "Part";
        session->GetRowsSelectOptions().LoadRows = 3;
        session->GetRowsSelectOptions().SkipRows = 2;
        session->GetMiscOptions().ErrorsToAllow = 7;
        // The log path holds a space, which the saved value must keep intact.
        session->GetMiscOptions().LogFile = File("run log.txt");
        return session;
    }

    TDBToDBSessionObjectFactory Factory;
};

TEST_F(ConvertSessionTest, EveryKindLoadsBackEqual) {
    // For each kind: a session with no file counts as changed; saving writes the kind first in a
    // [Load] section with CR LF ends and clears the flag; loading gives an equal session; one
    // changed number makes them differ until it is saved.
    for (std::string_view kind : {"TableToTable", "QueryToTable", "TableSetToTable", "TableSetToTableSet"}) {
        auto session = FilledSession(kind);
        // The file takes the kind's own extension, so a later load reads it as the same kind.
        const std::string path = File("saved." + session->FileExt);
        EXPECT_TRUE(session->IsChanged()) << "a session without a file";
        session->Save(path);
        const std::string bytes = ReadFileBytes(path);
        EXPECT_TRUE(bytes.starts_with("[Load]\r\nConvertType=" + std::string(kind) + "\r\n")) << bytes;
        // The first LF must directly follow the first CR: with "[Load]\r\n" at the start,
        // find("\r\n") is 6 and find('\n') is 7.
        EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "CR LF line ends";

        auto loaded = Factory.LoadSession(path);
        EXPECT_TRUE(loaded->IsSame(*session)) << kind;
        // The save above cleared the original's changed flag, and loading a copy does not set it
        // again.
        EXPECT_FALSE(session->IsChanged()) << kind;
        loaded->GetMiscOptions().ErrorsToAllow = 8;
        EXPECT_FALSE(loaded->IsSame(*session)) << kind;
        EXPECT_TRUE(loaded->IsChanged()) << kind;
        loaded->Save(path);
        EXPECT_FALSE(loaded->IsChanged()) << kind;
    }
}

TEST_F(ConvertSessionTest, HandWrittenFilesWithOlderKeysLoad) {
    // A table session with quoted values and the older "Schema", "Table" and "Fields" keys; the
    // source table is named by "SourceTable", so "Table" names the destination.
    const std::string uld = File("hand.uld");
    // LoadType=2 is the numeric form found in old files, read back as Update below.
    WriteFile(uld,
              "[Load]\r\nConvertType=\"TableToTable\"\r\nSourceType=Table\r\nDestType=Table\r\n"
              "Schema=\"\"\r\nSourceTable=\"t\"\r\nMapColumns=1\r\nColumns=1|3\r\nSelectedColumnNames=a|c\r\n"
              "Table=\"d\"\r\nLoadType=2\r\nUpdateKey=a2\r\nFields=a2;int;;|c2;text;;none\r\n"
              "LoadRowsType=Part\r\nLoadRows=3\r\nSkipRows=2\r\n");
    auto session = Factory.LoadSession(uld);
    EXPECT_EQ(TableSource(*session).GetTable(), "t");
    EXPECT_EQ(TableSource(*session).GetSelectedColumnNames().Items(), (Strings{"a", "c"}));
    EXPECT_EQ(TableDest(*session).GetTable(), "d");
    EXPECT_EQ(TableDest(*session).GetLoadType(), "Update");
    EXPECT_EQ(TableDest(*session).DestFieldNames.Items(), (Strings{"a2", "c2"}));
    EXPECT_EQ(TableDest(*session).NullValues.Values("c2"), "none");
    // The file has no ErrorsToAllow key, so the default of 50 holds.
    EXPECT_EQ(session->GetMiscOptions().ErrorsToAllow, 50);
    EXPECT_EQ(session->GetRowsSelectOptions().SkipRows, 2);
    // Loading a file puts its path on the session's recent list.
    EXPECT_EQ(session->RecentList.Items(), (Strings{uld}));

    // A query session without type keys: its extension names the kind; "," separates old fields.
    const std::string ulq = File("hand.ulq");
    // In the comma form of Fields, the third part is the column's null value.
    WriteFile(ulq, "[Load]\r\nSql=\"select a{<br>}from t\"\r\nDestTable=d\r\nFields=a2,int,none\r\n");
    session = Factory.LoadSession(ulq);
    EXPECT_EQ(session->GetTypeOptions().ConvertType, "QueryToTable");
    EXPECT_EQ(dynamic_cast<TQuerySourceOptions&>(session->GetSourceSetOptions().GetSourceOptions()).GetSql(),
              "select a\r\nfrom t");
    EXPECT_EQ(TableDest(*session).NullValues.Values("a2"), "none");

    // Similar tables listed under the older "Tables" key.
    const std::string uls = File("hand.uls");
    WriteFile(uls, "[Load]\r\nConvertType=TableSetToTable\r\nSourceType=TableSet\r\nDestType=Table\r\n"
                   "Tables=s1,s2\r\nDestTable=d\r\n");
    session = Factory.LoadSession(uls);
    EXPECT_EQ(session->GetItemCount(), 2);
    // With two items, the table source shows the first one, s1.
    EXPECT_EQ(TableSource(*session).GetTable(), "s1");

    // A batch known only from its "TableMaps", written with "#"; the numeric load type of old files.
    const std::string ula = File("hand.ula");
    WriteFile(ula, "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n"
                   "TableMaps=-1#s1#To Be Created|0#s2#s2|-1#t#d\r\nLoadType=1\r\n"
                   "FieldsMaps=\"t=-1;a;a2;;0|0;b;;;0|-1;c;c2;;0\"\r\n");
    session = Factory.LoadSession(ula);
    EXPECT_EQ(Choice(*session).GetItems().Items(), (Strings{"s1", "t"}));
    EXPECT_EQ(NToNMap(*session).GetItems(), (TItemMapItems{{true, "s1", "To Be Created"}, {true, "t", "d"}}));
    EXPECT_EQ(Container(*session).GetBatchOptions().LoadType, "Append");
    // ConfigOne(1) sets up the second pair, t to d, whose field map keeps only the mapped columns
    // a and c with their targets.
    session->ConfigOne(1);
    EXPECT_EQ(TableSource(*session).GetSelectedColumnNames().Items(), (Strings{"a", "c"}));
    EXPECT_EQ(TableDest(*session).DestFieldNames.Items(), (Strings{"a2", "c2"}));
}

// A batch reads its tables ahead by the source table of each item, but not for a refresh, which
// sends statements of its own (a table read ahead would hold a server cursor for nothing).
TEST_F(ConvertSessionTest, ABatchNamesItsSourceTablesToReadAheadUnlessItRefreshes) {
    const std::string ula = File("batch.ula");
    for (const std::string loadType : {"Append", "Replace", "Refresh"}) {
        WriteFile(ula,
                  "[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\nDestType=TableSet\r\n"
                  "TableMaps=-1;s1;To Be Created|-1;t;d\r\nLoadType=" +
                      loadType + "\r\n");
        auto session = Factory.LoadSession(ula);
        ASSERT_EQ(Container(*session).GetBatchOptions().LoadType, loadType);
        std::vector<std::string> names;
        for (const TSourceTable& table : session->GetSourceTables())
            names.push_back(table.Name);
        // Refresh yields no read-ahead tables; the other load types name each pair's source table
        // in order.
        EXPECT_EQ(names, loadType == "Refresh" ? Strings{} : (Strings{"s1", "t"})) << loadType;
    }
}

// Files that name their kind only in part: the session still reads the file's own section, its
// type options name the kind its models were made for, and reading it again gives the same session.
TEST_F(ConvertSessionTest, IncompleteTypeKeysLoadTheFileAsOneKind) {
    struct TCase {
        std::string Text;
        std::string SourceTable;
    };
    // Each case falls short of a full header with all type keys: no ConvertType, a truncated
    // quoted kind, an unknown kind with no DestType, or a header with spaces around its name.
    const std::vector<TCase> cases = {
        {"[Load]\r\nSourceType=Table\r\nDestType=Table\r\nSourceTable=t\r\nDestTable=d\r\n", "t"},
        {"[Load]\r\nConvertType=\"Tabl\r\nSourceTable=t\r\nDestTable=d\r\n", "t"},
        {"[Load]\r\nConvertType=FileToFile\r\nSourceType=Table\r\nSourceTable=t\r\n", "t"},
        // the header is not found by the kind detection, so the types are read only by the load
        {"[ Load ]\r\nSourceType=Bogus\r\nDestType=Table\r\nSourceTable=t\r\n", "t"},
        {"[ Load ]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\nSourceTable=t\r\n",
         "t"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Text);
        const std::string path = File("partial.uld");
        WriteFile(path, test.Text);
        auto session = Factory.LoadSession(path);
        // In every case the kind is the one the .uld extension names, whatever partial type keys
        // the file holds.
        EXPECT_EQ(session->GetTypeOptions().ConvertType, "TableToTable");
        EXPECT_EQ(session->GetTypeOptions().SourceType, "Table");
        EXPECT_EQ(session->GetTypeOptions().DestType, "Table");
        EXPECT_EQ(TableSource(*session).GetTable(), test.SourceTable);
        // Loading marks nothing changed even though a save would write different keys.
        EXPECT_FALSE(session->IsChanged());
    }
}

TEST_F(ConvertSessionTest, SavingKeepsABackupAndListsTheFile) {
    auto session = FilledSession("TableToTable");
    const std::string path = File("backed.uld");
    session->Save(path);
    // The first save has no earlier file, so no backup is made.
    EXPECT_FALSE(fs::exists(path + ".bak"));
    const std::string first = ReadFileBytes(path);
    session->GetMiscOptions().ErrorsToAllow = 99;
    session->Save(path);
    // The second save copies the previous bytes to path.bak before it writes the new ones.
    EXPECT_EQ(ReadFileBytes(path + ".bak"), first);
    EXPECT_NE(ReadFileBytes(path), first);

    auto other = FilledSession("TableToTable");
    other->Save(File("other.uld"));
    // Loading path after other.uld was saved moves path to the front of its kind's recent list;
    // the batch kind's list stays empty.
    Factory.LoadSession(path);
    EXPECT_EQ(TMruList::ReadItems("Software\\Pellucor\\Zandolin\\TableSessions"),
              (Strings{path, File("other.uld")}));
    EXPECT_TRUE(TMruList::ReadItems("Software\\Pellucor\\Zandolin\\AllSessions").empty());
}

TEST_F(ConvertSessionTest, FilesWithLogonSectionsStayPrivate) {
    const std::string path = File("logon.uld");
    // An existing file holds a logon section with a password key and is readable by everyone, as
    // is its backup.
    WriteFile(path, "[SourceDB]\r\nPassword=obfuscated\r\n");
    fs::permissions(path, fs::perms(0644));
    WriteFile(path + ".bak", "older");
    fs::permissions(path + ".bak", fs::perms(0644));
    auto session = FilledSession("TableToTable");
    session->Save(path);
    // After the save, both the file and its backup allow only the owner to read and write.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(path + ".bak").permissions(), fs::perms(0600));
    EXPECT_EQ(TMyIniFile(path).ReadString("SourceDB", "Password", ""), "obfuscated") << "other sections stay";
}

TEST_F(ConvertSessionTest, DescribesAndCopiesItself) {
    auto session = FilledSession("TableSetToTable");
    // The description names the source and target databases and the destination table d.
    EXPECT_EQ(session->GetDescription(), "From : " + Source->Factory.GetConnection()->Database() +
                                             "\r\nTo : DB: " + Target->Factory.GetConnection()->Database() +
                                             ", Table: d");
    EXPECT_EQ(session->GetName(), session->GetDescription());
    EXPECT_FALSE(session->IsBlank());
    auto blank = NewSession("TableSetToTableSet");
    EXPECT_TRUE(blank->IsBlank()) << "no pairs yet";

    // With SourceType cleared, the copy still comes out as TableSet with an N to 1 map and no
    // items, so NewEmptyCopy does not rely on that field.
    session->GetTypeOptions().SourceType.clear();
    auto copy = session->NewEmptyCopy();
    auto& typed = dynamic_cast<TConvertSession&>(*copy);
    EXPECT_EQ(typed.GetTypeOptions().SourceType, "TableSet");
    EXPECT_EQ(typed.GetItemMapOptions().ClassName(), "TNTo1ItemMapOptions");
    EXPECT_EQ(typed.GetItemCount(), 0);
}

TEST_F(ConvertSessionTest, DumpsTheModelsOfTheSessionRunLast) {
    auto session = FilledSession("QueryToTable");
    // The dump goes to a fixed recent file under XDG_CONFIG_HOME with the kind's extension, and
    // changes neither FileName nor the recent list.
    session->DumpToRecentFile();
    const std::string dump = session->RecentDumpFileName();
    EXPECT_EQ(dump, std::string(std::getenv("XDG_CONFIG_HOME")) + "/zandolin/recent.ulq");
    // The SQL's CR LF breaks are stored as {<br>} markers.
    EXPECT_EQ(TMyIniFile(dump).ReadString("Load", "Sql", ""), "select a, c{<br>}from t{<br>}where a > 1");
    EXPECT_TRUE(session->FileName.empty()) << "a dump is not a save";
    EXPECT_TRUE(session->RecentList.Items().empty());
    // The dump lives outside the test's temporary folder, so it is removed here.
    fs::remove(dump);
}

} // namespace
} // namespace zandolin
