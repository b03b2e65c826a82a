// Session files that are broken in the ways files get broken (cut off, hand-edited, overwritten by
// something else) run through the program as a separate process: each ends with its exit code and a
// message in the log that says what is wrong, never with a crash.
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::LogLines;
using test::RunZandolin;
using test::TStrings;

constexpr std::string_view TableSession = "[Load]\r\n"
                                          "ConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                                          "SourceSchema=dbo\r\nSourceTable=Customers\r\n"
                                          "DestTable=people\r\nLoadType=0\r\n";

class InvalidSessionsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server =
            std::make_unique<test::TestSqlServer>(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql");
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        test::CreateEmptyFile(Target);
        auto connection = test::SqliteConnection(Target);
        connection->Connect();
        connection->ExecSQL("create table people (CustomerId integer, name text, city text)");
    }

    std::string File(const std::string& name) const { return Dir.File(name); }

    // Runs the session file with logons from the command line, so the file's content is all that varies.
    test::TRunResult Run(const std::string& session) const {
        TStrings arguments = test::LogonKeys(*Server, Target);
        arguments.push_back("session=" + session);
        arguments.push_back("logfile=" + Log);
        fs::remove(Log);
        return RunZandolin(arguments);
    }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = File("target.sqlite");
    std::string Log = File("run.log");
};

struct TInvalidCase {
    std::string What;
    std::string FileName;
    std::string Content;
    int ExitCode;
    std::string Line; // a line of the log; its start when it ends with "..."
};

bool HasLogLine(const TStrings& lines, const std::string& line) {
    const bool prefix = line.ends_with("...");
    const std::string wanted = prefix ? line.substr(0, line.size() - 3) : line;
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& seen) {
        return prefix ? seen.starts_with(wanted) : seen == wanted;
    });
}

TEST_F(InvalidSessionsTest, EndWithTheirMessageAndExitCode) {
    std::string binary(4096, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919 + 13) % 256);
    const std::string otherSettings = "[Options]\r\nSourceTable=Customers\r\nDestTable=people\r\n";
    const auto noSection = [&](const std::string& name) {
        return "[error]\tsession file: " + File(name) + " has no [Load] section.";
    };
    const std::vector<TInvalidCase> cases = {
        {"no session section", "nosection.uld", otherSettings, 2, noSection("nosection.uld")},
        {"empty file", "empty.uld", "", 2, noSection("empty.uld")},
        {"not text", "binary.uld", binary, 2,
         "[error]\tsession file: " + File("binary.uld") + " cannot be read as text: ..."},
        {"unknown kind", "kind.uld",
         "[Load]\r\nConvertType=FileToTable\r\nSourceType=File\r\nDestType=Table\r\n", 2,
         "[error]\tTConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
         "File/SourceOptions"},
        {"unknown extension", "people.session", std::string(TableSession), 2,
         "[error]\tinvalid session file: " + File("people.session")},
        {"DestFields entry with too few pieces", "fields.uld",
         std::string(TableSession) + "DestFields=id;;;|name\r\n", 2,
         "[error]\tTTableDestOptions.LoadFromFile, Parse Fields Error."},
    };
    for (const TInvalidCase& test : cases) {
        SCOPED_TRACE(test.What);
        const std::string path = File(test.FileName);
        std::ofstream(path, std::ios::binary) << test.Content;
        const test::TRunResult run = Run(path);
        EXPECT_EQ(run.ExitCode, test.ExitCode) << run.Err;
        EXPECT_EQ(run.Err, "");
        const TStrings lines = LogLines(Log);
        EXPECT_TRUE(HasLogLine(lines, test.Line)) << ::testing::PrintToString(lines);
    }
}

// Values of the wrong type take the model's defaults, as older hand-written files expect, and a huge
// line of a key the program does not know is skipped: the session converts.
TEST_F(InvalidSessionsTest, WrongValueTypesAndHugeLinesStillConvert) {
    const std::string huge = "Notes=" + std::string(8 * 1024 * 1024, 'x') + "\r\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"wrong value types", "LoadRowsType=all\r\nLoadRows=ten\r\nSkipRows=1.5\r\nErrorsToAllow=many\r\n"
                              "MapColumns=yes\r\n"},
        {"huge line", huge},
    };
    for (const auto& [what, keys] : cases) {
        SCOPED_TRACE(what);
        auto connection = test::SqliteConnection(Target);
        connection->Connect();
        connection->ExecSQL("delete from people");
        connection->Disconnect();
        const std::string path = File("people.uld");
        std::ofstream(path, std::ios::binary) << TableSession << keys;
        const test::TRunResult run = Run(path);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(test::SqliteRows(Target, "select count(*) from people"), (test::TRows{{"3"}}));
    }
}

} // namespace
} // namespace zandolin
