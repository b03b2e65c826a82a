/*
 * Fills in the state that file writers share: a destination description built from the expanded
 * file name, and output columns taken from a table structure, where its selected columns win over
 * its full field list.
 */
#include "engine/UFileWriter.h"

#include "engine/UTableStruct.h"
#include "formats/UValueTexts.h"

namespace zandolin {

namespace {

const TStringList& ColumnsOf(const TTableStruct& tableStruct) {
    return tableStruct.GetSelectedColumns().IsEmpty() ? tableStruct.GetFieldNames()
                                                      : tableStruct.GetSelectedColumns();
}

} // namespace

void TFileWriter::GetDestDesc(std::string& text) {
    // The name is expanded on first need, so asking for the description before the file is opened
    // still shows the real path.
    if (ExpandedFileName.empty())
        ExpandFileName();
    text = "To File: " + ExpandedFileName;
}

void TFileWriter::InitBySourceTableStruct(TTableStruct* tableStruct) {
    if (FieldNames.IsEmpty() && tableStruct != nullptr)
        FieldNames = ColumnsOf(*tableStruct);
}

void TFileWriter::InitByTableStruct(TTableStruct* tableStruct) {
    if (tableStruct != nullptr)
        FieldNames = ColumnsOf(*tableStruct);
}

void TFileWriter::ExpandFileName() {
    ExpandedFileName = FileName.find('#') == std::string::npos ? FileName : ExpandFileNameTemplate(FileName);
}

} // namespace zandolin
