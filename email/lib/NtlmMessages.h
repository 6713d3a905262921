#pragma once
// The three NTLM messages of a client login (NEGOTIATE, CHALLENGE, AUTHENTICATE) with NTLMv2
// responses, built by our own code on libcrypto. Windows gets them from SSPI; we have none.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// SSPI statuses (negative = failure), as the SMTP client reports them.
using SECURITY_STATUS = LONG;
constexpr SECURITY_STATUS SEC_E_OK = 0;
constexpr SECURITY_STATUS SEC_I_CONTINUE_NEEDED = 0x00090312;
constexpr SECURITY_STATUS SEC_E_INSUFFICIENT_MEMORY = static_cast<SECURITY_STATUS>(0x80090300);
constexpr SECURITY_STATUS SEC_E_UNSUPPORTED_FUNCTION = static_cast<SECURITY_STATUS>(0x80090302);
constexpr SECURITY_STATUS SEC_E_INVALID_TOKEN = static_cast<SECURITY_STATUS>(0x80090308);
constexpr SECURITY_STATUS SEC_E_INTERNAL_ERROR = static_cast<SECURITY_STATUS>(0x80090304);
constexpr SECURITY_STATUS SEC_E_BUFFER_TOO_SMALL = static_cast<SECURITY_STATUS>(0x80090321);
// No MD4 in this libcrypto (neither the default nor the legacy provider has it).
constexpr SECURITY_STATUS SEC_E_ALGORITHM_MISMATCH = static_cast<SECURITY_STATUS>(0x80090331);

// Negotiate flags we use.
constexpr DWORD NTLMSSP_NEGOTIATE_UNICODE = 0x00000001;
constexpr DWORD NTLMSSP_NEGOTIATE_OEM = 0x00000002;
constexpr DWORD NTLMSSP_REQUEST_TARGET = 0x00000004;
constexpr DWORD NTLMSSP_NEGOTIATE_NTLM = 0x00000200;
constexpr DWORD NTLMSSP_NEGOTIATE_ALWAYS_SIGN = 0x00008000;
constexpr DWORD NTLMSSP_NEGOTIATE_EXTENDED_SESSIONSECURITY = 0x00080000;
constexpr DWORD NTLMSSP_NEGOTIATE_TARGET_INFO = 0x00800000;
constexpr DWORD NTLMSSP_NEGOTIATE_VERSION = 0x02000000;
constexpr DWORD NTLMSSP_NEGOTIATE_128 = 0x20000000;
constexpr DWORD NTLMSSP_NEGOTIATE_56 = 0x80000000;

using NtlmHash = std::array<BYTE, 16>;
using NtlmNonce = std::array<BYTE, 8>;

struct NtlmChallenge {
    DWORD nFlags = 0;
    NtlmNonce serverChallenge{};
    std::vector<BYTE> targetInfo;      // the AV pairs as sent, MsvAvEOL included
    std::optional<uint64_t> timestamp; // the server's MsvAvTimestamp, when it sent one
};

struct NtlmV2Responses {
    std::vector<BYTE> lmResponse; // 24 bytes
    std::vector<BYTE> ntResponse; // NTProofStr followed by the client blob
    NtlmHash ntProofStr{};
    NtlmHash sessionBaseKey{};
};

std::vector<BYTE> BuildNtlmNegotiate();

// SEC_E_INVALID_TOKEN for anything that is not a well-formed CHALLENGE message; never reads
// outside [data, data + length).
SECURITY_STATUS ParseNtlmChallenge(const BYTE* data, size_t length, NtlmChallenge& challenge);

// MD4 of the UTF-16LE password. SEC_E_ALGORITHM_MISMATCH when libcrypto offers no MD4.
SECURITY_STATUS ComputeNtHash(const CString& password, NtlmHash& ntHash);
bool IsMd4Available();

// NTOWFv2: HMAC-MD5 under the NT hash of the upper-cased user name and the domain as given.
NtlmHash ComputeNtlmV2Key(const NtlmHash& ntHash, const CString& user, const CString& domain);
NtlmV2Responses ComputeNtlmV2Responses(const NtlmHash& ntHash, const CString& user, const CString& domain,
                                       const NtlmNonce& serverChallenge, const NtlmNonce& clientChallenge,
                                       uint64_t timestamp, const std::vector<BYTE>& targetInfo);

// Time as the protocol counts it: 100 ns steps since 1601-01-01 UTC.
uint64_t NtlmCurrentTimestamp();
SECURITY_STATUS NtlmRandomNonce(NtlmNonce& nonce);

// The AUTHENTICATE message answering the challenge. The server's timestamp, when it sent one,
// replaces the given one (and then the LM response is zeros, as the protocol asks). Empty when a
// name or the target info is too long for the message's 16-bit length fields.
std::vector<BYTE> BuildNtlmAuthenticate(const NtlmChallenge& challenge, const CString& user,
                                        const CString& domain, const NtlmHash& ntHash,
                                        const NtlmNonce& clientChallenge, uint64_t timestamp,
                                        const CString& workstation = CString());

// "DOMAIN\user" splits at the first backslash; anything else (also "user@domain", which the
// server resolves itself) is the user name with an empty domain.
void SplitNtlmUserName(const CString& userName, CString& user, CString& domain);
