/*
 * Base value binders of a write strategy: each routes to SetSourceValue, texts as unmarked and
 * numbers as their text marked not NULL.
 */
#include "engine/UDBWriteExecutor.h"

#include "platform/uni/UUniFields.h"

namespace zandolin {

void TDBWriteExecutor::SetValue(int64_t counter, int index, std::string_view text) {
    SetSourceValue(counter, index, text, TValueMark::Unmarked);
}

void TDBWriteExecutor::SetSourceInteger(int64_t counter, int index, int64_t number) {
    char buffer[32];
    SetSourceValue(counter, index, NumberText(buffer, number), TValueMark::Text);
}

void TDBWriteExecutor::SetSourceReal(int64_t counter, int index, double number) {
    char buffer[32];
    SetSourceValue(counter, index, NumberText(buffer, number), TValueMark::Text);
}

} // namespace zandolin
