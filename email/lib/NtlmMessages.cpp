/*
 * Builds and reads the messages of an NTLM login with NTLMv2 responses, using libcrypto for MD4,
 * HMAC-MD5 and random bytes. The negotiate message is fixed; the server's answer is parsed into a
 * challenge, from which the authenticate message is computed together with the NT hash, a client
 * nonce and a time. Both responses hang on one key derived from the hash, user name and domain.
 * Apart from the one-time loading of OpenSSL providers nothing is kept between calls, so the
 * caller carries the challenge and the hash from step to step.
 */
#include "email/lib/NtlmMessages.h"

#include "Platform/Afx/CodePage.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace {

constexpr BYTE kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};
constexpr DWORD kChallengeType = 2;
// The challenge sits at offset 24 and takes 8 bytes, hence 32; the target info fields take 8 bytes
// from offset 40, hence 48.
constexpr size_t kChallengeMinimumSize = 32; // up to and including the server challenge
constexpr size_t kChallengeHeaderSize = 48;  // up to and including the target info fields
constexpr WORD kMsvAvEOL = 0;
constexpr WORD kMsvAvTimestamp = 7;

// Serves twice: offered as it is in the negotiate message, and used as a mask on the server's
// flags in the authenticate message, so the answer claims no feature that was not offered.
constexpr DWORD kClientFlags = NTLMSSP_NEGOTIATE_UNICODE | NTLMSSP_NEGOTIATE_OEM | NTLMSSP_REQUEST_TARGET |
                               NTLMSSP_NEGOTIATE_NTLM | NTLMSSP_NEGOTIATE_ALWAYS_SIGN |
                               NTLMSSP_NEGOTIATE_EXTENDED_SESSIONSECURITY | NTLMSSP_NEGOTIATE_TARGET_INFO |
                               NTLMSSP_NEGOTIATE_128 | NTLMSSP_NEGOTIATE_56;

// Neither reader checks bounds; the caller must have made sure that 2 or 4 bytes are there.
WORD ReadWord(const BYTE* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}
DWORD ReadDword(const BYTE* p) {
    // The top byte is widened before the shift, because a value of 0x80 or more shifted by 24 does
    // not fit a signed int.
    return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24);
}

void PutWord(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}
void PutDword(std::vector<BYTE>& out, DWORD value) {
    PutWord(out, static_cast<WORD>(value));
    PutWord(out, static_cast<WORD>(value >> 16));
}
void PutBytes(std::vector<BYTE>& out, const void* data, size_t length) {
    const BYTE* p = static_cast<const BYTE*>(data);
    out.insert(out.end(), p, p + length);
}

std::string Utf16Le(std::string_view text) {
    return Utf8ToUtf16(text, false);
}

// An MD5 MAC is 16 bytes, exactly an NtlmHash, so a result can be the key of the next call, as the
// NTLMv2 derivation needs.
NtlmHash HmacMd5(const NtlmHash& key, const std::vector<BYTE>& data) {
    NtlmHash mac{};
    unsigned int length = 0;
    HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), mac.data(), &length);
    return mac;
}

// MD4 lives in the legacy provider on most OpenSSL 3 builds. Loading the default provider too
// keeps everything else working once a provider has been loaded by name.
EVP_MD* FetchMd4() {
    // The first call probes for MD4 and loads the providers only if the probe fails; the fetch
    // after it gives each caller a reference of its own, or null, to be freed with EVP_MD_free.
    static std::once_flag once;
    std::call_once(once, [] {
        EVP_MD* md = EVP_MD_fetch(nullptr, "MD4", nullptr);
        if (md) {
            EVP_MD_free(md);
            return;
        }
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
    });
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD4", nullptr);
    // A failed fetch or load leaves errors that the TLS layer would later report as its own.
    ERR_clear_error();
    return md;
}

} // namespace

std::vector<BYTE> BuildNtlmNegotiate() {
    std::vector<BYTE> out;
    PutBytes(out, kSignature, sizeof kSignature);
    PutDword(out, 1);
    PutDword(out, kClientFlags);
    // Empty domain and workstation fields, their offsets at the end of the message.
    for (int field = 0; field < 2; ++field) {
        // Each field is length, allocated length and offset. Signature 8, type 4, flags 4 and two
        // fields of 8 make 32 bytes, which is the offset written.
        PutWord(out, 0);
        PutWord(out, 0);
        PutDword(out, 32);
    }
    return out;
}

