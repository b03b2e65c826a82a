/*
 * Encodes TDS response tokens into one scratch buffer and passes each finished token to the packet
 * channel through Flush, which writes the buffer and empties it. Tokens with a two-byte length go
 * through WithLength, which reserves the length and patches it once the body is written; DONE,
 * ROW, COLMETADATA and RETURNVALUE tokens carry no such length. Rows become ROW or NBCROW
 * depending on whether any cell is null, with values and type info written by PutValue and
 * PutTypeInfo.
 */
#include "Tokens.h"

namespace zandolin::tds {

namespace {
enum Token : uint8_t {
    ReturnStatusToken = 0x79,
    ColMetadataToken = 0x81,
    ErrorToken = 0xAA,
    InfoToken = 0xAB,
    ReturnValueToken = 0xAC,
    LoginAckToken = 0xAD,
    RowToken = 0xD1,
    NbcRowToken = 0xD2,
    EnvChangeToken = 0xE3,
};

// Writes a token with a two-byte length: the body is built after a placeholder.
template <typename Body> void WithLength(Bytes& b, uint8_t token, Body body) {
    // Example: a body of 10 bytes leaves len = size - at - 2 = 10, patched little-endian as 0x0A
    // 0x00.
    PutU8(b, token);
    size_t at = b.size();
    PutU16(b, 0);
    body();
    size_t len = b.size() - at - 2;
    b[at] = uint8_t(len);
    b[at + 1] = uint8_t(len >> 8);
}
} // namespace

void TokenWriter::Flush() {
    Channel.Write(Scratch);
    Scratch.clear();
}

void TokenWriter::LoginAck(const std::string& programName, uint32_t tdsVersion) {
    WithLength(Scratch, LoginAckToken, [&] {
        PutU8(Scratch, 1); // T-SQL interface
        // The version travels big-endian here.
        for (int shift = 24; shift >= 0; shift -= 8)
            PutU8(Scratch, uint8_t(tdsVersion >> shift));
        // After the interface byte and the big-endian TDS version come the program name and a
        // four-byte program version.
        PutBVarchar(Scratch, programName);
        const uint8_t version[4] = {15, 0, 0x07, 0xD0}; // 15.0.2000
        PutBytes(Scratch, version, 4);
    });
    Flush();
}

void TokenWriter::EnvChange(EnvChangeType type, const std::string& newValue, const std::string& oldValue) {
    WithLength(Scratch, EnvChangeToken, [&] {
        PutU8(Scratch, uint8_t(type));
        PutBVarchar(Scratch, newValue);
        PutBVarchar(Scratch, oldValue);
    });
    Flush();
}

// Unlike EnvChange, the values are raw bytes, each preceded by a one-byte count.
void TokenWriter::EnvChangeBytes(EnvChangeType type, const Bytes& newValue, const Bytes& oldValue) {
    WithLength(Scratch, EnvChangeToken, [&] {
        PutU8(Scratch, uint8_t(type));
        PutU8(Scratch, uint8_t(newValue.size()));
        PutBytes(Scratch, newValue.data(), newValue.size());
        PutU8(Scratch, uint8_t(oldValue.size()));
        PutBytes(Scratch, oldValue.data(), oldValue.size());
    });
    Flush();
}

// Shared by Info and Error, which differ only in the token byte; number and line take four bytes,
// state and class one byte each, and the server name is the one given at construction.
void TokenWriter::Message(uint8_t token, const ServerMessage& m) {
    WithLength(Scratch, token, [&] {
        PutU32(Scratch, uint32_t(m.Number));
        PutU8(Scratch, uint8_t(m.State));
        PutU8(Scratch, uint8_t(m.Class));
        PutUsVarchar(Scratch, m.Text);
        PutBVarchar(Scratch, ServerName);
        PutBVarchar(Scratch, m.Procedure);
        PutU32(Scratch, uint32_t(m.Line));
    });
    Flush();
}

void TokenWriter::Info(const ServerMessage& m) {
    Message(InfoToken, m);
}
void TokenWriter::Error(const ServerMessage& m) {
    Message(ErrorToken, m);
}

// A DONE token has a fixed size, so it has no length field; the DoneKind value is itself the token
// byte.
void TokenWriter::Done(DoneKind kind, uint16_t status, uint16_t command, uint64_t rows) {
    PutU8(Scratch, uint8_t(kind));
    PutU16(Scratch, status);
    PutU16(Scratch, command);
    PutU64(Scratch, rows);
    Flush();
}

void TokenWriter::ColumnMetadata(const std::vector<ResultColumn>& columns) {
    PutU8(Scratch, ColMetadataToken);
    // The column count takes two bytes; each column then gets its user type, flags, type info, an
    // optional table name and its name.
    PutU16(Scratch, uint16_t(columns.size()));
    for (const auto& c : columns) {
        PutU32(Scratch, UserTypeOf(c.Type));
        // Nullable, updatability unknown, identity.
        uint16_t flags = (c.Nullable ? 0x0001 : 0) | 0x0008 | (c.Identity ? 0x0010 : 0);
        PutU16(Scratch, flags);
        PutTypeInfo(Scratch, c.Type);
        if (HasTableName(c.Type)) {
            // Written as a one-part table name.
            PutU8(Scratch, 1);
            PutUsVarchar(Scratch, c.TableName);
        }
        PutBVarchar(Scratch, c.Name);
    }
    Flush();
}

void TokenWriter::Row(const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells) {
    // On failure the scratch buffer is emptied and the exception goes on to the caller, so the
    // next token does not start after a partial row.
    try {
        PutRow(columns, cells);
    } catch (...) {
        Scratch.clear(); // a value that failed to convert must not leave half a row behind
        throw;
    }
    Flush();
}

void TokenWriter::PutRow(const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells) {
    bool anyNull = false;
    for (const auto& c : cells)
        anyNull = anyNull || c.K == Cell::Null;
    if (anyNull) {
        // A null bitmap instead of per-value null markers, as the server does for sparse rows.
        PutU8(Scratch, NbcRowToken);
        size_t at = Scratch.size();
        // One bitmap bit per column, rounded up to whole bytes: 10 cells need (10 + 7) / 8 = 2
        // bytes, and a null cell 9 sets bit 1 of the second byte.
        Scratch.resize(at + (cells.size() + 7) / 8, 0);
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].K == Cell::Null)
                Scratch[at + i / 8] |= uint8_t(1 << (i % 8));
        // Null cells take no bytes after the bitmap; only non-null values are encoded.
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].K != Cell::Null)
                PutValue(Scratch, columns[i].Type, cells[i]);
    } else {
        PutU8(Scratch, RowToken);
        for (size_t i = 0; i < cells.size(); ++i)
            PutValue(Scratch, columns[i].Type, cells[i]);
    }
    Flush();
}

void TokenWriter::ReturnStatus(int32_t status) {
    PutU8(Scratch, ReturnStatusToken);
    PutU32(Scratch, uint32_t(status));
    Flush();
}

void TokenWriter::ReturnValue(uint16_t ordinal, const std::string& name, const SqlType& type,
                              const Cell& value) {
    PutU8(Scratch, ReturnValueToken);
    PutU16(Scratch, ordinal);
    PutBVarchar(Scratch, name);
    PutU8(Scratch, 0x01); // output parameter
    PutU32(Scratch, UserTypeOf(type));
    // The same flags as an updatability-unknown nullable column in COLMETADATA: 0x0001 | 0x0008.
    PutU16(Scratch, 0x0009);
    PutTypeInfo(Scratch, type);
    PutValue(Scratch, type, value);
    Flush();
}

} // namespace zandolin::tds
