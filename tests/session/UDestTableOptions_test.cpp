/*
 * Tests how the options of a single destination table and of a batch write their load type and
 * refresh keys into a session file section, and how they read them back. The table options store
 * each load type as a number from 0 to 4. On reading they accept that number or the word in any
 * letter case, and they refuse anything else with a message naming what the key takes. The batch
 * options read another numbering and keep "Struct Only" as a word. Refresh keys that still hold
 * their defaults are left out of the file, and both option kinds read back what they wrote.
 */
#include "base/UValueChoice.h"
#include "session/OptionsTestSupport.h"
#include "session/UDestBatchDBOptions.h"
#include "session/UDestTableOptions.h"
#include "support/TestCapture.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Each case gives the load type that is set, what Read returns for the LoadType key after saving,
// and whether an UpdateKey key is written.
TEST(DestTableOptions, LoadTypesAreStoredAsNumbers) {
    struct TCase {
        std::string_view LoadType, Stored;
        bool StoresKey;
    };
    // Only Update, Upsert and Refresh write the key. An empty load type is stored as "1", the same
    // as Replace. The Struct Only case expects the "<absent>" text from Read.
    const TCase cases[] = {
        {"Append", "0", false}, {"Replace", "1", false}, {"Update", "2", true},
        {"Upsert", "3", true},  {"Refresh", "4", true},  {"Struct Only", "<absent>", false},
        {"", "1", false},
    };
    test::TSessionFile file;
    for (const TCase& c : cases) {
        // Emptying the file first keeps a key written by an earlier case, such as UpdateKey, from
        // being seen by Has in a later one.
        file.Write("");
        TDestTableOptions options;
        options.DestTable = "t";
        options.LoadType = c.LoadType;
        options.UpdateKey = "ID";
        options.SaveToFile(file.Path, "Load");
        EXPECT_EQ(file.Read("LoadType"), c.Stored) << c.LoadType;
        EXPECT_EQ(file.Has("UpdateKey"), c.StoresKey) << c.LoadType;
        // Struct Only is not loaded back, because the table options refuse it on reading, as the
        // next test shows.
        if (c.Stored == "<absent>")
            continue;
        TDestTableOptions loaded;
        loaded.LoadFromFile(file.Path, "Load");
        if (!c.StoresKey)
            loaded.UpdateKey = "ID"; // not stored for this load type, so not read back
        // For the empty case, the loaded options hold "Replace" while the saved ones hold "", and
        // IsSame still counts them as the same.
        EXPECT_TRUE(loaded.IsSame(options)) << c.LoadType << " (an empty load type is saved as Replace)";
    }
}

// Numbers and words in any letter case; nothing is Append; anything else is refused, naming what
// the key takes.
TEST(DestTableOptions, LoadTypeNumbersAndWords) {
    test::TSessionFile file;
    // Each pair maps the text stored in the file to the load type read. For example, " REPLACE "
    // is trimmed and matched in any case to Replace, "2" gives Update, and an empty value gives
    // Append.
    const std::pair<std::string_view, std::string_view> taken[] = {{"", "Append"},
                                                                   {"2", "Update"},
                                                                   {"upsert", "Upsert"},
                                                                   {" REPLACE ", "Replace"},
                                                                   {"Append", "Append"}};
    for (const auto& [stored, loadType] : taken) {
        file.Write("[Load]\r\nTable=t\r\nLoadType=" + std::string(stored) + "\r\n");
        TDestTableOptions options;
        // Presetting Upsert shows that an empty key resets the load type to Append rather than
        // leaving the earlier value in place.
        options.LoadType = "Upsert";
        options.LoadFromFile(file.Path, "Load");
        EXPECT_EQ(options.LoadType, loadType) << stored;
        EXPECT_EQ(options.DestTable, "t");
    }
    // "Struct Only" is refused here even though the batch options accept it.
    for (std::string_view refused : {"7", "x", "Struct Only", "-1"}) {
        file.Write("[Load]\r\nTable=t\r\nLoadType=" + std::string(refused) + "\r\n");
        TDestTableOptions options;
        try {
            options.LoadFromFile(file.Path, "Load");
            // Reached only when LoadFromFile returns without throwing.
            ADD_FAILURE() << refused;
        } catch (const EValueChoiceError& e) {
            // The message lists the words first and then their numbers, in the order they are
            // stored.
            EXPECT_EQ(
                e.Message(),
                "Invalid value \"" + std::string(refused) +
                    "\" of LoadType: it takes Append, Replace, Update, Upsert, Refresh (or 0, 1, 2, 3, 4)");
        }
    }
}

