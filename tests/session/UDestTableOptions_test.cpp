#include "session/OptionsTestSupport.h"
#include "session/UDestBatchDBOptions.h"
#include "session/UDestTableOptions.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(DestTableOptions, LoadTypesAreStoredAsNumbers) {
    struct TCase {
        std::string_view LoadType, Stored;
        bool StoresKey;
    };
    const TCase cases[] = {
        {"Append", "0", false},
        {"Replace", "1", false},
        {"Update", "2", true},
        {"Upsert", "3", true},
        {"Struct Only", "<absent>", false},
        {"", "1", false},
    };
    test::TSessionFile file;
    for (const TCase& c : cases) {
        file.Write("");
        TDestTableOptions options;
        options.DestTable = "t";
        options.LoadType = c.LoadType;
        options.UpdateKey = "ID";
        options.SaveToFile(file.Path, "Load");
        EXPECT_EQ(file.Read("LoadType"), c.Stored) << c.LoadType;
        EXPECT_EQ(file.Has("UpdateKey"), c.StoresKey) << c.LoadType;
        if (c.Stored == "<absent>")
            continue;
        TDestTableOptions loaded;
        loaded.LoadFromFile(file.Path, "Load");
        if (!c.StoresKey)
            loaded.UpdateKey = "ID"; // not stored for this load type, so not read back
        EXPECT_TRUE(loaded.IsSame(options)) << c.LoadType << " (an empty load type is saved as Replace)";
    }
}

TEST(DestTableOptions, UnknownOrMissingLoadTypeNumbers) {
    test::TSessionFile file;
    TDestTableOptions options;
    options.LoadType = "Update";
    file.Write("[Load]\r\nTable=t\r\nLoadType=7\r\n");
    options.LoadFromFile(file.Path, "Load");
    EXPECT_EQ(options.LoadType, "Update") << "a number without a load type keeps the one the model has";
    EXPECT_EQ(options.DestTable, "t");
    file.Write("[Load]\r\nDestTable=t\r\nLoadType=x\r\n");
    options.LoadFromFile(file.Path, "Load");
    EXPECT_EQ(options.LoadType, "Append");
    file.Write("[Load]\r\nDestTable=t\r\n");
    options.LoadType = "Upsert";
    options.LoadFromFile(file.Path, "Load");
    EXPECT_EQ(options.LoadType, "Append");
}

TEST(DestBatchDBOptions, LoadTypeReadsOldNumbers) {
    test::TSessionFile file;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"0", "Replace"}, {"1", "Append"}, {"Struct Only", "Struct Only"}, {"Append", "Append"}};
    for (const auto& [stored, loadType] : cases) {
        file.Write("[Load]\r\nLoadType=" + std::string(stored) + "\r\n");
        TDestBatchDBOptions batch;
        batch.LoadFromFile(file.Path, "Load");
        EXPECT_EQ(batch.LoadType, loadType) << stored;
    }
    TDestBatchDBOptions batch;
    batch.LoadType = "Struct Only";
    batch.SaveToFile(file.Path, "Load");
    EXPECT_EQ(file.Read("LoadType"), "Struct Only");
}

} // namespace
} // namespace zandolin
