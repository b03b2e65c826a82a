/*
 * Runs a T-SQL fixture script against a server through one internal `Session`. Lines build up into
 * a batch until a GO line, and each non-blank batch goes to `ExecuteBatch` with a `FixtureSink`.
 * The sink discards results and keeps only the first error text. After each batch that text is
 * checked, so the first failing batch throws with the batch's starting line, and later batches
 * never run.
 */
#include "Fixture.h"

#include "Session.h"

#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace zandolin::tds {

namespace {

// Fixture statements produce no output; the first error stops the load.
class FixtureSink : public ResultSink {
public:
    void Columns(const std::vector<ResultColumn>&) override {}
    void Row(const std::vector<ResultColumn>&, const std::vector<Cell>&) override {}
    void StatementDone(uint16_t, uint16_t, uint64_t) override {}
    void Message(const ServerMessage& m, bool error) override {
        // Only the first error of a batch is kept, since later ones usually follow from it.
        if (error && Error.empty())
            Error = fmt::format("error {}: {}", m.Number, m.Text);
    }
    void EnvChange(EnvChangeType, const std::string&, const std::string&) override {}
    bool CancelRequested() override { return false; }
    bool PollCancel() override { return false; }
    void DropConnection() override {}
    std::string Error;
};

bool IsGo(const std::string& line) {
    size_t a = line.find_first_not_of(" \t\r");
    size_t b = line.find_last_not_of(" \t\r");
    // Only a line that is GO alone, in any case and with surrounding blanks, separates batches.
    // "GO 5" stays part of the batch text.
    return a != std::string::npos && b - a == 1 && (line[a] == 'G' || line[a] == 'g') &&
           (line[a + 1] == 'O' || line[a + 1] == 'o');
}

} // namespace

void LoadFixture(ServerModel& server, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error(fmt::format("cannot read fixture {}", file.string()));
    Session session(server);
    FixtureSink sink;
    std::string line, batch;
    int lineNo = 0, batchStart = 1;
    auto run = [&] {
        // Blank batches, such as two GO lines in a row, are skipped without running.
        if (batch.find_first_not_of(" \t\r\n") != std::string::npos) {
            session.ExecuteBatch(batch, sink);
            if (!sink.Error.empty())
                throw std::runtime_error(
                    fmt::format("{}: batch at line {}: {}", file.string(), batchStart, sink.Error));
        }
        batch.clear();
        batchStart = lineNo + 1;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (IsGo(line))
            run();
        else
            batch += line + "\n";
    }
    // Runs the text after the last GO, so a script need not end with GO.
    run();
}

} // namespace zandolin::tds
