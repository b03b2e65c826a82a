#pragma once
// A data reader turns a source into a forward sequence of rows whose values are texts.
//
// Position: Open places the reader on row 1 (RecordIndex 1) when the source has rows; HasNext is
// true while the reader stands on a row; Next moves one row on. Column indexes are zero-based.
//
// Values. GetValue copies the text of a value into a caller's buffer (a NULL gives the empty text);
// FilteredValue is the text to write to the destination (the same text here). The record loop uses
// the views instead, which copy nothing:
//   GetValueView(i, text)   false for NULL (text empty); otherwise text is the value's text.
//   IsBinaryValue(i)        the current value is binary: its text is two upper-case hex digits per
//                           byte (the writer decodes them again for a binary destination).
//   GetBytesView(i, bytes)  false for NULL; the raw bytes of a binary value, so a large one reaches
//                           a BLOB destination without the hex round trip; for any other value the
//                           same as GetValueView.
//   GetSourceValue(i)       the value in the form the source held it: as the three above, but a
//                           whole number or a double as the number itself (see TSourceValue).
// A view stays valid until the reader moves (Next, GotoIndex, Open, Close); views of different
// columns of the same row are valid together.

#include "base/UException.h"
#include "base/UObject.h"
#include "engine/USourceValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

// A reader asked for something its state does not allow ("Query is not active" ...).
class EDataReaderError : public Exception {
public:
    using Exception::Exception;
};

class TDataReader : public TObject {
    ZANDOLIN_CLASS(TDataReader)
public:
    // One-based number of the current row; 0 before the first Open.
    virtual int64_t GetRecordIndex();
    // " Row " + the record index, for error messages.
    virtual std::string GetPositionText();
    // Whether a rejected-row file copied from this reader starts with a header line.
    virtual bool GetHasHeader();
    virtual std::string GetDesc();
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Reopen();
    // Opens for a sample of at most rowCount rows; the base opens everything.
    virtual void OpenFirst(int64_t rowCount);
    // Moves forward to the row; a reader never moves backwards.
    virtual void GotoIndex(int64_t index) = 0;
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual std::string GetColumnName(int index) = 0;
    virtual void GetValue(int index, std::string& text) = 0;
    virtual void FilteredValue(int index, std::string& text);
    // Rows of the source: -1 when unknown.
    virtual int64_t GetRowCount() = 0;
    virtual int GetColumnCount() = 0;
    virtual bool IsRowCountUnknown();
    virtual std::string GetSourceDesc() = 0;
    // The rejected-row file that belongs to this source.
    virtual std::string GetBadFileName() = 0;

    virtual bool GetValueView(int index, std::string_view& text) = 0;
    virtual bool FilteredValueView(int index, std::string_view& text);
    virtual bool IsBinaryValue(int index);
    virtual bool GetBytesView(int index, std::string_view& bytes);
    // The base gives texts and bytes only, from the three above.
    virtual TSourceValue GetSourceValue(int index);

protected:
    bool HasHeader = false;
    int64_t RecordIndex = 0;
};

} // namespace zandolin
