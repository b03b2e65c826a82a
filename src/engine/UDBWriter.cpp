/*
 * Ties a database writer to its destination structure and statement builder; at this level,
 * refresh is always refused.
 */
#include "engine/UDBWriter.h"

#include "base/UException.h"
#include "base/UStringList.h"
#include "engine/UDBTableStruct.h"

namespace zandolin {

TDBWriter::TDBWriter() : SqlCreator(std::make_unique<TSqlCreator>()) {}

TDBWriter::~TDBWriter() = default;

const TStringList& TDBWriter::GetFieldNames() {
    // A writer without a structure reports no fields, so CheckColumnCount fails for any source
    // that has columns.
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

void TDBWriter::CheckCanRefresh() const {
    // Raises on every call, naming the runtime class; only an override lets a refresh through.
    throw Exception("The load type Refresh writes into SQLite tables only, not into " +
                    std::string(ClassName()) + ".");
}

void TDBWriter::SetRefreshPlan(std::unique_ptr<TRefreshPlan> plan) {
    // A null plan clears any earlier plan without the check.
    if (plan)
        CheckCanRefresh();
    RefreshPlan = std::move(plan);
}

std::string TDBWriter::GetLoadType() const {
    return TableStruct ? SqlCreator->GetLoadType() : std::string();
}

} // namespace zandolin
