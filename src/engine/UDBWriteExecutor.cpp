#include "engine/UDBWriteExecutor.h"

namespace zandolin {

void TDBWriteExecutor::SetValue(int64_t counter, int index, std::string_view text) {
    SetSourceValue(counter, index, text, TValueMark::Unmarked);
}

} // namespace zandolin
