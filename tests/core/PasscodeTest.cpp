/*
 * Checks SleepConfig::hash, which turns a passcode's bytes into a lower-case hex SHA-256 digest,
 * and SleepConfig::accepts, which compares the hash of a typed code with the stored
 * passcodeSHA256. The cases fix exact byte handling: no case folding, no trimming, no Unicode
 * normalisation, and embedded NUL bytes counted. On the stored side, an upper-case digest still
 * matches while trailing whitespace does not.
 */
#include "core/SleepConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace vesperlock {
namespace {

// Expected digests of the empty text and of "abc"; the first is also stored as a passcode in the
// last test.
constexpr const char* emptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* abcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(PasscodeHash, IsTheLowerCaseHexSha256OfTheUtf8Bytes) {
    EXPECT_EQ(SleepConfig::hash(""), emptyDigest);
    EXPECT_EQ(SleepConfig::hash("abc"), abcDigest);
    // FIPS 180-4 two-block message.
    EXPECT_EQ(SleepConfig::hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million 'a': many blocks, the long FIPS 180-4 example.
    EXPECT_EQ(SleepConfig::hash(std::string(1'000'000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // An embedded NUL byte is part of the code.
    EXPECT_NE(SleepConfig::hash(std::string("a\0b", 3)), SleepConfig::hash("a"));

    // Whatever the input, including non-ASCII text and trailing spaces, the digest is 64
    // characters drawn only from lower-case hex.
    for (const char* code : {"", "1234", "é", "a long code with spaces   "}) {
        const auto digest = SleepConfig::hash(code);
        EXPECT_EQ(digest.size(), 64u) << code;
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << code;
    }
}

TEST(PasscodeHash, NothingIsFoldedOrTrimmed) {
    EXPECT_NE(SleepConfig::hash("code"), SleepConfig::hash("Code"));
    EXPECT_NE(SleepConfig::hash("code"), SleepConfig::hash("code "));
    // "é" precomposed is the two bytes C3 A9; decomposed it is e + U+0301.
    EXPECT_EQ(SleepConfig::hash("\xC3\xA9"), SleepConfig::hash("é"));
    // The decomposed form has different bytes, so its digest differs: hash does not normalise
    // Unicode.
    EXPECT_NE(SleepConfig::hash("\xC3\xA9"), SleepConfig::hash("e\xCC\x81"));
}

// Upper-cases ASCII letters byte by byte. Bytes of multibyte UTF-8 lie outside 'a'..'z' and stay
// as they are.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

TEST(PasscodeAccepts, MatchesOnlyTheDigestOfTheTypedCode) {
    SleepConfig config;
    config.passcodeSHA256 = SleepConfig::hash("1234");
    EXPECT_TRUE(config.accepts("1234"));
    EXPECT_FALSE(config.accepts("1235"));
    EXPECT_FALSE(config.accepts("1234 "));
    EXPECT_FALSE(config.accepts(""));

    // An upper-case stored digest still accepts "abc", so the stored hex is compared without
    // regard to letter case. The typed code is not folded, though, so "ABC" fails.
    config.passcodeSHA256 = upper(SleepConfig::hash("abc"));
    EXPECT_TRUE(config.accepts("abc"));
    EXPECT_FALSE(config.accepts("ABC"));

    // Whitespace after the stored digest is not trimmed, so no typed code can match it.
    config.passcodeSHA256 = SleepConfig::hash("1234") + " ";
    EXPECT_FALSE(config.accepts("1234"));
    config.passcodeSHA256 = SleepConfig::hash("1234") + "\n";
    EXPECT_FALSE(config.accepts("1234"));
}

// A default config accepts no code at all, not even the empty one.
TEST(PasscodeAccepts, NoCodeIsAcceptedWhenNoneIsSet) {
    const SleepConfig config;
    EXPECT_FALSE(config.accepts(""));
    EXPECT_FALSE(config.accepts("1234"));
}

// Stored explicitly, the empty-text digest does accept "". The refusal above therefore comes from
// the default stored value, not from the empty input.
TEST(PasscodeAccepts, TheDigestOfTheEmptyTextAcceptsTheEmptyCode) {
    SleepConfig config;
    config.passcodeSHA256 = emptyDigest;
    EXPECT_TRUE(config.accepts(""));
    EXPECT_FALSE(config.accepts(" "));
}

} // namespace
} // namespace vesperlock
