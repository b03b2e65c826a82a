#pragma once
// Where the outcome of statements goes: the wire for a client, or the fixture loader.

#include "Tokens.h"

#include <stdexcept>
#include <vector>

namespace zandolin::tds {

class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void Columns(const std::vector<ResultColumn>& columns) = 0;
    virtual void Row(const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells) = 0;
    // One statement finished (DONE in a batch, DONEINPROC inside a procedure call).
    virtual void StatementDone(uint16_t status, uint16_t command, uint64_t rows) = 0;
    virtual void Message(const ServerMessage& message, bool error) = 0;
    virtual void EnvChange(EnvChangeType type, const std::string& newValue, const std::string& oldValue) = 0;
    // The client asked to cancel (attention); cheap enough to ask between rows.
    virtual bool CancelRequested() = 0;
    // The same, looking at the connection right now (for statements that wait).
    virtual bool PollCancel() = 0;
    // Connection-level faults: close after the rows so far.
    virtual void DropConnection() = 0;
};

// A statement failed with a SQL Server error; AbortBatch stops the rest of the batch.
class SqlError : public std::runtime_error {
public:
    SqlError(ServerMessage message, bool abortBatch = true)
        : std::runtime_error(message.Text), Message(std::move(message)), AbortBatch(abortBatch) {}
    ServerMessage Message;
    bool AbortBatch;
};

// The client cancelled the running request.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

SqlError InvalidObject(const std::string& name);
SqlError SyntaxErrorNear(const std::string& near, bool keyword = false);
SqlError MustDeclare(const std::string& variable);

} // namespace zandolin::tds
