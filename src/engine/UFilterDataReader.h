#pragma once
// Wrappers that narrow what a reader exposes. A filter forwards everything to its inner reader (not
// owned); the column wrapper exposes a subset of the inner columns in a chosen order, the row
// wrapper a window of rows: it skips the rows before StartIndex and ends after LoadRows rows,
// whether or not the inner reader knows its row count.

#include "engine/UDataReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zandolin {

class TStringList;

class TFilterDataReader : public TDataReader {
    ZANDOLIN_CLASS(TFilterDataReader)
public:
    explicit TFilterDataReader(TDataReader* reader = nullptr) : Reader(reader) {}

    TDataReader* GetReader() const { return Reader; }
    void SetReader(TDataReader* reader) { Reader = reader; }

    int64_t GetRecordIndex() override;
    std::string GetPositionText() override;
    bool GetHasHeader() override;
    // "FilterDataReader class " + class name + "\r\n" + " " + the inner reader's description.
    std::string GetDesc() override;
    void Open() override;
    void Close() override;
    void GotoIndex(int64_t index) override;
    bool HasNext() override;
    void Next() override;
    std::string GetColumnName(int index) override;
    void GetValue(int index, std::string& text) override;
    void FilteredValue(int index, std::string& text) override;
    int64_t GetRowCount() override;
    int GetColumnCount() override;
    std::string GetSourceDesc() override;
    std::string GetBadFileName() override;
    bool GetValueView(int index, std::string_view& text) override;
    bool FilteredValueView(int index, std::string_view& text) override;
    bool IsBinaryValue(int index) override;
    bool GetBytesView(int index, std::string_view& bytes) override;
    TSourceValue GetSourceValue(int index) override;

protected:
    TDataReader& Inner() const;

    TDataReader* Reader; // not owned
};

// Exposes the inner columns listed in Columns (one inner index per exposed column, -1 for a
// column without a source, which reads as empty text).
class TPartColumnDataReader : public TFilterDataReader {
    ZANDOLIN_CLASS(TPartColumnDataReader)
public:
    // The column indexes are read from the list here; the list is not kept.
    TPartColumnDataReader(TDataReader* reader, const TStringList& columns);

    int GetColumnCount() override;
    std::string GetColumnName(int index) override;
    void GetValue(int index, std::string& text) override;
    void FilteredValue(int index, std::string& text) override;
    bool GetValueView(int index, std::string_view& text) override;
    bool FilteredValueView(int index, std::string_view& text) override;
    bool IsBinaryValue(int index) override;
    bool GetBytesView(int index, std::string_view& bytes) override;
    TSourceValue GetSourceValue(int index) override;

    const std::vector<int>& GetColumns() const { return Columns; }

private:
    // The inner index of an exposed column; -1 when it has no source.
    int InnerIndex(int index) const;

    std::vector<int> Columns;
};

// Exposes the inner rows from StartIndex (one-based: skip count + 1) on, at most LoadRows of them.
class TPartRowDataReader : public TFilterDataReader {
    ZANDOLIN_CLASS(TPartRowDataReader)
public:
    TPartRowDataReader(TDataReader* reader, int64_t startIndex, int64_t loadRows);

    // The rows inside the window; -1 when the inner reader does not know its count.
    int64_t GetRowCount() override;
    void GotoIndex(int64_t index) override;
    bool HasNext() override;
    int64_t GetRecordIndex() override;

    int64_t GetStartIndex() const { return StartIndex; }
    int64_t GetLoadRows() const { return LoadRows; }

private:
    // Moves the inner reader onto the window's first row when it still stands before it.
    void SkipToStart();

    int64_t StartIndex;
    int64_t LoadRows;
};

// Holds the column wrapper that a source model hands out; a new wrap frees the former one.
class TPartColumnDataReaderAdapter {
public:
    TPartColumnDataReader* Wrap(TDataReader* reader, const TStringList& columns);
    TPartColumnDataReader* Current() const { return Wrapper.get(); }

private:
    std::unique_ptr<TPartColumnDataReader> Wrapper;
};

} // namespace zandolin
