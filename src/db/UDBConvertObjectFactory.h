#pragma once
// One side's conversion objects, created for the side's connection by the database kind of its
// provider: the reader of its queries, the writer into its tables and the date format parser of
// its date texts.

#include "base/UObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDateFormatParser;
class TDBReader;
class TDBWriter;
class TUniConnection;

class TDBConvertObjectFactory : public TObject {
    ZANDOLIN_CLASS(TDBConvertObjectFactory)
public:
    void SetConnection(TUniConnection* connection) { Connection = connection; }
    TUniConnection* GetConnection() const { return Connection; }
    // The type word of the connection's provider ("MsSql", "Sqlite").
    std::string GetDBType() const;

    // A reader bound to the connection. Every database of the program reads through the generic
    // reader; only "DB2" would have a class of its own, which must still be a TUniDBReader.
    std::unique_ptr<TDBReader> CreateReader() const;
    // As CreateReader, fetching the configured read buffer of rows per round trip (50 when the
    // configured value is below 1 or above 65535).
    std::unique_ptr<TDBReader> CreateBufferedReader() const;
    // The database's writer ("U<Type>Writer.T<Type>Writer"), which must be a TUniDBWriter, bound to
    // the connection.
    std::unique_ptr<TDBWriter> CreateWriter() const;
    static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(std::string_view text);

private:
    TUniConnection* Connection = nullptr;
};

} // namespace zandolin
