#pragma once
// Converts between the field map text of one table and the column selection of its source options
// and the fields of its destination options. The text has one entry per source column, in column
// order, joined by "|"; an entry is selected ("-1"/"0") ; source column ; destination field ;
// date format ; flagged ("-1"/"0").

#include <string>
#include <string_view>

namespace zandolin {

class TDestOptions;
class TSourceOptions;

class TFieldsMapStringTranslator {
public:
    // Both not owned; set before each use.
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;

    // The map of the current selection: a selected column's destination field is the field at the
    // column's position in the selection, which is the order the writer pairs them in.
    std::string Write() const;
    // Replaces the selection and the destination fields by the map's. Raises EItemMapError for an
    // entry of fewer than three fields or with a flag that does not read as one.
    void Read(std::string_view text);
};

} // namespace zandolin
