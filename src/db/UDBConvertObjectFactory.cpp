/*
 * Builds the reader, writer and date-format parser for one connection, choosing each class from
 * the database type word of the connection's provider. Readers and writers are bound to the
 * factory's connection before they are returned, so SetConnection should come first; without it
 * the type word is empty.
 */
#include "db/UDBConvertObjectFactory.h"

#include "base/UDBReadSettings.h"
#include "base/URttiUtil.h"
#include "db/UDBUtil.h"
#include "engine/UUniDBReader.h"
#include "engine/UUniDBWriter.h"
#include "formats/UDateFormatParser.h"
#include "platform/uni/UUniConnection.h"

namespace zandolin {
namespace {

constexpr int MaxReadBuffer = 65535;

int ReadBufferRows() {
    int rows = TDBReadSettings::ReadBuffer();
    // A setting of 0 or 70000 falls back to DefaultReadBuffer, while any value from 1 to 65535 is
    // used as given.
    return rows < 1 || rows > MaxReadBuffer ? TDBReadSettings::DefaultReadBuffer : rows;
}

std::unique_ptr<TUniDBReader> NewReader(const std::string& dbType) {
    if (dbType != "DB2")
        return std::make_unique<TUniDBReader>();
    auto reader = TRttiUtil::Cast<TDBReader>(TRttiUtil::CreateObject(GetDBClassName(dbType, "Reader")));
    auto* uniReader = dynamic_cast<TUniDBReader*>(reader.get());
    if (!uniReader)
        throw EInvalidCast("Invalid class typecast");
    // The unique_ptr gives up the object only after the cast has succeeded; on a failed cast,
    // reader still frees it as the exception leaves.
    reader.release();
    return std::unique_ptr<TUniDBReader>(uniReader);
}

} // namespace

std::string TDBConvertObjectFactory::GetDBType() const {
    return Connection ? GetDBTypeName(Connection->ProviderName()) : std::string();
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReader() const {
    std::unique_ptr<TUniDBReader> reader = NewReader(GetDBType());
    reader->SetConnection(Connection);
    return reader;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateBufferedReader() const {
    std::unique_ptr<TDBReader> reader = CreateReader();
    reader->SetFetchRows(ReadBufferRows());
    return reader;
}

std::unique_ptr<TDBWriter> TDBConvertObjectFactory::CreateWriter() const {
    auto writer = TRttiUtil::Cast<TDBWriter>(TRttiUtil::CreateObject(GetDBClassName(GetDBType(), "Writer")));
    auto* uniWriter = dynamic_cast<TUniDBWriter*>(writer.get());
    // A writer class that is not a TUniDBWriter is refused here, before any connection is set on
    // it.
    if (!uniWriter)
        throw EInvalidCast("Invalid class typecast");
    uniWriter->SetConnection(Connection);
    return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(std::string_view text) {
    return TRttiUtil::Cast<TDateFormatParser>(
        TRttiUtil::CreateObject(GetDBClassName(text, "DateFormatParser")));
}

} // namespace zandolin
