/*
 * These tests pin the NTLM message code, byte for byte, to one known worked example and then to
 * edge cases around it. The computing half feeds a fixed NT hash, client challenge and time into
 * the response functions, so the output is repeatable. The building half parses the example
 * challenge, sometimes alters the parsed struct, builds a reply and picks its fields apart by
 * offset. The parsing half edits copies of the example's raw bytes and checks which ones the
 * parser accepts.
 */
#include "email/lib/NtlmMessages.h"

#include "NtlmTestVectors.h"
#include "Platform/Afx/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace ntlmtest;

namespace {

// Must equal the eight challenge bytes inside kChallengeHex: the parsing table compares every
// accepted message against it.
const NtlmNonce kServerChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

// The check here is the non-fatal kind, because gtest's ASSERT macros cannot be used in a function
// that returns a value. If parsing fails, the caller's test is marked failed but still runs on
// with whatever the struct holds.
NtlmChallenge ExampleChallenge() {
    std::vector<BYTE> message = FromHex(kChallengeHex);
    NtlmChallenge challenge;
    EXPECT_EQ(ParseNtlmChallenge(message.data(), message.size(), challenge), SEC_E_OK);
    return challenge;
}

} // namespace

TEST(NtlmMessagesTest, PublishedNtlmV2ExampleGivesThePublishedResponses) {
    // Starting from the stored hash instead of the password keeps this test independent of MD4,
    // which the crypto library may not offer.
    NtlmHash ntHash = ToHash(kPasswordNtHashHex);
    EXPECT_EQ(ToHex(ComputeNtlmV2Key(ntHash, "User", "Domain")), kNtowfV2Hex);

    NtlmV2Responses responses = ComputeNtlmV2Responses(ntHash, "User", "Domain", kServerChallenge,
                                                       ClientChallenge(), 0, FromHex(kTargetInfoHex));
    EXPECT_EQ(ToHex(responses.ntProofStr), kNtProofStrHex);
    EXPECT_EQ(ToHex(responses.ntResponse), kNtResponseHex);
    EXPECT_EQ(ToHex(responses.lmResponse), kLmResponseHex);
    EXPECT_EQ(ToHex(responses.sessionBaseKey), kSessionBaseKeyHex);
}

TEST(NtlmMessagesTest, NtHashOfThePasswordComesFromMd4) {
    // Fatal on purpose: without MD4 the comparisons below would only add misleading failures.
    ASSERT_TRUE(IsMd4Available()) << "libcrypto offers no MD4, not even through its legacy provider";
    NtlmHash ntHash{};
    ASSERT_EQ(ComputeNtHash("Password", ntHash), SEC_E_OK);
    EXPECT_EQ(ToHex(ntHash), kPasswordNtHashHex);
    // The password goes as UTF-16: a non-ASCII one must not hash like its Latin-1 bytes.
    NtlmHash utf8{}, latin1{};
    // Both literals spell the same word: C3 A4 is the UTF-8 form of U+00E4, and E4 is its single
    // Latin-1 byte. E4 followed by 's' is not valid UTF-8, so the two hashes agree only if such
    // input is read as single-byte text.
    ASSERT_EQ(ComputeNtHash("P\xC3\xA4ss", utf8), SEC_E_OK);
    ASSERT_EQ(ComputeNtHash("P\xE4ss", latin1), SEC_E_OK);
    EXPECT_EQ(utf8, latin1);
}

TEST(NtlmMessagesTest, AuthenticateMessageCarriesNamesAndTheExampleResponses) {
    NtlmChallenge challenge = ExampleChallenge();
    std::vector<BYTE> message = BuildNtlmAuthenticate(challenge, "User", "Domain", ToHash(kPasswordNtHashHex),
                                                      ClientChallenge(), 0, "COMPUTER");
    // The flags end at byte 63, so a shorter message must stop the test before the indexing below.
    ASSERT_GE(message.size(), 64u);
    // The literal has zero bytes inside, so a string compare would stop after the signature.
    // Twelve bytes cover the 8-byte signature and the little-endian message type 3.
    EXPECT_EQ(std::memcmp(message.data(), "NTLMSSP\0\3\0\0\0", 12), 0);
    EXPECT_EQ(ToHex(Field(message, kLm)), kLmResponseHex);
    EXPECT_EQ(ToHex(Field(message, kNt)), kNtResponseHex);
    EXPECT_EQ(Field(message, kDomain), Utf16("Domain"));
    EXPECT_EQ(Field(message, kUser), Utf16("User"));
    EXPECT_EQ(Field(message, kWorkstation), Utf16("COMPUTER"));
    // The top byte is widened first because a BYTE promotes to signed int, and a value of 0x80 or
    // more shifted by 24 would run into the sign bit.
    DWORD flags = message[60] | message[61] << 8 | message[62] << 16 | static_cast<DWORD>(message[63]) << 24;
    EXPECT_TRUE(flags & NTLMSSP_NEGOTIATE_UNICODE);
    // The example challenge offers both character sets (its flags end in 0x33, with bits 0 and 1
    // set), so the reply has to settle on one, and Unicode wins.
    EXPECT_FALSE(flags & NTLMSSP_NEGOTIATE_OEM);
    // We ask for no key exchange, signing or sealing, so we must not claim them either.
    EXPECT_EQ(flags & ~(NTLMSSP_NEGOTIATE_UNICODE | NTLMSSP_REQUEST_TARGET | NTLMSSP_NEGOTIATE_NTLM |
                        NTLMSSP_NEGOTIATE_ALWAYS_SIGN | NTLMSSP_NEGOTIATE_EXTENDED_SESSIONSECURITY |
                        NTLMSSP_NEGOTIATE_TARGET_INFO | NTLMSSP_NEGOTIATE_128 | NTLMSSP_NEGOTIATE_56),
              0u);
}

