/*
 * Loads the two OpenSSL libraries at run time and publishes their entry points in one global
 * table. A binding fills a local table, starts the library, copies the table to the global one and
 * only then sets the ready flag, so a thread that sees the flag also sees a full table. One mutex
 * guards the file names, the handles and the binding itself.
 */
#include "email/lib/OpenSSLBinding.h"

#include "Common/Settings/LogFile.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

OpenSSLFunctions g_OpenSSL;
std::atomic<bool> g_bOpenSSLReady{false};

namespace {

std::mutex g_bindMutex;
std::string g_sslLibrary = "libssl.so.3";
std::string g_cryptoLibrary = "libcrypto.so.3";
void* g_hSsl = nullptr;
void* g_hCrypto = nullptr;

void* LoadLibrary(const std::string& name) {
    // RTLD_NOW makes unresolved symbols fail here, not at a later call; RTLD_LOCAL keeps the
    // library's names from resolving symbols of libraries loaded later.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        g_Log.AddLine(CString("Can't find ") + name.c_str());
    return handle;
}

template <class Function> bool Look(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

bool LookUpAll(OpenSSLFunctions& f) {
    // Look stands left of && so that it runs for each name, even after a miss; the other way
    // round, the first miss would skip the rest.
    bool all = true;
#define VQ_SSL(name) all = Look(g_hSsl, #name, f.name) && all
#define VQ_CRYPTO(name) all = Look(g_hCrypto, #name, f.name) && all
    VQ_SSL(OPENSSL_init_ssl);
    VQ_SSL(TLS_client_method);
    VQ_SSL(SSL_CTX_new);
    VQ_SSL(SSL_CTX_free);
    VQ_SSL(SSL_CTX_set_verify);
    VQ_SSL(SSL_CTX_set_default_verify_paths);
    VQ_SSL(SSL_CTX_load_verify_locations);
    VQ_SSL(SSL_CTX_ctrl);
    VQ_SSL(SSL_new);
    VQ_SSL(SSL_free);
    VQ_SSL(SSL_ctrl);
    VQ_SSL(SSL_set_fd);
    VQ_SSL(SSL_get0_param);
    VQ_SSL(SSL_connect);
    VQ_SSL(SSL_read);
    VQ_SSL(SSL_write);
    VQ_SSL(SSL_pending);
    VQ_SSL(SSL_shutdown);
    VQ_SSL(SSL_get_error);
    VQ_SSL(SSL_get_verify_result);
    VQ_CRYPTO(ERR_get_error);
    VQ_CRYPTO(ERR_error_string);
    VQ_CRYPTO(ERR_clear_error);
    VQ_CRYPTO(X509_VERIFY_PARAM_set1_host);
    VQ_CRYPTO(X509_VERIFY_PARAM_set1_ip_asc);
    VQ_CRYPTO(X509_verify_cert_error_string);
#undef VQ_SSL
#undef VQ_CRYPTO
    return all;
}

// Clearing the handles keeps a second call from closing them twice; the caller holds g_bindMutex.
void Unload() {
    if (g_hSsl)
        dlclose(g_hSsl);
    if (g_hCrypto)
        dlclose(g_hCrypto);
    g_hSsl = g_hCrypto = nullptr;
}

} // namespace

OpenSSLBindResult BindOpenSSL() {
    if (g_bOpenSSLReady.load(std::memory_order_acquire))
        return OpenSSLBindResult::Ready;
    std::lock_guard<std::mutex> lock(g_bindMutex);
    // Another thread may have finished the binding while this one waited; the mutex already orders
    // the memory, so a relaxed load is enough.
    if (g_bOpenSSLReady.load(std::memory_order_relaxed))
        return OpenSSLBindResult::Ready;

    // Both loads are tried, so the log names every missing file.
    g_hSsl = LoadLibrary(g_sslLibrary);
    g_hCrypto = LoadLibrary(g_cryptoLibrary);
    if (!g_hSsl || !g_hCrypto) {
        Unload();
        return OpenSSLBindResult::LibraryMissing;
    }
    OpenSSLFunctions functions{};
    if (!LookUpAll(functions)) {
        g_Log.AddLine("Failed to load all functions from SSL libraries");
        Unload();
        return OpenSSLBindResult::TlsUnavailable;
    }
    if (functions.OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                                   nullptr) != 1) {
        g_Log.AddLine("Failed to initialise the SSL libraries");
        Unload();
        return OpenSSLBindResult::TlsUnavailable;
    }
    // Reached only after every check, so a failed attempt leaves the earlier table untouched.
    g_OpenSSL = functions;
    g_bOpenSSLReady.store(true, std::memory_order_release);
    return OpenSSLBindResult::Ready;
}

void SetOpenSSLLibraryNames(const char* sslLibrary, const char* cryptoLibrary) {
    std::lock_guard<std::mutex> lock(g_bindMutex);
    g_sslLibrary = sslLibrary;
    g_cryptoLibrary = cryptoLibrary;
    // The bound libraries stay loaded: a session made earlier may still call through the table.
    g_hSsl = g_hCrypto = nullptr;
    g_bOpenSSLReady.store(false, std::memory_order_release);
}
