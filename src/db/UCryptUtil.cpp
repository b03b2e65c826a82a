/*
 * Enciphers password bytes with DES in ECB mode under a single key and writes them as upper-case
 * hex, and reverses that. The key is derived once from an MD5 digest and kept in a function-local
 * static. Enciphering pads with NUL bytes to whole 8-byte blocks. Deciphering pads a short last
 * block the same way, strips trailing NULs and reads bytes that are not well-formed UTF-8 as
 * Latin-1.
 */
#include "db/UCryptUtil.h"

#include "base/UStrUtil.h"

#include <array>
#include <cstdint>
#include <nettle/des.h>
#include <nettle/md5.h>

namespace zandolin {

namespace {

constexpr std::size_t BlockSize = DES_BLOCK_SIZE;
constexpr char HexDigits[] = "0123456789ABCDEF";

// The key is the first eight hex digits of the MD5 of the pass phrase's first five UTF-16LE bytes.
des_ctx MakeCipher() {
    static constexpr std::array<uint8_t, 5> PassPhrase = {'9', 0, '0', 0, '4'}; // "90482" as UTF-16LE
    std::array<uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, PassPhrase.size(), PassPhrase.data());
    md5_digest(&md5, digest.size(), digest.data());

    std::array<uint8_t, DES_KEY_SIZE> key{};
    // Each digest byte yields two key characters, high nibble first: a first digest byte 0x3A
    // gives '3' and 'A', so only four digest bytes are used.
    for (std::size_t i = 0; i < key.size(); ++i) {
        uint8_t byte = digest[i / 2];
        key[i] = HexDigits[i % 2 == 0 ? byte >> 4 : byte & 0x0F];
    }
    des_ctx cipher;
    des_set_key(&cipher, key.data()); // an ASCII hex key is never a weak DES key
    return cipher;
}

const des_ctx& Cipher() {
    // Initialized on the first call only; later calls reuse the same key schedule.
    static const des_ctx cipher = MakeCipher();
    return cipher;
}

std::string HexToBytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 2);
    // The test i + 1 < size stops before a lone last digit: "ABC" gives the single byte 0xAB.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = HexDigitValue(text[i]);
        int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            throw ECryptError("Error: not a Hex String");
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

std::string BytesToHexText(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text.push_back(HexDigits[byte >> 4]);
        text.push_back(HexDigits[byte & 0x0F]);
    }
    return text;
}

void PadToBlocks(std::string& bytes) {
    // Rounds up to a multiple of 8: 9 bytes become 16 and 0 stays 0, so an empty password gives
    // empty text.
    bytes.resize((bytes.size() + BlockSize - 1) / BlockSize * BlockSize, '\0');
}

uint8_t* Data(std::string& bytes) {
    return reinterpret_cast<uint8_t*>(bytes.data());
}

std::size_t Utf8LengthFromLead(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // 0xC0, 0xC1, bytes from 0xF5 up and the continuation bytes 0x80 to 0xBF never start a
    // well-formed sequence.
    return 0;
}

// The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
bool IsValidSecondByte(unsigned char lead, unsigned char second) {
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not well formed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    std::size_t length = Utf8LengthFromLead(byte(i));
    if (length <= 1)
        return length;
    // The length is checked against the text before any byte after the lead is read.
    if (i + length > text.size() || !IsValidSecondByte(byte(i), byte(i + 1)))
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (unsigned char c : text) {
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else {
            // A byte above 0x7F becomes two: 0xE9 gives 0xC3 0xA9.
            result.push_back(static_cast<char>(0xC0 | c >> 6));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

} // namespace

std::string EncryptPassword(std::string_view password) {
    // Deciphering strips trailing NULs, so such a password would not come back as given.
    if (!password.empty() && password.back() == '\0')
        throw ECryptError("Error: the last char is NULL char.");
    std::string bytes(password);
    PadToBlocks(bytes);
    des_encrypt(&Cipher(), bytes.size(), Data(bytes), Data(bytes));
    return BytesToHexText(bytes);
}

std::string DecryptPassword(std::string_view text) {
    std::string bytes = HexToBytes(text);
    PadToBlocks(bytes); // a cut-off last block is deciphered as if NUL-padded, never read past the end
    des_decrypt(&Cipher(), bytes.size(), Data(bytes), Data(bytes));
    // When every byte is NUL, find_last_not_of returns npos, and npos + 1 wraps to 0, erasing
    // everything.
    bytes.erase(bytes.find_last_not_of('\0') + 1);
    return IsValidUtf8(bytes) ? bytes : Latin1ToUtf8(bytes);
}

} // namespace zandolin
