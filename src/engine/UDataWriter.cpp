#include "engine/UDataWriter.h"

#include "base/UStrUtil.h"

namespace zandolin {

void TDataWriter::SetSourceValue(int index, std::string_view text, bool isNull) {
    SetValue(index, isNull ? std::string_view() : text);
}

void TDataWriter::SetSourceBytes(int index, std::string_view bytes) {
    SetSourceValue(index, BytesToHex(bytes), false);
}

std::string TDataWriter::GetDescription() {
    std::string desc;
    GetDestDesc(desc);
    return "DataWriter class " + std::string(ClassName()) + "\r\n" + " Desc: " + desc;
}

} // namespace zandolin
