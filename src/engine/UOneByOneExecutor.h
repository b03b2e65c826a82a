#pragma once
// The row-by-row write strategy: one parameterised statement, prepared once, executed for every row,
// committed every GetCommitCount rows. Parameters are looked up once, in Start, and keep their
// buffers between rows, so binding a value allocates nothing once the first rows went through.
// For the run the destination may make its commits cheaper (see TUniConnection::BeginBulkWrite).

#include "engine/UDBWriteExecutor.h"
#include "platform/uni/UFieldTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace zandolin {

class TDBHelper;
class TUniConnection;
class TUniParam;

class TOneByOneExecutor : public TDBWriteExecutor {
    ZANDOLIN_CLASS(TOneByOneExecutor)
public:
    TOneByOneExecutor();
    ~TOneByOneExecutor() override;

    // Keeps the query and creates the dialect helper of its connection's provider.
    void SetQuery(TUniQuery* query) override;
    void Start() override;
    void Finish() override;
    void BeginRecord() override;
    void SetSourceValue(int64_t counter, int index, std::string_view data, TValueMark mark) override;
    // A number bound as a number, as its text would have bound it, without the text; a column that
    // reads texts (a null text, a text or date binding) gets the text.
    void SetSourceInteger(int64_t counter, int index, int64_t number) override;
    void SetSourceReal(int64_t counter, int index, double number) override;
    void Write(int64_t counter) override;
    const TUniParam* BoundValue(int index) const override;

private:
    // How a column's values are bound, decided once per column.
    enum class TBinding { Text, TextLob, Binary, Number, ExactNumber, Boolean, Date };

    TUniConnection& Connection() const;
    void PrepareStatement();
    void FindParams();
    void ExecuteFollowStatements();
    void CountChanges();
    TBinding BindingOf(int index) const;
    // The column binds numbers from their plain text: Number or ExactNumber, no null text.
    bool TakesNumbers(int index) const;
    bool IsNullMarker(int index, std::string_view data, TValueMark mark) const;
    void Bind(int index, std::string_view data, TValueMark mark);
    void BindText(int index, std::string_view data);
    void BindBinary(int index, std::string_view data, TValueMark mark);
    // `bind` binds a plain number text; false when the text is no number.
    void BindNumber(int index, std::string_view data, bool (*bind)(TUniParam&, std::string_view));
    void BindBoolean(int index, std::string_view data);
    void BindDate(int index, std::string_view data, TValueMark mark);
    // A failure with the statement text first, as the writer's errors read.
    [[noreturn]] void RaiseStatementError(std::string_view message) const;

    std::string DateValuesLog; // the date values of the current row, for the error log
    bool UseUnicode = false;
    bool TextsWide = false; // the database keeps texts as Unicode only when they are written wide
    bool UseTransactions = false;
    bool BulkWrite = false; // the connection was asked for cheaper commits, until Finish
    std::unique_ptr<TDBHelper> DBHelper;
    std::vector<TUniParam*> Params;
    std::vector<TFieldType> Kinds;
    std::vector<TBinding> Bindings;
    std::vector<bool> NumberColumns;  // TakesNumbers, decided once per column
    std::vector<std::string> Scratch; // per column: decoded bytes or hex text bound by reference
    // The statements that run after the first one for each row (an upsert's insert), each with
    // its parameters and the parameters of the first statement that give their values.
    struct TFollowStatement {
        std::unique_ptr<TUniQuery> Query;
        std::vector<std::pair<TUniParam*, const TUniParam*>> Values;
    };
    std::vector<TFollowStatement> FollowStatements;
    int64_t RowUpdated = 0;  // rows the current row's UPDATE statements changed
    int64_t RowInserted = 0; // rows its INSERT statements added
    bool HasUpdate = false;  // some statement of the row is an UPDATE
};

} // namespace zandolin
