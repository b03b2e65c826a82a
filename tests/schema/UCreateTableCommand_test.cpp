/*
 * Tests the command that fills a create-table dialog and shows it, with a recording dialog in
 * place of a real one. SetUp hands the dialog to the command by ownership but keeps a raw pointer,
 * so tests can read what the command passed. The creator and helper are fixture members given by
 * pointer. Execute fills the dialog from the helper's mapped field kinds when there are any,
 * otherwise from its column names; ExecuteForTableInfo fills it from a table description.
 */
#include "base/URttiUtil.h"
#include "plugins/sqlite/USqliteDBHelper.h"
#include "plugins/sqlite/USqliteTableCreator.h"
#include "schema/UCreateTableCommand.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableInfo.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Stands in for the window layer's dialog: remembers what it was given and "creates" the table when
// shown.
class TRecordingDialog : public TCreateTableDialog {
public:
    void SetTableCreator(TTableCreator* creator) override { Creator = creator; }
    void SetDictionary(TDBDictionary* dictionary) override { Dictionary = dictionary; }
    void SetTableName(std::string_view name) override { TableName = name; }
    void SetColumns(const TStringList* columns) override { Columns = columns; }
    // A null column list fills an empty list, so a missing list shows up as a failed comparison
    // rather than a crash.
    void FillFromColumns() override { Filled = Columns ? Columns->Items() : Strings{}; }
    void FillFromTableInfo(TTableInfo& info) override { Filled = info.FieldNames.Items(); }
    void ShowModal() override { Result = true; }
    bool GetResult() const override { return Result; }

    TTableCreator* Creator = nullptr;
    TDBDictionary* Dictionary = nullptr;
    std::string TableName;
    const TStringList* Columns = nullptr;
    Strings Filled;
    bool Result = false;
};

class CreateTableCommandTest : public testing::Test {
protected:
    void SetUp() override {
        auto dialog = std::make_unique<TRecordingDialog>();
        // The pointer is taken before the move; the command owns the dialog, so Dialog is valid
        // only while Command lives.
        Dialog = dialog.get();
        Command = std::make_unique<TCreateTableCommand>(std::move(dialog));
        Command->SetTableCreator(&Creator);
        Command->SetHelper(&Helper);
    }

    TSqliteTableCreator Creator;
    TTableCreateHelper Helper;
    TRecordingDialog* Dialog = nullptr;
    std::unique_ptr<TCreateTableCommand> Command;
};

TEST_F(CreateTableCommandTest, PlainNamesGetTheDefaultTypeAndNamesOfTheirOwn) {
    Helper.TableName = "Orders";
    // Empty names take their position (Field_1, Field_4). Repeats of id, compared without case,
    // count up from 2 (ID_2, id_3). Every column gets NVARCHAR(255).
    for (std::string_view name : {"id", "", "name", "ID", "", "id"})
        Helper.ColumnNames.Add(name);

    EXPECT_TRUE(Command->Execute());
    EXPECT_EQ(Dialog->Creator, &Creator);
    EXPECT_EQ(Dialog->TableName, "Orders");
    EXPECT_EQ(Dialog->Filled, (Strings{"id=NVARCHAR(255)", "Field_1=NVARCHAR(255)", "name=NVARCHAR(255)",
                                       "ID_2=NVARCHAR(255)", "Field_4=NVARCHAR(255)", "id_3=NVARCHAR(255)"}));
}

TEST_F(CreateTableCommandTest, TypedColumnsAndPreparedDescriptionsGoToTheDialogAsTheyAre) {
    TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
    TStringList kinds{"id=ftInteger", "name=ftWideString", "memo=ftMemo", "at=ftDateTime"};
    // The kinds are mapped with the SQLite helper registered above, and those typed descriptions
    // win over the plain name added after them.
    Helper.MapFieldKinds(kinds, "SQLite");
    Helper.ColumnNames.Add("ignored");
    EXPECT_TRUE(Command->Execute());
    EXPECT_EQ(Dialog->Filled, (Strings{"id=integer", "name=nvarchar(255)", "memo=text", "at=datetime"}));

    TTableInfo info("", "t");
    info.FieldNames.Add("a");
    // Resetting Result shows that the true comes from this call's ShowModal, not from the earlier
    // Execute.
    Dialog->Result = false;
    EXPECT_TRUE(Command->ExecuteForTableInfo(info));
    EXPECT_EQ(Dialog->Filled, (Strings{"a"}));
}

} // namespace
} // namespace zandolin
