/*
 * Serves database structure as a read-only data set. Opening asks the connection's session for
 * every row of the chosen kind at once and makes one text field per returned column. Fetching then
 * walks the held rows, loading each value as a view into them. Changing the kind closes the set
 * first.
 */
#include "platform/uni/UUniMetaData.h"

#include "base/UStrUtil.h"
#include "platform/uni/UUniError.h"

#include <array>
#include <fmt/format.h>

namespace zandolin {

// The match ignores case, so "indexes" gives 2; a driver uses this index to pick its reader from a
// list in the same order.
size_t MetaDataKindIndex(std::string_view kind) {
    static constexpr std::array<std::string_view, 4> Kinds = {"Tables", "Columns", "Indexes", "IndexColumns"};
    for (size_t i = 0; i < Kinds.size(); ++i)
        if (SameText(kind, Kinds[i]))
            return i;
    throw EUniError(fmt::format("Unknown metadata kind: {}", kind));
}

TUniMetaData::TUniMetaData(TComponent* owner) : TUniDataSet(owner) {}

TUniMetaData::~TUniMetaData() {
    Shutdown();
}

void TUniMetaData::SetMetaDataKind(std::string_view kind) {
    // Closing first means an open set never holds rows of a kind other than FKind.
    Close();
    FKind = kind;
}

int64_t TUniMetaData::RecordCount() const {
    return Active() ? static_cast<int64_t>(FRows.Rows.size()) : -1;
}

void TUniMetaData::DoOpen() {
    FRows = RequireConnection().Session().ReadMetaData(FKind, FRestrictions);
    FNextRow = 0;
    for (const std::string& column : FRows.Columns) {
        TUniField::TDesc desc;
        desc.Name = column;
        desc.DataType = ftString;
        Fields().Add(std::move(desc));
    }
}

bool TUniMetaData::DoFetch() {
    if (FNextRow >= FRows.Rows.size())
        return false;
    const auto& row = FRows.Rows[FNextRow++];
    for (int i = 0; i < Fields().Count(); ++i) {
        // A value the database lacks is an empty entry and loads as NULL; a text view points into
        // FRows, so it stays valid until DoClose clears them.
        if (row[i])
            Fields()[i].LoadText(*row[i]);
        else
            Fields()[i].LoadNull();
    }
    return true;
}

void TUniMetaData::DoClose() {
    FRows = {};
    FNextRow = 0;
}

} // namespace zandolin
