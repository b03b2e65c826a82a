// Transactions a batch begins with BEGIN TRAN, as SQL Server shows them under row versioning (read
// committed snapshot): the transaction's changes take their rowversions when they are made, other
// connections read the rows as they were until COMMIT, and MIN_ACTIVE_ROWVERSION() stays at the
// lowest rowversion of a transaction still open. SQLite lets one connection write at a time, so a
// change is tried when it is sent (its errors and row count go to the client, its rowversions are
// kept) and made again, with the same rowversions, at COMMIT; the transaction's own reads do not see
// its changes. Transactions of the transaction manager requests (ODBC's autocommit off) are only
// acknowledged, as before.

#include "Session.h"

#include <fmt/format.h>

namespace zandolin::tds {

namespace {

// Changes made again at COMMIT were answered when they were sent; only an error matters.
class QuietSink : public ResultSink {
public:
    void Columns(const std::vector<ResultColumn>&) override {}
    void Row(const std::vector<ResultColumn>&, const std::vector<Cell>&) override {}
    void StatementDone(uint16_t, uint16_t, uint64_t) override {}
    void Message(const ServerMessage&, bool) override {}
    void EnvChange(EnvChangeType, const std::string&, const std::string&) override {}
    bool CancelRequested() override { return false; }
    bool PollCancel() override { return false; }
    void DropConnection() override {}
};

} // namespace

uint64_t Session::NextRowVersion() {
    if (!RowVersionsAgain.empty()) {
        const uint64_t value = RowVersionsAgain.front();
        RowVersionsAgain.pop_front();
        return value;
    }
    const uint64_t value = Current->TakeRowVersion(TakenRowVersions != nullptr);
    if (TakenRowVersions)
        TakenRowVersions->push_back(value);
    return value;
}

void Session::RunTransactionStatement(const Toks& s, ResultSink& sink) {
    const Tok& first = s.front();
    if (first.Is("begin")) {
        if (TranCount++ == 0)
            TransactionDatabase = Current;
    } else if (first.Is("commit")) {
        if (TranCount == 0)
            throw SqlError(
                {3902, 1, 16, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."});
        if (--TranCount == 0)
            CommitHeld();
    } else if (first.Is("rollback")) {
        if (TranCount == 0)
            throw SqlError(
                {3903, 1, 16, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."});
        RollbackHeld();
    }
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

void Session::HoldChange(const Toks& s, ResultSink& sink) {
    if (Current != TransactionDatabase)
        throw SqlError({50000, 1, 16, "This server keeps a transaction's changes in one database only."});
    Refresh(true); // attaching is not allowed inside the savepoint
    std::vector<uint64_t> taken;
    TakenRowVersions = &taken;
    Exec("SAVEPOINT zt_held");
    try {
        RunChangeStatement(s, sink);
    } catch (...) {
        TakenRowVersions = nullptr;
        Exec("ROLLBACK TO zt_held");
        Exec("RELEASE zt_held");
        Current->ReleaseRowVersions(taken);
        throw;
    }
    TakenRowVersions = nullptr;
    Exec("ROLLBACK TO zt_held");
    Exec("RELEASE zt_held");
    Held.push_back({s, std::move(taken)});
}

// The rowversions stay active until the rows that carry them are committed.
void Session::CommitHeld() {
    std::vector<HeldChange> held = std::move(Held);
    Held.clear();
    std::vector<uint64_t> taken;
    for (const HeldChange& change : held)
        taken.insert(taken.end(), change.RowVersions.begin(), change.RowVersions.end());
    Database* database = TransactionDatabase;
    TransactionDatabase = nullptr;
    struct Release {
        Database* Db;
        const std::vector<uint64_t>& Values;
        ~Release() {
            if (Db)
                Db->ReleaseRowVersions(Values);
        }
    } release{database, taken};
    if (held.empty())
        return;
    Refresh(true);
    Exec("BEGIN IMMEDIATE");
    QuietSink quiet;
    try {
        for (const HeldChange& change : held) {
            RowVersionsAgain.assign(change.RowVersions.begin(), change.RowVersions.end());
            RunChangeStatement(change.Statement, quiet);
        }
        RowVersionsAgain.clear();
        Exec("COMMIT");
    } catch (...) {
        RowVersionsAgain.clear();
        Exec("ROLLBACK");
        throw;
    }
}

void Session::RollbackHeld() noexcept {
    for (const HeldChange& change : Held)
        if (TransactionDatabase)
            TransactionDatabase->ReleaseRowVersions(change.RowVersions);
    Held.clear();
    TranCount = 0;
    TransactionDatabase = nullptr;
}

} // namespace zandolin::tds
