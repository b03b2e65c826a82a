#pragma once
// Protection of stored passwords (saved logons, session files, SSH passwords).
// This is obfuscation kept for compatibility with stored values, not encryption: the key is fixed.

#include "base/UException.h"

#include <string>
#include <string_view>

namespace zandolin {

class ECryptError : public Exception {
public:
    using Exception::Exception;
};

// The password as upper-case hexadecimal DES/ECB blocks (16 digits per 8 bytes); empty for an empty
// password. The UTF-8 bytes of the password are enciphered, so ASCII passwords give exactly the
// values that older stored files hold. Raises ECryptError for a password ending in a NUL character.
std::string EncryptPassword(std::string_view password);

// Reverses EncryptPassword. Digits may be of either case; an odd last digit is ignored. Raises
// ECryptError "Error: not a Hex String" for any other character. A result that is not valid UTF-8
// came from an older single-byte (Latin-1) store and is converted to UTF-8.
std::string DecryptPassword(std::string_view text);

} // namespace zandolin
