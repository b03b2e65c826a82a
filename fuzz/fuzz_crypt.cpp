// The password unprotect routine on any text a session file or the registry store may hold. What it
// gives back protects and unprotects to itself, and so does any UTF-8 password.
#include "FuzzSupport.h"
#include "db/UCryptUtil.h"

using namespace zandolin;

namespace {

// The protected form keeps the bytes; only a password that is not UTF-8 comes back changed.
bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        if ((lead == 0xE0 && static_cast<unsigned char>(text[i + 1]) < 0xA0) ||
            (lead == 0xED && static_cast<unsigned char>(text[i + 1]) > 0x9F) ||
            (lead == 0xF0 && static_cast<unsigned char>(text[i + 1]) < 0x90) ||
            (lead == 0xF4 && static_cast<unsigned char>(text[i + 1]) > 0x8F))
            return false;
        i += length;
    }
    return true;
}

void CheckRoundTrip(const std::string& password, std::string_view input) {
    if (!password.empty() && password.back() == '\0')
        return; // refused by design
    const std::string protectedText = EncryptPassword(password);
    fuzz::Check(protectedText.size() % 16 == 0, "protected text is whole blocks", input);
    const std::string back = DecryptPassword(protectedText);
    if (IsUtf8(password))
        fuzz::Check(back == password, "protect then unprotect gives the password back", input);
    fuzz::Check(IsUtf8(back), "an unprotected password is UTF-8", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    try {
        const std::string password = DecryptPassword(text);
        fuzz::Check(IsUtf8(password), "an unprotected password is UTF-8", text);
        fuzz::Check(password.empty() || password.back() != '\0', "unprotect drops the NUL padding", text);
        CheckRoundTrip(password, text);
    } catch (const ECryptError&) {
        // not hex: the input itself serves as a password
        CheckRoundTrip(std::string(text), text);
    }
    return 0;
}
