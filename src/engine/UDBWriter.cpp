#include "engine/UDBWriter.h"

#include "base/UStringList.h"
#include "engine/UDBTableStruct.h"

namespace zandolin {

TDBWriter::TDBWriter() : SqlCreator(std::make_unique<TSqlCreator>()) {}

TDBWriter::~TDBWriter() = default;

const TStringList& TDBWriter::GetFieldNames() {
    static const TStringList none;
    return TableStruct ? TableStruct->GetSelectedColumns() : none;
}

bool TDBWriter::NeedsSourceSample() {
    return TableStruct && TableStruct->HasAutoDetect();
}

void TDBWriter::ReadSourceSample(const TSampleRows& rows) {
    if (TableStruct)
        TableStruct->ReadSourceSample(rows);
}

void TDBWriter::SetTableStruct(TDBTableStruct* tableStruct) {
    TableStruct = tableStruct;
    SqlCreator->SetTableStruct(tableStruct);
}

std::string TDBWriter::GetLoadType() const {
    return TableStruct ? TableStruct->LoadType : std::string();
}

} // namespace zandolin
