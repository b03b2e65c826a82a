#include "session/U1To1ItemMapOptions.h"

namespace zandolin {

void T1To1ItemMapOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    (void)fileName;
    (void)section;
}

void T1To1ItemMapOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    (void)fileName;
    (void)section;
}

} // namespace zandolin