// The output is reset first but filled along the way, so after a failure it may hold flags and a
// server challenge that must not be used.
SECURITY_STATUS ParseNtlmChallenge(const BYTE* data, size_t length, NtlmChallenge& challenge) {
    challenge = NtlmChallenge();
    if (!data || length < kChallengeMinimumSize || std::memcmp(data, kSignature, sizeof kSignature) != 0 ||
        ReadDword(data + 8) != kChallengeType)
        return SEC_E_INVALID_TOKEN;
    challenge.nFlags = ReadDword(data + 20);
    std::memcpy(challenge.serverChallenge.data(), data + 24, 8);
    // Old servers end the message after the reserved field: no target info then.
    if (length < kChallengeHeaderSize)
        return (challenge.nFlags & NTLMSSP_NEGOTIATE_TARGET_INFO) ? SEC_E_INVALID_TOKEN : SEC_E_OK;
    size_t infoLength = ReadWord(data + 40);
    size_t infoOffset = ReadDword(data + 44);
    if (infoLength == 0)
        return SEC_E_OK;
    // The offset is tested first so that the subtraction cannot wrap. With a 60-byte message and
    // offset 48, a length of 12 passes and 13 is refused.
    if (infoOffset > length || infoLength > length - infoOffset)
        return SEC_E_INVALID_TOKEN;
    const BYTE* info = data + infoOffset;
    // The AV pairs must end with MsvAvEOL inside the field; NTLMv2 echoes them to the server.
    size_t at = 0;
    for (;;) {
        // The position never passes infoLength, so this difference cannot wrap either; each pair
        // needs 4 bytes for its id and length before its value.
        if (infoLength - at < 4)
            return SEC_E_INVALID_TOKEN;
        WORD id = ReadWord(info + at);
        size_t valueLength = ReadWord(info + at + 2);
        at += 4;
        if (valueLength > infoLength - at)
            return SEC_E_INVALID_TOKEN;
        if (id == kMsvAvEOL)
            break;
        if (id == kMsvAvTimestamp && valueLength == 8)
            challenge.timestamp = static_cast<uint64_t>(ReadDword(info + at)) |
                                  static_cast<uint64_t>(ReadDword(info + at + 4)) << 32;
        at += valueLength;
    }
    challenge.targetInfo.assign(info, info + infoLength);
    return SEC_E_OK;
}

bool IsMd4Available() {
    EVP_MD* md = FetchMd4();
    EVP_MD_free(md);
    return md != nullptr;
}

SECURITY_STATUS ComputeNtHash(const CString& password, NtlmHash& ntHash) {
    EVP_MD* md = FetchMd4();
    if (!md)
        return SEC_E_ALGORITHM_MISMATCH;
    std::string unicode = Utf16Le(password.view());
    unsigned int length = 0;
    int ok = EVP_Digest(unicode.data(), unicode.size(), ntHash.data(), &length, md, nullptr);
    EVP_MD_free(md);
    // The UTF-16 copy is the password in clear, so it is wiped before its memory is released.
    OPENSSL_cleanse(unicode.data(), unicode.size());
    return ok == 1 && length == ntHash.size() ? SEC_E_OK : SEC_E_INTERNAL_ERROR;
}

// Only the user name is upper-cased: "bob" and "BOB" give the same key, while "corp" and "CORP" as
// domains give different ones.
NtlmHash ComputeNtlmV2Key(const NtlmHash& ntHash, const CString& user, const CString& domain) {
    CString upper = user;
    upper.MakeUpper();
    std::string identity = Utf16Le(upper.view()) + Utf16Le(domain.view());
    return HmacMd5(ntHash, std::vector<BYTE>(identity.begin(), identity.end()));
}

NtlmV2Responses ComputeNtlmV2Responses(const NtlmHash& ntHash, const CString& user, const CString& domain,
                                       const NtlmNonce& serverChallenge, const NtlmNonce& clientChallenge,
                                       uint64_t timestamp, const std::vector<BYTE>& targetInfo) {
    NtlmHash key = ComputeNtlmV2Key(ntHash, user, domain);
    NtlmV2Responses responses;

    // The client blob: version bytes and zeros (8), time with the low half first (8), client nonce
    // (8), zeros (4), target info, zeros (4). With 4 bytes of target info that is 36 bytes.
    std::vector<BYTE> blob = {1, 1, 0, 0, 0, 0, 0, 0};
    PutDword(blob, static_cast<DWORD>(timestamp));
    PutDword(blob, static_cast<DWORD>(timestamp >> 32));
    PutBytes(blob, clientChallenge.data(), clientChallenge.size());
    PutDword(blob, 0);
    PutBytes(blob, targetInfo.data(), targetInfo.size());
    PutDword(blob, 0);

    std::vector<BYTE> proofInput(serverChallenge.begin(), serverChallenge.end());
    PutBytes(proofInput, blob.data(), blob.size());
    // The proof covers the server challenge and the blob, and the same blob follows it in the
    // response; the server recomputes the MAC over what it receives, so the two must stay byte for
    // byte equal.
    responses.ntProofStr = HmacMd5(key, proofInput);
    PutBytes(responses.ntResponse, responses.ntProofStr.data(), responses.ntProofStr.size());
    PutBytes(responses.ntResponse, blob.data(), blob.size());

    std::vector<BYTE> lmInput(serverChallenge.begin(), serverChallenge.end());
    PutBytes(lmInput, clientChallenge.data(), clientChallenge.size());
    NtlmHash lm = HmacMd5(key, lmInput);
    PutBytes(responses.lmResponse, lm.data(), lm.size());
    PutBytes(responses.lmResponse, clientChallenge.data(), clientChallenge.size());

    responses.sessionBaseKey =
        HmacMd5(key, std::vector<BYTE>(responses.ntProofStr.begin(), responses.ntProofStr.end()));
    OPENSSL_cleanse(key.data(), key.size());
    return responses;
}

