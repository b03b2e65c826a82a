#pragma once
// A writer into a database table: the destination structure says which columns are written and
// how, and the statement builder makes the SQL for them.

#include "engine/UDataWriter.h"
#include "engine/URefreshPlan.h"
#include "engine/USqlCreator.h"

#include <memory>
#include <string>

namespace zandolin {

class TDBTableStruct;

class TDBWriter : public TDataWriter {
    ZANDOLIN_CLASS(TDBWriter)
public:
    TDBWriter();
    ~TDBWriter() override;

    // The write columns of the structure; empty without one.
    const TStringList& GetFieldNames() override;
    bool NeedsSourceTableStruct() override { return false; }
    // Some date layout of the destination asks for detection from the sample.
    bool NeedsSourceSample() override;
    void ReadSourceSample(const TSampleRows& rows) override;
    void ExpectSource(const TSourceSize& size) override { SourceSize = size; }

    // Keeps the destination structure (not owned) and hands it to the statement builder.
    virtual void SetTableStruct(TDBTableStruct* tableStruct);
    TDBTableStruct* GetTableStruct() const { return TableStruct; }
    std::string GetLoadType() const;
    TSqlCreator& GetSqlCreator() const { return *SqlCreator; }
    // Raises, naming the table, when this writer cannot refresh its table; asked before a refresh is
    // planned, so nothing is read for a refresh that cannot be made.
    virtual void CheckCanRefresh() const;
    // How the next work refreshes the table ("Refresh"); only writers that can refresh accept one.
    virtual void SetRefreshPlan(std::unique_ptr<TRefreshPlan> plan);

protected:
    TDBTableStruct* TableStruct = nullptr; // not owned; the destination model's
    std::unique_ptr<TSqlCreator> SqlCreator;
    std::unique_ptr<TRefreshPlan> RefreshPlan;
    TSourceSize SourceSize;
};

} // namespace zandolin
