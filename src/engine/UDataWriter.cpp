/*
 * Gives every writer a default way to take typed source values: each typed setter turns its value
 * into text and passes it through SetSourceValue to SetValue, so a writer that overrides only
 * SetValue still receives every kind. SetSource picks the setter that matches the value's kind.
 */
#include "engine/UDataWriter.h"

#include "base/UStrUtil.h"
#include "platform/uni/UUniFields.h"

namespace zandolin {

void TDataWriter::SetSourceValue(int index, std::string_view text, bool isNull) {
    // When isNull is set, any text that came along is dropped, so a NULL always arrives as the
    // empty view.
    SetValue(index, isNull ? std::string_view() : text);
}

void TDataWriter::SetSourceBytes(int index, std::string_view bytes) {
    SetSourceValue(index, BytesToHex(bytes), false);
}

void TDataWriter::SetSourceInteger(int index, int64_t number) {
    // The buffer is on the stack and lasts until SetSourceValue returns, which is as long as the
    // text view has to stay valid.
    char buffer[32];
    SetSourceValue(index, NumberText(buffer, number), false);
}

void TDataWriter::SetSourceReal(int index, double number) {
    char buffer[32];
    SetSourceValue(index, NumberText(buffer, number), false);
}

void TDataWriter::SetSource(int index, const TSourceValue& value) {
    switch (value.Kind) {
    case TSourceValue::TKind::Null:
        // The text of a Null value is ignored.
        return SetSourceValue(index, {}, true);
    case TSourceValue::TKind::Text:
        return SetSourceValue(index, value.Text, false);
    case TSourceValue::TKind::Bytes:
        // A Bytes value keeps its raw bytes in the Text member, which is then turned into hex
        // text.
        return SetSourceBytes(index, value.Text);
    case TSourceValue::TKind::Integer:
        return SetSourceInteger(index, value.Integer);
    case TSourceValue::TKind::Real:
        return SetSourceReal(index, value.Real);
    }
}

std::string TDataWriter::GetDescription() {
    std::string desc;
    GetDestDesc(desc);
    return "DataWriter class " + std::string(ClassName()) + "\r\n" + " Desc: " + desc;
}

} // namespace zandolin