TEST(NtlmMessagesTest, ServerTimestampReplacesOursAndBlanksTheLmResponse) {
    NtlmChallenge challenge = ExampleChallenge();
    // Only the parsed field is set; the target info bytes stay as they were. The builder must
    // therefore take the time from this field and ignore the 12345 passed below.
    challenge.timestamp = 0x01d2030405060708ULL;
    std::vector<BYTE> message = BuildNtlmAuthenticate(challenge, "User", "Domain", ToHash(kPasswordNtHashHex),
                                                      ClientChallenge(), 12345);
    EXPECT_EQ(Field(message, kLm), std::vector<BYTE>(24, 0));
    std::vector<BYTE> nt = Field(message, kNt);
    ASSERT_GE(nt.size(), 32u);
    // The time follows the 16-byte proof and 8 bytes of fixed header, hence offset 24. It is
    // little-endian, so 0x01d2030405060708 appears as 08 07 06 05 04 03 d2 01.
    EXPECT_EQ(ToHex(std::vector<BYTE>(nt.begin() + 24, nt.begin() + 32)), "080706050403d201");
}

TEST(NtlmMessagesTest, OemOnlyServerGetsNamesInTheCodePage) {
    NtlmChallenge challenge = ExampleChallenge();
    challenge.nFlags = (challenge.nFlags & ~NTLMSSP_NEGOTIATE_UNICODE) | NTLMSSP_NEGOTIATE_OEM;
    std::vector<BYTE> message = BuildNtlmAuthenticate(challenge, "J\xC3\xB6rg", "Domain",
                                                      ToHash(kPasswordNtHashHex), ClientChallenge(), 0);
    // The two UTF-8 bytes C3 B6 shrink to the single byte F6, giving four bytes in all with no
    // UTF-16 padding.
    EXPECT_EQ(Field(message, kUser), (std::vector<BYTE>{'J', 0xF6, 'r', 'g'}));
    // Both character set flags lie in the lowest flag byte, so byte 60 alone shows that exactly
    // one is set.
    EXPECT_EQ(message[60] & (NTLMSSP_NEGOTIATE_UNICODE | NTLMSSP_NEGOTIATE_OEM), NTLMSSP_NEGOTIATE_OEM);
}

TEST(NtlmMessagesTest, NamesTooLongForTheLengthFieldsGiveNoMessage) {
    // The example challenge selects UTF-16, so 40000 characters need 80000 bytes, more than the
    // 65535 a 16-bit length can hold. Cutting the length down to 16 bits would yield a wrong
    // message, so the result must be empty.
    CString user(std::string(40000, 'u'));
    EXPECT_TRUE(
        BuildNtlmAuthenticate(ExampleChallenge(), user, "", ToHash(kPasswordNtHashHex), ClientChallenge(), 0)
            .empty());
}

TEST(NtlmMessagesTest, NegotiateAsksForNtlmAndUnicodeWithEmptyNames) {
    std::vector<BYTE> message = BuildNtlmNegotiate();
    // 12 bytes of signature and type, 4 of flags, and two 8-byte name fields at 16 and 24 make 32,
    // with no payload after them.
    ASSERT_EQ(message.size(), 32u);
    EXPECT_EQ(std::memcmp(message.data(), "NTLMSSP\0\1\0\0\0", 12), 0);
    DWORD flags = message[12] | message[13] << 8 | message[14] << 16 | static_cast<DWORD>(message[15]) << 24;
    EXPECT_TRUE(flags & NTLMSSP_NEGOTIATE_NTLM);
    EXPECT_TRUE(flags & NTLMSSP_NEGOTIATE_UNICODE);
    EXPECT_TRUE(flags & NTLMSSP_NEGOTIATE_EXTENDED_SESSIONSECURITY);
    EXPECT_TRUE(Field(message, 16).empty());
    EXPECT_TRUE(Field(message, 24).empty());
}

