#pragma once
// A data writer receives the rows of a conversion one value at a time and stores them. The record
// loop drives it: BeforeWork once, then per row BeginRecord, one value per column and Write, and
// AfterWork once at the end (AbortWork instead when the conversion failed). Column indexes are positions in
// GetFieldNames.
//
// Values reach a writer in one of two ways:
//   SetValue(index, text)              a text from a source that cannot say NULL itself (a file):
//                                      the markers "null" and "(null)" stand for NULL there.
//   SetSourceValue(index, text, null)  a value of a source that marks NULL (a database reader):
//   SetSourceBytes(index, bytes)       NULL is NULL, every other text is taken as it is, and the
//                                      raw bytes of a binary value go in as bytes.
//   SetSourceInteger(index, number)    a number such a source held as a number: a writer that
//   SetSourceReal(index, number)       binds numbers takes it as it is; the base writes the text
//                                      the reader gives for it (NumberText).
// SetSource hands a reader's TSourceValue to the one of these its kind calls for.
// A text or bytes view only has to stay valid until the call returns.

#include "base/UException.h"
#include "base/UObject.h"
#include "engine/USourceValue.h"
#include "execute/UConvertStatus.h"
#include "formats/UDateFormatParser.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

class TStringList;
class TTableStruct;

// The destination takes no more rows (full, locked by another writer, read-only, damaged, its
// connection gone) or a batch could not be committed: every later row would fail too, so the item
// ends here instead of failing row by row.
class EDestWriteError : public Exception {
public:
    using Exception::Exception;
};

// What the writer is about to receive, known once the source is open: its row count (-1 when the
// source cannot count) and the bytes a row takes as stored, guessed from the sample (0 when unknown).
struct TSourceSize {
    int64_t Rows = -1;
    int64_t BytesPerRow = 0;
};

class TDataWriter : public TObject {
    ZANDOLIN_CLASS(TDataWriter)
public:
    // The destination fields in write order.
    virtual const TStringList& GetFieldNames() = 0;
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    // Called instead of AfterWork when the conversion failed: undoes what was not committed yet.
    virtual void AbortWork() {}
    // Called before AfterWork when the loop ended before the source's last row (a Stop, the error
    // limit): a writer that swaps in whole tables keeps the old one.
    virtual void EndedEarly() {}
    virtual void BeginRecord() {}
    virtual void SetValue(int /*index*/, std::string_view /*text*/) {}
    // Writers that keep no NULL of their own store a NULL as the empty text.
    virtual void SetSourceValue(int index, std::string_view text, bool isNull);
    // Writers without binary columns store the bytes as upper-case hex text, as readers show them.
    virtual void SetSourceBytes(int index, std::string_view bytes);
    virtual void SetSourceInteger(int index, int64_t number);
    virtual void SetSourceReal(int index, double number);
    void SetSource(int index, const TSourceValue& value);
    virtual void Write() {}
    // When true, a failed Write is recorded in the rejected-row file as GetBadText.
    virtual bool ProvidesBadText() { return false; }
    virtual void GetBadText(std::string& text) { text.clear(); }
    // One line that describes the destination in the conversion status.
    virtual void GetDestDesc(std::string& text) { text.clear(); }
    // The rows updated, inserted, deleted and unmatched since BeforeWork; not counted by a writer
    // that only appends.
    virtual TRowChanges GetRowChanges() { return {}; }
    virtual bool NeedsSourceTableStruct() { return true; }
    virtual void InitBySourceTableStruct(TTableStruct* /*tableStruct*/) {}
    virtual bool NeedsSourceSample() { return false; }
    // Before BeforeWork; a writer that needs room for a whole copy measures it against this.
    virtual void ExpectSource(const TSourceSize& /*size*/) {}
    virtual void ReadSourceSample(const TSampleRows& /*rows*/) {}

    // "DataWriter class " + class name + "\r\n" + " Desc: " + GetDestDesc, for the debug log.
    std::string GetDescription();
};

} // namespace zandolin
