#pragma once
// Writes a conversion as a SQL script instead of into the database: one statement per row with the
// values as literals, preceded by a "delete from" of the table when the load type is Replace.

#include "engine/UFlatFileWriter.h"

#include <memory>
#include <string>

namespace zandolin {

class TSqlCreator;

class TSqlWriter : public TFlatFileWriter {
    ZANDOLIN_CLASS(TSqlWriter)
public:
    TSqlWriter();
    ~TSqlWriter() override;

    // The destination structure (not owned): its table, load type and write columns.
    void SetTableStruct(TTableStruct* tableStruct);
    // The write columns of the destination structure.
    const TStringList& GetFieldNames() override;
    // Number columns of the script from the source's field kinds.
    void InitBySourceTableStruct(TTableStruct* tableStruct) override;
    bool NeedsSourceSample() override { return true; }
    void ReadSourceSample(const TSampleRows& rows) override;

    // Opens the file (an existing one becomes its ".bak" copy) and writes the delete statement of a
    // Replace. Raises when the file cannot be created or the statement cannot be built.
    void BeforeWork() override;
    void BeginRecord() override;
    // A text of a source that cannot say NULL: the column's null texts stand for NULL.
    void SetValue(int index, std::string_view text) override;
    void SetSourceValue(int index, std::string_view text, bool isNull) override;
    // Bytes go into a binary column as a blob literal, into any other column as hex text.
    void SetSourceBytes(int index, std::string_view bytes) override;
    void Write() override;

    TSqlCreator& GetSqlCreator() const { return *SqlCreator; }

private:
    bool IsBinaryColumn(int index) const;

    std::unique_ptr<TSqlCreator> SqlCreator;
    TTableStruct* TableStruct = nullptr; // not owned
    std::string Template;                // the write statement + ";\n"
    std::string Current;                 // the statement being filled
};

} // namespace zandolin
