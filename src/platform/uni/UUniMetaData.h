#pragma once
// Structure of a database as rows: MetaDataKind "Tables", "Columns", "Indexes" or "IndexColumns",
// narrowed by restrictions by name (TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE "TABLE"/"VIEW",
// COLUMN_NAME, INDEX_NAME). Columns of each kind:
//   Tables:       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
//   Columns:      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, POSITION, DATA_TYPE,
//                 DATA_LENGTH (-1 for MAX), DATA_PRECISION, DATA_SCALE, NULLABLE (1/0), DEFAULT_VALUE
//   Indexes:      INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME, TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, UNIQUE
//   (1/0) IndexColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//                 COLUMN_NAME, COLUMN_POSITION, SORT_ORDER (ASC/DESC)
// Values are texts; a value the database does not have is NULL.

#include "platform/uni/UUniDataSet.h"
#include "platform/uni/UUniDriver.h"
#include "platform/uni/UUniOptions.h"

#include <string>
#include <string_view>

namespace zandolin {

// A driver reads each kind with a function of its session; its readers are listed in the order of
// the kinds above, and MetaDataKindIndex picks one (EUniError "Unknown metadata kind: ..." else).
template <typename Session> using TMetaDataReader = TUniMetaRows (*)(Session&, const TUniOptions&);
size_t MetaDataKindIndex(std::string_view kind);

class TUniMetaData : public TUniDataSet {
    ZANDOLIN_CLASS(TUniMetaData)
public:
    explicit TUniMetaData(TComponent* owner = nullptr);
    ~TUniMetaData() override;

    const std::string& MetaDataKind() const { return FKind; }
    void SetMetaDataKind(std::string_view kind);
    TUniOptions& Restrictions() { return FRestrictions; }

    int64_t RecordCount() const override;

protected:
    void DoOpen() override;
    bool DoFetch() override;
    void DoClose() override;

private:
    std::string FKind;
    TUniOptions FRestrictions;
    TUniMetaRows FRows;
    size_t FNextRow = 0;
};

} // namespace zandolin
