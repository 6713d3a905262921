/*
 * Computes SHA-256 digests and HMAC-SHA-256 signatures through OpenSSL's EVP interface. Each
 * context object owns one OpenSSL context from constructor to destructor. Data goes through Init,
 * any number of Updates and then Final, and the one-call functions run that same sequence on a
 * local context. A failing OpenSSL step becomes a CException that names the step, so callers get
 * no result code to test.
 */
#include "Common/Helpers/HmacSha256.h"

#include "Platform/Afx/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace {

void Check(int result, const char* step) {
    // The OpenSSL calls checked here return 1 for success; every other value counts as failure.
    if (result != 1) {
        CString message;
        message.Format("SHA-256 failed in OpenSSL (%s).", step);
        throw CException(message);
    }
}

// Fetched once: a fetch per signature would search the providers every time. OpenSSL's algorithm
// objects may be shared between threads.
EVP_MAC* HmacAlgorithm() {
    static EVP_MAC* algorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    // The static is set only once, so after a failed fetch every later call throws here as well.
    if (algorithm == nullptr)
        Check(0, "EVP_MAC_fetch");
    return algorithm;
}

} // namespace

Sha256Context::Sha256Context() : m_pContext(EVP_MD_CTX_new()) {
    if (m_pContext == nullptr)
        AfxThrowMemoryException();
}

Sha256Context::~Sha256Context() {
    EVP_MD_CTX_free(m_pContext);
}

HmacSha256Context::HmacSha256Context() : m_pContext(EVP_MAC_CTX_new(HmacAlgorithm())) {
    if (m_pContext == nullptr)
        AfxThrowMemoryException();
}

HmacSha256Context::~HmacSha256Context() {
    EVP_MAC_CTX_free(m_pContext);
}

void Sha256Init(Sha256Context& context) {
    // Init also resets a used context, so one object can serve several digests in turn.
    Check(EVP_DigestInit_ex(context.m_pContext, EVP_sha256(), nullptr), "EVP_DigestInit_ex");
}

void Sha256Update(Sha256Context& context, const void* bytes, size_t length) {
    // With length 0 nothing is passed on, so bytes may then be null.
    if (length > 0)
        Check(EVP_DigestUpdate(context.m_pContext, bytes, length), "EVP_DigestUpdate");
}

void Sha256Final(Sha256Context& context, BYTE digest[SHA256_DIGEST_BYTES]) {
    unsigned int written = 0;
    Check(EVP_DigestFinal_ex(context.m_pContext, digest, &written), "EVP_DigestFinal_ex");
}

void Sha256Digest(const void* bytes, size_t length, BYTE digest[SHA256_DIGEST_BYTES]) {
    Sha256Context context;
    Sha256Init(context);
    Sha256Update(context, bytes, length);
    Sha256Final(context, digest);
}

void HmacSha256Init(HmacSha256Context& context, const void* key, size_t keyLength) {
    // OpenSSL takes a null key as "keep the previous key"; an empty key must still be a key.
    static const BYTE kNoKey = 0;
    const BYTE* keyBytes = keyLength > 0 ? static_cast<const BYTE*>(key) : &kNoKey;
    char digestName[] = "SHA256";
    // The length 0 tells OpenSSL to measure the digest name itself. The params array ends with the
    // end marker, as OpenSSL reads up to it.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                           OSSL_PARAM_construct_end()};
    Check(EVP_MAC_init(context.m_pContext, keyBytes, keyLength, params), "EVP_MAC_init");
}

void HmacSha256Update(HmacSha256Context& context, const void* bytes, size_t length) {
    if (length > 0)
        Check(EVP_MAC_update(context.m_pContext, static_cast<const BYTE*>(bytes), length), "EVP_MAC_update");
}

void HmacSha256Final(HmacSha256Context& context, BYTE* digest, size_t digestLength) {
    // The full 32 bytes land here first, so the caller may ask for a shortened signature: a
    // digestLength of 16 copies the first 16 bytes. A larger digestLength copies 32 and leaves the
    // rest of digest untouched.
    BYTE full[SHA256_DIGEST_BYTES];
    size_t written = 0;
    Check(EVP_MAC_final(context.m_pContext, full, &written, sizeof full), "EVP_MAC_final");
    std::memcpy(digest, full, std::min(digestLength, written));
}

void HmacSha256(const void* key, size_t keyLength, const void* message, size_t messageLength, BYTE* digest,
                size_t digestLength) {
    HmacSha256Context context;
    HmacSha256Init(context, key, keyLength);
    HmacSha256Update(context, message, messageLength);
    HmacSha256Final(context, digest, digestLength);
}
