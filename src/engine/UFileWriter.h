#pragma once
// Base of the writers that put a conversion's rows into a file instead of a database: the file name
// (with date placeholders), its encoding and the output columns.

#include "base/UStringList.h"
#include "engine/UDataWriter.h"

#include <string>

namespace zandolin {

class TFileWriter : public TDataWriter {
    ZANDOLIN_CLASS(TFileWriter)
public:
    const TStringList& GetFieldNames() override { return FieldNames; }
    // "To File: " + the expanded file name.
    void GetDestDesc(std::string& text) override;
    // The structure's columns become the output columns when none are set yet.
    void InitBySourceTableStruct(TTableStruct* tableStruct) override;
    // The structure's columns become the output columns.
    virtual void InitByTableStruct(TTableStruct* tableStruct);

    std::string FileName; // as given, possibly with "#yyyy#"-style placeholders
    std::string ExpandedFileName;
    std::string Encoding;
    TStringList FieldNames;

protected:
    // Replaces the placeholders of FileName by the current date and time.
    void ExpandFileName();
};

} // namespace zandolin
