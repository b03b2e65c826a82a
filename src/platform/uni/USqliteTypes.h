#pragma once
// Field kinds of SQLite columns. A declared type ("VARCHAR(255)", "numeric(18,2)") gives the kind by
// its name, else by SQLite's affinity rules; a column without one (an expression) takes the kind of
// the storage class of its value.

#include "platform/uni/UFieldTypes.h"

#include <string>
#include <string_view>

namespace zandolin {

// A declared type split into its name and the numbers in brackets: "numeric(18, 2)" gives
// Name "numeric", Size 18, Scale 2 (HasSize and HasScale tell whether they were there).
struct TSqliteDeclType {
    std::string Name;
    int Size = 0;
    int Scale = 0;
    bool HasSize = false;
    bool HasScale = false;
};

TSqliteDeclType ParseSqliteDeclType(std::string_view declared);

// The kind of a column declared as `declared` (not empty); wide text kinds when `useUnicode`.
TFieldType SqliteDeclaredKind(const TSqliteDeclType& declared, bool useUnicode);

// The kind of a value of storage class `sqliteType` (SQLITE_INTEGER ...) in a column without a type.
TFieldType SqliteValueKind(int sqliteType, bool useUnicode);

} // namespace zandolin