// The batch options read 0 as Replace and 1 as Append, the reverse of the table options'
// numbering. They accept Struct Only in any case and keep an empty value empty.
TEST(DestBatchDBOptions, LoadTypeReadsOldNumbersAndWords) {
    test::TSessionFile file;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"0", "Replace"},     {"1", "Append"}, {"Struct Only", "Struct Only"}, {"struct only", "Struct Only"},
        {"APPEND", "Append"}, {"", ""}};
    for (const auto& [stored, loadType] : cases) {
        file.Write("[Load]\r\nLoadType=" + std::string(stored) + "\r\n");
        TDestBatchDBOptions batch;
        batch.LoadFromFile(file.Path, "Load");
        EXPECT_EQ(batch.LoadType, loadType) << stored;
    }
    // Update is not one of the batch choices, so the load throws.
    file.Write("[Load]\r\nLoadType=Update\r\n");
    TDestBatchDBOptions refused;
    EXPECT_THROW(refused.LoadFromFile(file.Path, "Load"), EValueChoiceError);
    TDestBatchDBOptions batch;
    batch.LoadType = "Struct Only";
    batch.SaveToFile(file.Path, "Load");
    // The batch options save the word itself, not a number.
    EXPECT_EQ(file.Read("LoadType"), "Struct Only");
}

// How tables are replaced and refreshed: a key that holds its default is not written, so older
// files stay as they were; both session kinds read back what they wrote.
TEST(DestTableOptions, ReplaceAndRefreshKeysRoundTrip) {
    test::TSessionFile file;
    TDestTableOptions table;
    table.DestTable = "t";
    table.LoadType = "Refresh";
    table.SaveToFile(file.Path, "Load");
    // With all defaults, none of the four replace and refresh keys is written.
    EXPECT_FALSE(file.Has("AtomicReplace"));
    EXPECT_FALSE(file.Has("RefreshColumn"));
    EXPECT_FALSE(file.Has("RefreshDeletes"));
    EXPECT_FALSE(file.Has("RefreshOverlap"));
    // After the change, the first false is written as "0" and the overlap of 0 as "0".
    table.Load = {false, "Changed", false, 0};
    table.SaveToFile(file.Path, "Load");
    EXPECT_EQ(file.Read("AtomicReplace"), "0");
    EXPECT_EQ(file.Read("RefreshColumn"), "Changed");
    EXPECT_EQ(file.Read("RefreshOverlap"), "0");
    TDestTableOptions loadedTable;
    loadedTable.LoadFromFile(file.Path, "Load");
    EXPECT_EQ(loadedTable.Load, table.Load);
    EXPECT_EQ(loadedTable.LoadType, "Refresh");

    // The batch options use their own "Batch" section, so their keys do not mix with the table
    // keys under "Load".
    TDestBatchDBOptions batch;
    batch.LoadType = "Refresh";
    batch.Load = {true, "Modified", false, 3600};
    batch.SaveToFile(file.Path, "Batch");
    TDestBatchDBOptions loadedBatch;
    loadedBatch.LoadFromFile(file.Path, "Batch");
    EXPECT_TRUE(loadedBatch.IsSame(batch));
    // The fourth value of Load is read back as an overlap of 3600 seconds.
    EXPECT_EQ(loadedBatch.Load.RefreshOverlap, 3600);
}

// An overlap that is not a number of seconds is refused, not taken as the default.
TEST(DestTableOptions, ARefreshOverlapThatIsNoNumberOfSecondsIsRefused) {
    test::TSessionFile file;
    // A negative number, a word and a number with a unit are each refused.
    for (const char* value : {"-5", "five", "10s"}) {
        file.Write(std::string("[Load]\nDestTable=t\nLoadType=Refresh\nRefreshOverlap=") + value + "\n");
        TDestTableOptions table;
        // For "-5" the expected text is: [Load] RefreshOverlap=-5: a number of seconds is wanted
        // (0 or more).
        EXPECT_EQ(test::MessageOf([&] { table.LoadFromFile(file.Path, "Load"); }),
                  std::string("[Load] RefreshOverlap=") + value +
                      ": a number of seconds is wanted (0 or more).");
    }
}

} // namespace
} // namespace zandolin
