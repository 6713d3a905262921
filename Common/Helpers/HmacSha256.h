#pragma once
// HMAC (RFC 2104) over SHA-256 (FIPS 180-2), for signing web-service requests. OpenSSL's libcrypto
// does the hashing; the functions keep the init, update, final shape the request signer uses.
#include "Platform/Afx/WinTypes.h"

#include <cstddef>
#include <openssl/types.h>

constexpr size_t SHA256_DIGEST_BYTES = 32;

// A context holds its OpenSSL state and frees it when it goes; it can be used again after Init.
struct Sha256Context {
    Sha256Context();
    ~Sha256Context();
    Sha256Context(const Sha256Context&) = delete;
    Sha256Context& operator=(const Sha256Context&) = delete;

    EVP_MD_CTX* m_pContext;
};

struct HmacSha256Context {
    HmacSha256Context();
    ~HmacSha256Context();
    HmacSha256Context(const HmacSha256Context&) = delete;
    HmacSha256Context& operator=(const HmacSha256Context&) = delete;

    EVP_MAC_CTX* m_pContext;
};

// These cannot fail on well-formed input; should OpenSSL itself fail (no memory, no SHA-256 in
// the loaded providers) they throw a CException rather than hand back a wrong digest.
void Sha256Init(Sha256Context& context);
void Sha256Update(Sha256Context& context, const void* bytes, size_t length);
void Sha256Final(Sha256Context& context, BYTE digest[SHA256_DIGEST_BYTES]);
void Sha256Digest(const void* bytes, size_t length, BYTE digest[SHA256_DIGEST_BYTES]);

// A key longer than the 64-byte block is hashed first, as RFC 2104 says.
void HmacSha256Init(HmacSha256Context& context, const void* key, size_t keyLength);
void HmacSha256Update(HmacSha256Context& context, const void* bytes, size_t length);
// Copies the first digestLength bytes of the digest; a length above 32 copies the 32 there are
// and leaves the rest of the caller's buffer alone.
void HmacSha256Final(HmacSha256Context& context, BYTE* digest, size_t digestLength);
void HmacSha256(const void* key, size_t keyLength, const void* message, size_t messageLength, BYTE* digest,
                size_t digestLength);
