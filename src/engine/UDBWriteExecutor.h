#pragma once
// A write strategy: the part of a database writer that puts rows into the destination table. It
// runs the writer's statement on the destination connection, binds each value with the type its
// column needs and manages the transaction. The writer creates it for a conversion (Start ...
// Finish) and frees it afterwards.

#include "base/UObject.h"
#include "execute/UConvertStatus.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

class TSqlCreator;
class TStringList;
class TUniParam;
class TUniQuery;

// What a value's text is, as its source told it.
enum class TValueMark {
    Unmarked, // a text of a source that cannot say NULL: "null" and "(null)" stand for NULL
    Text,     // a text the source marked as not NULL
    Null,     // the source said NULL
    Bytes,    // the raw bytes of a binary value (not NULL)
};

class TDBWriteExecutor : public TObject {
    ZANDOLIN_CLASS(TDBWriteExecutor)
public:
    // Prepares the statement and opens the transaction.
    virtual void Start() = 0;
    // Commits what is pending.
    virtual void Finish() = 0;
    // Runs the statement for the bound row; counter is the number of rows written so far.
    virtual void Write(int64_t counter) = 0;
    // Binds a text of a source that cannot say NULL itself.
    virtual void SetValue(int64_t counter, int index, std::string_view text);
    // Binds a value of column `index` (a position in the field names) as its source marked it.
    virtual void SetSourceValue(int64_t counter, int index, std::string_view data, TValueMark mark) = 0;
    // Binds a number its source held as a number; the base binds its text (NumberText).
    virtual void SetSourceInteger(int64_t counter, int index, int64_t number);
    virtual void SetSourceReal(int64_t counter, int index, double number);
    virtual void SetQuery(TUniQuery* query) { Query = query; }
    // A new row begins.
    virtual void BeginRecord() {}
    // The parameter of write column `index` as the last SetSourceValue bound it; none where the
    // strategy keeps no parameter per column.
    virtual const TUniParam* BoundValue(int /*index*/) const { return nullptr; }

    void SetSqlCreator(TSqlCreator* sqlCreator) { SqlCreator = sqlCreator; }
    void SetFieldNames(const TStringList* fieldNames) { FieldNames = fieldNames; }
    // The text that stands for the pending rows of a strategy that writes several at once.
    const std::string& GetBadText() const { return BadText; }
    int GetBatchSize() const { return BatchSize; }
    // false: no commit until Finish, so the work stands or falls as one.
    void SetCommitInBatches(bool on) { CommitInBatches = on; }
    // The rows the statements updated and inserted since Start; Counted when the statements are
    // plain UPDATE and INSERT statements, whose changed rows say what they did.
    const TRowChanges& GetRowChanges() const { return Changes; }

protected:
    std::string BadText;
    TUniQuery* Query = nullptr; // not owned; the writer's
    int BatchSize = 0;          // rows per commit
    bool CommitInBatches = true;
    const TStringList* FieldNames = nullptr; // not owned; the writer's
    TSqlCreator* SqlCreator = nullptr;       // not owned; the writer's
    int64_t LastCounter = 0;
    TRowChanges Changes;
};

} // namespace zandolin
