#pragma once
// Statement parameters. A parameter keeps its buffer between rows, so binding the next value reuses
// the memory of the last one; the Ref setters bind caller memory without copying it at all.

#include "platform/uni/UFieldTypes.h"
#include "platform/uni/UUniFields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TUniParam {
public:
    explicit TUniParam(std::string name) : FName(std::move(name)) {}

    const std::string& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    TUniValueRep Rep() const { return FRep; }
    bool IsNull() const { return FRep == TUniValueRep::Null; }

    // No value and no type.
    void Clear();
    // NULL, typed as `type` (the database learns the column kind even without a value).
    void SetNull(TFieldType type = ftUnknown);
    // A text, copied into the parameter's buffer; `type` tells a memo or wide text from a short one.
    void SetText(std::string_view text, TFieldType type = ftString);
    // A text that stays in the caller's memory, which must hold it unchanged until the statement ran.
    void SetTextRef(std::string_view text, TFieldType type = ftString);
    void SetBytes(std::string_view bytes, TFieldType type = ftBlob);
    void SetBytesRef(std::string_view bytes, TFieldType type = ftBlob);
    void SetInteger(int32_t value) { SetInt(value, ftInteger); }
    void SetLargeInt(int64_t value) { SetInt(value, ftLargeint); }
    void SetBoolean(bool value) { SetInt(value ? 1 : 0, ftBoolean); }
    void SetFloat(double value);
    // The value of another parameter; its text or bytes stay in the other parameter's memory.
    void AssignRef(const TUniParam& other);

    int64_t IntValue() const { return FInt; }
    double FloatValue() const { return FDouble; }
    // The text or bytes of the value; empty for NULL and for numbers.
    std::string_view View() const { return FView; }

private:
    void SetInt(int64_t value, TFieldType type);
    void SetView(std::string_view data, bool copy, TUniValueRep rep, TFieldType type);

    std::string FName;
    TFieldType FDataType = ftUnknown;
    TUniValueRep FRep = TUniValueRep::Null;
    int64_t FInt = 0;
    double FDouble = 0;
    std::string FBuffer;
    std::string_view FView;
};

class TUniParams {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TUniParam& operator[](int index) const { return *FItems[index]; }
    // Names compare without regard to case.
    TUniParam* FindParam(std::string_view name) const;
    // As FindParam, but raises EUniError "Parameter 'name' not found" when there is none.
    TUniParam& ParamByName(std::string_view name) const;

    // Makes the list hold exactly `names` (each once, first occurrence first), keeping the parameter
    // objects (and so their values) of names that were there before.
    void Rebuild(const std::vector<std::string>& names);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TUniParam>> FItems;
};

// A statement with its `:name` parameters replaced by `?` markers.
struct TParsedSql {
    std::string Sql;
    std::vector<std::string> Markers; // the parameter name of each marker, in order (a name may repeat)
};

// Finds `:name` parameters outside quotes, brackets and comments; "::" is kept as it is.
TParsedSql ParseSqlParams(std::string_view sql);

} // namespace zandolin