TEST(NtlmMessagesTest, UserNameForms) {
    struct Case {
        const char* userName;
        const char* user;
        const char* domain;
    } cases[] = {
        {"Domain\\User", "User", "Domain"},
        {"User", "User", ""},
        {"user@example.com", "user@example.com", ""}, // the server resolves the principal name
        {"A\\b\\c", "b\\c", "A"},                     // split at the first backslash only
        {"\\User", "User", ""},
        {"Domain\\", "", "Domain"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a split that leaves an output untouched, rather than emptying
        // it, is caught.
        CString user = "stale", domain = "stale";
        SplitNtlmUserName(c.userName, user, domain);
        EXPECT_STREQ(user, c.user) << c.userName;
        EXPECT_STREQ(domain, c.domain) << c.userName;
    }
}

namespace {

// Little builders for hand-made CHALLENGE messages.
void PutWord(std::vector<BYTE>& m, size_t at, unsigned value) {
    // Little-endian, low byte first: 37 is stored as 25 00. It overwrites in place and never grows
    // the vector, so both positions must already exist.
    m[at] = static_cast<BYTE>(value);
    m[at + 1] = static_cast<BYTE>(value >> 8);
}
void PutDword(std::vector<BYTE>& m, size_t at, DWORD value) {
    PutWord(m, at, value & 0xFFFF);
    PutWord(m, at + 2, value >> 16);
}
// Keeps the example's first 56 bytes and appends the given pairs as the only payload. Each pair is
// a 2-byte id, a 2-byte length and the value, all little-endian; id 0 with length 0 ends the list.
std::vector<BYTE> WithTargetInfo(const std::string& infoHex) {
    std::vector<BYTE> m = FromHex(kChallengeHex);
    m.resize(56); // header and version, no names
    std::vector<BYTE> info = FromHex(infoHex);
    // The resize cut off the target name, so its length and maximum length are zeroed to keep the
    // header consistent.
    PutWord(m, 12, 0);
    PutWord(m, 14, 0);
    PutWord(m, 40, static_cast<unsigned>(info.size()));
    PutWord(m, 42, static_cast<unsigned>(info.size()));
    // Must match the size given to resize above, since the pairs are appended right there.
    PutDword(m, 44, 56);
    m.insert(m.end(), info.begin(), info.end());
    return m;
}
// Each call edits a fresh copy of the example, so table rows cannot affect one another. The
// callback has to take the vector by reference for its edit to count.
template <typename F> std::vector<BYTE> Changed(F change) {
    std::vector<BYTE> m = FromHex(kChallengeHex);
    change(m);
    return m;
}

} // namespace

TEST(NtlmMessagesTest, ChallengeParsingTable) {
    std::vector<BYTE> example = FromHex(kChallengeHex);
    std::vector<BYTE> old = example;
    // Ends right after the 8-byte server challenge at offset 24, the shortest form accepted; the
    // row cut to 31 bytes fails.
    old.resize(32);
    PutDword(old, 20, NTLMSSP_NEGOTIATE_UNICODE | NTLMSSP_NEGOTIATE_NTLM);
    std::vector<BYTE> oldWithReserved = old;
    // Adds eight zero bytes, reaching offset 40, where the target info field would begin but does
    // not.
    oldWithReserved.resize(40);

    struct Case {
        const char* name;
        std::vector<BYTE> message;
        SECURITY_STATUS status;
        // This and the timestamp are compared only for accepted messages, so rejected rows leave
        // them out.
        size_t targetInfoSize = 0;
        // Set only for id 7 with an 8-byte value: 08 07 06 05 04 03 02 01 reads as
        // 0x0102030405060708. The same id with 4 bytes is accepted but yields no timestamp.
        std::optional<uint64_t> timestamp = std::nullopt;
    } cases[] = {
        {"published example", example, SEC_E_OK, 36},
        {"empty", {}, SEC_E_INVALID_TOKEN},
        {"signature only", std::vector<BYTE>(example.begin(), example.begin() + 8), SEC_E_INVALID_TOKEN},
        {"cut inside the server challenge", std::vector<BYTE>(example.begin(), example.begin() + 31),
         SEC_E_INVALID_TOKEN},
        {"cut inside the target info field", std::vector<BYTE>(example.begin(), example.begin() + 46),
         SEC_E_INVALID_TOKEN},
        {"cut inside the target info", std::vector<BYTE>(example.begin(), example.end() - 1),
         SEC_E_INVALID_TOKEN},
        {"old form without target info", old, SEC_E_OK, 0},
        {"old form with reserved field", oldWithReserved, SEC_E_OK, 0},
        {"wrong signature", Changed([](auto& m) { m[0] = 'X'; }), SEC_E_INVALID_TOKEN},
        {"NEGOTIATE type", Changed([](auto& m) { m[8] = 1; }), SEC_E_INVALID_TOKEN},
        {"AUTHENTICATE type", Changed([](auto& m) { m[8] = 3; }), SEC_E_INVALID_TOKEN},
        {"type with high bits", Changed([](auto& m) { m[11] = 1; }), SEC_E_INVALID_TOKEN},
        {"target info length past the end", Changed([](auto& m) { PutWord(m, 40, 37); }),
         SEC_E_INVALID_TOKEN},
        {"target info offset past the end", Changed([](auto& m) { PutDword(m, 44, 0x45); }),
         SEC_E_INVALID_TOKEN},
        {"target info offset wraps", Changed([](auto& m) { PutDword(m, 44, 0xFFFFFFF0); }),
         SEC_E_INVALID_TOKEN},
        {"target info offset at the very end, no length", Changed([](auto& m) {
             PutWord(m, 40, 0);
             // An offset equal to the message size is fine for zero bytes; the next row shows that
             // with no length the offset does not matter at all.
             PutDword(m, 44, static_cast<DWORD>(m.size()));
         }),
         SEC_E_OK, 0},
        {"target info offset far away, no length", Changed([](auto& m) {
             PutWord(m, 40, 0);
             PutDword(m, 44, 0xFFFFFFFF);
         }),
         SEC_E_OK, 0},
        // A lying max-length field is not used: only the length says what is there.
        {"max length larger than length", Changed([](auto& m) { PutWord(m, 42, 0xFFFF); }), SEC_E_OK, 36},
        {"target name field lies", Changed([](auto& m) { PutDword(m, 16, 0xFFFFFFFF); }), SEC_E_OK, 36},
        {"timestamp pair",
         WithTargetInfo("07000800"
                        "0807060504030201"
                        "00000000"),
         SEC_E_OK, 16, 0x0102030405060708ULL},
        {"timestamp pair of the wrong size",
         WithTargetInfo("07000400"
                        "04030201"
                        "00000000"),
         SEC_E_OK, 12},
        {"pairs without end",
         WithTargetInfo("02000200"
                        "4400"),
         SEC_E_INVALID_TOKEN},
        {"pair longer than the field",
         WithTargetInfo("02000800"
                        "4400"
                        "00000000"),
         SEC_E_INVALID_TOKEN},
        {"pair header cut", WithTargetInfo("020004"), SEC_E_INVALID_TOKEN},
        {"end pair claims a value past the field", WithTargetInfo("00000400"), SEC_E_INVALID_TOKEN},
        {"end pair only", WithTargetInfo("00000000"), SEC_E_OK, 4},
        {"bytes after the end pair are kept",
         WithTargetInfo("00000000"
                        "ffff"),
         SEC_E_OK, 6},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so that a read past the end is one the sanitizers see.
        std::unique_ptr<BYTE[]> bytes(new BYTE[c.message.size() ? c.message.size() : 1]);
        // For the empty row this copies nothing, and the one allocated byte stays unset. The
        // parser gets a valid pointer with length 0 and has to reject it by length.
        std::copy(c.message.begin(), c.message.end(), bytes.get());
        NtlmChallenge challenge;
        // A leftover value that parsing must clear, or rows without a timestamp would report 99.
        challenge.timestamp = 99;
        EXPECT_EQ(ParseNtlmChallenge(bytes.get(), c.message.size(), challenge), c.status) << c.name;
        if (c.status != SEC_E_OK)
            continue;
        EXPECT_EQ(challenge.serverChallenge, kServerChallenge) << c.name;
        EXPECT_EQ(challenge.targetInfo.size(), c.targetInfoSize) << c.name;
        EXPECT_EQ(challenge.timestamp, c.timestamp) << c.name;
    }
    // The table compares only the size of the target info; here its content and the flags are
    // checked too.
    NtlmChallenge challenge = ExampleChallenge();
    EXPECT_EQ(challenge.nFlags, 0xe28a8233u);
    EXPECT_EQ(ToHex(challenge.targetInfo), kTargetInfoHex);
    // Unlike the empty row, the pointer itself is null here, so it must be rejected without being
    // read.
    EXPECT_EQ(ParseNtlmChallenge(nullptr, 0, challenge), SEC_E_INVALID_TOKEN);
}