uint64_t NtlmCurrentTimestamp() {
    constexpr uint64_t kSeconds1601To1970 = 11644473600ULL;
    auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The sum in nanoseconds, about 1.3e19 today, fits an unsigned 64-bit integer but not a signed
    // one, so the cast must come before the addition.
    return (kSeconds1601To1970 * 1000000000ULL + static_cast<uint64_t>(since1970.count())) / 100;
}

SECURITY_STATUS NtlmRandomNonce(NtlmNonce& nonce) {
    return RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) == 1 ? SEC_E_OK : SEC_E_INTERNAL_ERROR;
}

std::vector<BYTE> BuildNtlmAuthenticate(const NtlmChallenge& challenge, const CString& user,
                                        const CString& domain, const NtlmHash& ntHash,
                                        const NtlmNonce& clientChallenge, uint64_t timestamp,
                                        const CString& workstation) {
    NtlmV2Responses responses =
        ComputeNtlmV2Responses(ntHash, user, domain, challenge.serverChallenge, clientChallenge,
                               challenge.timestamp.value_or(timestamp), challenge.targetInfo);
    // Must happen before the fields below take pointers into the response; the 24 zeros keep the
    // length of a real LM response.
    if (challenge.timestamp)
        responses.lmResponse.assign(24, 0);

    // Names go as UTF-16LE unless the server only speaks the OEM code page.
    bool unicode =
        (challenge.nFlags & NTLMSSP_NEGOTIATE_UNICODE) || !(challenge.nFlags & NTLMSSP_NEGOTIATE_OEM);
    auto encode = [unicode](const CString& text) {
        return unicode ? Utf16Le(text.view()) : Utf8ToCp1252(text.view());
    };
    // Both character set bits are cleared and exactly one is set again, matching the encoding of
    // the names, even if the server set both or neither.
    DWORD flags = (challenge.nFlags & kClientFlags & ~(NTLMSSP_NEGOTIATE_UNICODE | NTLMSSP_NEGOTIATE_OEM)) |
                  (unicode ? NTLMSSP_NEGOTIATE_UNICODE : NTLMSSP_NEGOTIATE_OEM);

    std::string domainBytes = encode(domain), userBytes = encode(user),
                workstationBytes = encode(workstation);
    struct Field {
        const void* data;
        size_t length;
        size_t offset = 0;
    };
    Field lm{responses.lmResponse.data(), responses.lmResponse.size()};
    Field nt{responses.ntResponse.data(), responses.ntResponse.size()};
    Field dom{domainBytes.data(), domainBytes.size()};
    Field usr{userBytes.data(), userBytes.size()};
    Field ws{workstationBytes.data(), workstationBytes.size()};
    Field key{nullptr, 0};

    // The payload follows the 64-byte header, names first, as Windows lays it out.
    constexpr size_t kHeaderSize = 64;
    size_t offset = kHeaderSize;
    // Offsets run on in payload order. Domain "CORP" (8 bytes) lies at 64, user "bob" (6) at 72,
    // an empty workstation at 78, the LM response (24) at 78 and the NT response at 102.
    for (Field* field : {&dom, &usr, &ws, &lm, &nt, &key}) {
        if (field->length > 0xFFFF)
            return {};
        field->offset = offset;
        offset += field->length;
    }

    std::vector<BYTE> out;
    PutBytes(out, kSignature, sizeof kSignature);
    PutDword(out, 3);
    // The header has its own fixed order, unlike the payload's. Signature 8, type 4, six fields of
    // 8 and flags 4 make the 64 bytes the offsets count from.
    for (const Field* field : {&lm, &nt, &dom, &usr, &ws, &key}) {
        PutWord(out, static_cast<WORD>(field->length));
        PutWord(out, static_cast<WORD>(field->length));
        PutDword(out, static_cast<DWORD>(field->offset));
    }
    PutDword(out, flags);
    // This order must match the loop that assigned the offsets; the session key field is empty and
    // adds no bytes.
    for (const Field* field : {&dom, &usr, &ws, &lm, &nt})
        PutBytes(out, field->data, field->length);
    return out;
}

void SplitNtlmUserName(const CString& userName, CString& user, CString& domain) {
    int backslash = userName.Find('\\');
    if (backslash < 0) {
        user = userName;
        domain.Empty();
    } else {
        // userName is read again after domain is written, so the two must not be the same object.
        // "A\B\c" gives domain "A" and user "B\c".
        domain = userName.Left(backslash);
        user = userName.Mid(backslash + 1);
    }
}
