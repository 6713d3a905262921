#pragma once
// The published NTLMv2 example: user "User", domain "Domain", password "Password", server
// challenge 0123456789abcdef, client challenge aa x 8, time 0.
#include "Platform/Afx/CodePage.h"
#include "email/lib/NtlmMessages.h"

#include <string>
#include <vector>

namespace ntlmtest {

inline std::vector<BYTE> FromHex(const std::string& hex) {
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

template <typename Bytes> std::string ToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (BYTE b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The CHALLENGE message of the example: target name "Server", a version field, and target info
// with the NetBIOS domain "Domain" and server "Server".
inline const std::string kChallengeHex =
    "4e544c4d53535000020000000c000c003800000033828ae20123456789abcdef"
    "00000000000000002400240044000000060070170000000f53006500720076"
    "0065007200"
    "02000c0044006f006d00610069006e0001000c005300650072007600650072000000"
    "0000";
inline const std::string kTargetInfoHex = "02000c0044006f006d00610069006e0001000c00530065007200760065007200"
                                          "00000000";
inline const std::string kPasswordNtHashHex = "a4f49c406510bdcab6824ee7c30fd852";
inline const std::string kNtowfV2Hex = "0c868a403bfd7a93a3001ef22ef02e3f";
inline const std::string kSessionBaseKeyHex = "8de40ccadbc14a82f15cb0ad0de95ca3";
inline const std::string kLmResponseHex = "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa";
inline const std::string kNtProofStrHex = "68cd0ab851e51c96aabc927bebef6a1c";
inline const std::string kNtResponseHex =
    kNtProofStrHex + "01010000000000000000000000000000aaaaaaaaaaaaaaaa00000000" + kTargetInfoHex + "00000000";

// Names travel in NTLM messages as UTF-16LE without a terminator.
inline std::vector<BYTE> Utf16(const char* text) {
    std::string bytes = Utf8ToUtf16(text, false);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

inline NtlmHash ToHash(const std::string& hex) {
    NtlmHash hash{};
    std::vector<BYTE> bytes = FromHex(hex);
    std::copy(bytes.begin(), bytes.end(), hash.begin());
    return hash;
}

inline NtlmNonce ClientChallenge() {
    NtlmNonce nonce;
    nonce.fill(0xaa);
    return nonce;
}

// One payload field of an AUTHENTICATE message (length, offset at the header position), or
// nothing when it lies outside the message.
inline std::vector<BYTE> Field(const std::vector<BYTE>& message, size_t at) {
    if (at + 8 > message.size())
        return {};
    size_t length = message[at] | message[at + 1] << 8;
    size_t offset = message[at + 4] | message[at + 5] << 8 | message[at + 6] << 16 | message[at + 7] << 24;
    if (offset > message.size() || length > message.size() - offset)
        return {};
    return std::vector<BYTE>(message.begin() + offset, message.begin() + offset + length);
}
enum FieldPosition : size_t { kLm = 12, kNt = 20, kDomain = 28, kUser = 36, kWorkstation = 44 };

} // namespace ntlmtest
