#pragma once
// The column the table creator is writing into its CREATE TABLE statement.

#include <string>

namespace zandolin {

struct TFieldInfo {
    std::string Name; // as written into the statement
    std::string FieldType;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool Identity = false;
    std::string DefaultValue;
    // The default is an SQL expression of the destination, written as it is, not a quoted value.
    bool DefaultIsExpression = false;
    // The expression of the destination that computes the column (a generated column); empty for one
    // that holds the values written to it.
    std::string Generated;
};

} // namespace zandolin
