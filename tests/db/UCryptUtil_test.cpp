#include "db/UCryptUtil.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace zandolin {
namespace {

// Expected texts computed independently (OpenSSL DES-ECB under the derived key).
struct KnownVector {
    std::string plain;
    std::string stored;
};

const KnownVector KnownVectors[] = {
    {"a", "CF1F99E253653ED9"},
    {"sa", "B4DE32959FEBC19E"},
    {"12345678", "045603B41E42F907"},                  // exactly one block
    {"123456789", "045603B41E42F907F0123793BE4DBD43"}, // nine characters: two blocks
    {"p@ss w0rd!", "1C6BD3803C1218F1957375A8A127D866"},
    {"\xC3\xA9", "AD7EC356E06EC666"}, // non-ASCII: its UTF-8 bytes
};

TEST(CryptUtil, EncryptsToKnownTextsAndBack) {
    for (const auto& [plain, stored] : KnownVectors) {
        EXPECT_EQ(EncryptPassword(plain), stored) << plain;
        EXPECT_EQ(DecryptPassword(stored), plain) << stored;
    }
}

TEST(CryptUtil, RoundTripsAnyUtf8Password) {
    for (const std::string& plain : std::initializer_list<std::string>{
             "", "x", "Secret#2024-xyz", "\xE5\xAF\x86\xE7\xA0\x81-\xF0\x9F\x94\x91",
             std::string("in\0side", 7), std::string(1000, 'k')})
        EXPECT_EQ(DecryptPassword(EncryptPassword(plain)), plain);
}

TEST(CryptUtil, DecryptAcceptsLowerCaseAndIgnoresOddLastDigit) {
    EXPECT_EQ(DecryptPassword("b4de32959febc19e"), "sa");
    EXPECT_EQ(DecryptPassword("B4DE32959FEBC19E7"), "sa");
    EXPECT_EQ(DecryptPassword("B4DE32959FEBC19Ez"), "sa"); // the ignored digit is never examined
}

TEST(CryptUtil, DecryptReadsSingleByteStoredPasswordsAsLatin1) {
    // "été" stored by the older single-byte program: bytes E9 74 E9.
    EXPECT_EQ(DecryptPassword("55C2A74162735355"), "\xC3\xA9t\xC3\xA9");
}

template <typename Call> std::string CryptErrorOf(Call call) {
    try {
        call();
    } catch (const ECryptError& e) {
        return e.what();
    }
    return "no error";
}

TEST(CryptUtil, ReportsFormatErrors) {
    for (std::string bad : {"B4DE32959FEBC1G9", "B4DE 32959FEBC19E", "0x12", "--"})
        EXPECT_EQ(CryptErrorOf([&] { DecryptPassword(bad); }), "Error: not a Hex String") << bad;
    EXPECT_EQ(CryptErrorOf([] { EncryptPassword(std::string("abc\0", 4)); }),
              "Error: the last char is NULL char.");
}

TEST(CryptUtil, DecryptNeverReadsPastShortOrOddInput) {
    // A cut-off block or a single digit decodes to something or nothing, never out of bounds.
    for (std::string text : {"", "A", "B4", "B4DE32959F", "B4DE32959FEBC19E0"})
        EXPECT_NO_THROW(DecryptPassword(text)) << text;
    EXPECT_EQ(DecryptPassword(""), "");
    EXPECT_EQ(DecryptPassword("A"), "");
}

} // namespace
} // namespace zandolin
