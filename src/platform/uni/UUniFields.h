#pragma once
// Fields of an open result. A field describes its column (name, kind, size) and gives the value of the
// current row without copying: text as a view into the fetch buffer, bytes as a byte view, numbers as
// numbers. Views stay valid until the data set moves to another row or closes.

#include "platform/uni/UFieldTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// A date, time or timestamp value as its parts; a part the value does not have is 0.
struct TUniTimeStamp {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    uint32_t Nanoseconds = 0; // the fraction of the second
    int FractionDigits = 0;   // digits of the fraction in the source text (3 for datetime, 7 for datetime2)
    bool HasOffset = false;
    int OffsetMinutes = 0; // time-zone offset, negative west of UTC (-05:30 is -330)
};

// Reads "yyyy-mm-dd", "hh:nn:ss[.f]", "yyyy-mm-dd hh:nn:ss[.f]" (or with "T") and an optional trailing
// offset "+hh:mm"/"-hh:mm"/"Z". False when the text is none of these.
bool ParseTimeStamp(std::string_view text, TUniTimeStamp& value);

// The text of a number as a field gives it: an integer in decimal, a double as the shortest text that
// reads back to the same value. A writer given the number itself renders it with these, so the text
// is the one the field would have given.
std::string_view NumberText(char (&buffer)[32], int64_t value);
std::string_view NumberText(char (&buffer)[32], double value);

// How the current value is held; providers load one of these per row.
enum class TUniValueRep { Null, Int64, Double, Single, Text, Bytes };

class TUniField {
public:
    struct TDesc {
        std::string Name;
        TFieldType DataType = ftUnknown;
        int Size = 0;      // characters of a text, bytes of a binary column; 0 when unlimited or unknown
        int Precision = 0; // digits of a decimal
        int Scale = 0;
        bool Required = false;  // NOT NULL
        std::string DBTypeName; // the database's own type name ("nvarchar", "INTEGER" ...)
    };

    explicit TUniField(TDesc desc) : FDesc(std::move(desc)) {}

    const std::string& FieldName() const { return FDesc.Name; }
    TFieldType DataType() const { return FDesc.DataType; }
    int Size() const { return FDesc.Size; }
    int Precision() const { return FDesc.Precision; }
    int Scale() const { return FDesc.Scale; }
    bool Required() const { return FDesc.Required; }
    const std::string& DBTypeName() const { return FDesc.DBTypeName; }
    const TDesc& Desc() const { return FDesc; }

    bool IsNull() const { return FRep == TUniValueRep::Null; }
    TUniValueRep Rep() const { return FRep; }

    // The value's text form: texts and exact numbers as the database gave them, integers in decimal,
    // floating-point numbers as the shortest text that reads back to the same value, booleans
    // "True"/"False", binary values as their raw bytes. Empty for NULL. Valid until the next row.
    std::string_view AsStringView() const;
    std::string AsString() const { return std::string(AsStringView()); }
    // The raw bytes of a binary value, or the UTF-8 bytes of a text.
    std::string_view AsBytes() const;
    // Numeric readings; a text that is not such a number raises EUniError. NULL reads as 0/false.
    int64_t AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // The parts of a date/time value held as text; raises EUniError when the text is not one.
    TUniTimeStamp AsTimeStamp() const;

    // Loading the current value (used by the providers).
    void LoadNull() { FRep = TUniValueRep::Null; }
    void LoadInt64(int64_t value) {
        FRep = TUniValueRep::Int64;
        FInt = value;
    }
    void LoadDouble(double value) {
        FRep = TUniValueRep::Double;
        FDouble = value;
    }
    void LoadSingle(float value) {
        FRep = TUniValueRep::Single;
        FDouble = value;
    }
    void LoadText(std::string_view text) {
        FRep = TUniValueRep::Text;
        FView = text;
    }
    void LoadBytes(std::string_view bytes) {
        FRep = TUniValueRep::Bytes;
        FView = bytes;
    }
    // Kind and size decided late (a SQLite expression column takes the kind of its first value).
    void SetDataType(TFieldType type) { FDesc.DataType = type; }

private:
    [[noreturn]] void ConversionError(std::string_view target) const;

    TDesc FDesc;
    TUniValueRep FRep = TUniValueRep::Null;
    int64_t FInt = 0;
    double FDouble = 0;
    std::string_view FView;
    mutable char FScratch[32] = {}; // text form of numbers, formatted on demand
};

class TUniFields {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TUniField& operator[](int index) const { return *FItems[index]; }
    // The first field named `name` (without regard to case); nullptr when there is none.
    TUniField* FindField(std::string_view name) const;
    // As FindField, but raises EUniError "Field 'name' not found" when there is none.
    TUniField& FieldByName(std::string_view name) const;

    TUniField& Add(TUniField::TDesc desc);
    void Clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TUniField>> FItems;
};

} // namespace zandolin
