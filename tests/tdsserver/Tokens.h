#pragma once
// Writers of the response tokens: login acknowledgement, environment changes, messages, DONE
// tokens, column metadata, rows and return values.

#include "Bytes.h"
#include "Packets.h"
#include "SqlTypes.h"
#include "TypeCodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandolin::tds {

enum DoneStatus : uint16_t {
    DoneFinal = 0x00,
    DoneMore = 0x01,
    DoneError = 0x02,
    DoneInTransaction = 0x04,
    DoneCount = 0x10,
    DoneAttention = 0x20,
    DoneServerError = 0x100,
};

enum class DoneKind : uint8_t { Done = 0xFD, DoneProc = 0xFE, DoneInProc = 0xFF };

enum CurrentCommand : uint16_t {
    CmdNone = 0,
    CmdSelect = 0xC1,
    CmdInsert = 0xC3,
    CmdDelete = 0xC4,
    CmdUpdate = 0xC5,
    CmdExecute = 0xE0,
};

struct ResultColumn {
    std::string Name;
    SqlType Type;
    bool Nullable = true;
    bool Identity = false;
    std::string TableName; // for text, ntext and image
};

// A SQL Server message: number, state, class (severity) and text.
struct ServerMessage {
    ServerMessage() = default;
    ServerMessage(int number, int state, int severity, std::string text)
        : Number(number), State(state), Class(severity), Text(std::move(text)) {}
    int Number = 0;
    int State = 1;
    int Class = 16;
    std::string Text;
    std::string Procedure;
    int Line = 1;
};

enum class EnvChangeType : uint8_t {
    Database = 1,
    Language = 2,
    PacketSize = 4,
    Collation = 7,
    BeginTransaction = 8,
    CommitTransaction = 9,
    RollbackTransaction = 10,
};

class TokenWriter {
public:
    TokenWriter(PacketChannel& channel, std::string serverName)
        : Channel(channel), ServerName(std::move(serverName)) {}

    void LoginAck(const std::string& programName, uint32_t tdsVersion);
    void EnvChange(EnvChangeType type, const std::string& newValue, const std::string& oldValue);
    void EnvChangeBytes(EnvChangeType type, const Bytes& newValue, const Bytes& oldValue);
    void Info(const ServerMessage& m);
    void Error(const ServerMessage& m);
    void Done(DoneKind kind, uint16_t status, uint16_t command, uint64_t rows);
    void ColumnMetadata(const std::vector<ResultColumn>& columns);
    // Row values are encoded by the caller into the scratch buffer, then sent as ROW or NBCROW.
    void Row(const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells);
    void ReturnStatus(int32_t status);
    void ReturnValue(uint16_t ordinal, const std::string& name, const SqlType& type, const Cell& value);
    void EndMessage() { Channel.EndMessage(); }

    PacketChannel& Channel;

private:
    void PutRow(const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells);
    void Message(uint8_t token, const ServerMessage& m);
    void Flush();

    std::string ServerName;
    Bytes Scratch;
};

} // namespace zandolin::tds
