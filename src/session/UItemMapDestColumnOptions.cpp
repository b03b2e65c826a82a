/*
 * Stores nothing of its own: saving and loading do nothing, and IsSame returns true for any model,
 * whatever its type.
 */
#include "session/UItemMapDestColumnOptions.h"

namespace zandolin {

void TItemMapDestColumnOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    (void)fileName;
    (void)section;
}

void TItemMapDestColumnOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    (void)fileName;
    (void)section;
}

bool TItemMapDestColumnOptions::IsSame(const TDataConvertModel& other) const {
    (void)other;
    return true;
}

} // namespace zandolin
