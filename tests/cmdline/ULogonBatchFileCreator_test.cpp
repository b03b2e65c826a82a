/*
 * Tests the logon batch file creator: MaskCmdLinePassword hides password values in a logon
 * command-line text, GetPanelTexts builds a panel's title and masked logon text, NewBatchOptions
 * hands the logons and session key to the options, and ProposeFileNames derives the log and script
 * names from the session file.
 */
#include "base/UException.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "cmdline/ULogonBatchOptions.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(LogonBatchFileCreatorTest, MaskHidesOnlyThePasswordValue) {
    struct TCase {
        std::string Text, Masked;
    };
    // Only a quoted value after a name ending in "password" is masked, always with six asterisks
    // whatever its length or content; an empty quoted password and an unquoted one stay as they
    // are.
    for (const TCase& c : std::vector<TCase>{
             {R"( mssql_username="sa" mssql_password="s3cr=t" mssql_server="db1")",
              R"( mssql_username="sa" mssql_password="******" mssql_server="db1")"},
             {R"( sqlite_database="/a b.db" sqlite_password="" sqlite_unicode="False")",
              R"( sqlite_database="/a b.db" sqlite_password="" sqlite_unicode="False")"},
             {R"( sqlite_database="/a.db")", R"( sqlite_database="/a.db")"},
             {R"(password=unquoted)", R"(password=unquoted)"},
         })
        EXPECT_EQ(MaskCmdLinePassword(c.Text), c.Masked);
}

TEST(LogonBatchFileCreatorTest, PanelsShowTitlesAndMaskedLogons) {
    TMsSqlDBLogonOption source;
    source.UserName = "sa";
    source.Password = "secret";
    source.Server = "db1";
    // The title gets the side name in parentheses, and the option text is masked before it is
    // shown.
    const TLogonPanelTexts texts = TLogonBatchFileCreator::GetPanelTexts(&source, "Source");
    EXPECT_EQ(texts.DBType, source.GetTitle() + " (Source DB)");
    EXPECT_EQ(texts.OptionString.find("secret"), std::string::npos);
    EXPECT_NE(texts.OptionString.find(R"(mssql_password="******")"), std::string::npos);
    // With no logon option both texts are empty.
    const TLogonPanelTexts none = TLogonBatchFileCreator::GetPanelTexts(nullptr, "Target");
    EXPECT_EQ(none.DBType, "");
    EXPECT_EQ(none.OptionString, "");
}

TEST(LogonBatchFileCreatorTest, OptionsCarryTheLogonsAndTheSessionKey) {
    TMsSqlDBLogonOption source;
    TSqliteDBLogonOption target;
    TLogonBatchFileCreator creator;
    creator.SourceLogonOption = &source;
    creator.TargetLogonOption = &target;
    // Without a SessionKey the parameter is named "session".
    EXPECT_EQ(creator.NewBatchOptions()->SessionKey, "session");
    creator.SessionKey = "TASK";
    // The key is lowercased on its way into the options, so "TASK" becomes "task", and the logon
    // pointers are passed through as they are.
    auto options = creator.NewBatchOptions();
    EXPECT_EQ(options->SessionKey, "task");
    EXPECT_EQ(options->SourceLogonOption, &source);
    EXPECT_EQ(options->TargetLogonOption, &target);
}

TEST(LogonBatchFileCreatorTest, ProposedNamesReplaceOnlyTheExtension) {
    // Only the last extension changes, so a folder whose name ends in .uld is left alone.
    const TBatchFileNames names = TBatchFileCreator::ProposeFileNames("/home/me/x.uld/shop.uld");
    EXPECT_EQ(names.SessionFile, "/home/me/x.uld/shop.uld");
    EXPECT_EQ(names.LogFile, "/home/me/x.uld/shop.log");
    EXPECT_EQ(names.BatchFile, "/home/me/x.uld/shop.sh");
}

TEST(LogonBatchFileCreatorTest, DialogNeedsTheWindowLayer) {
    TLogonBatchFileCreator creator;
    // Without the window layer the dialog cannot open, and an Exception is thrown.
    EXPECT_THROW(creator.ShowDialogForSession("/tmp/s.ula"), Exception);
}

} // namespace
} // namespace zandolin
