#pragma once
// TLS for the SMTP client runs on OpenSSL 3, bound by name at run time: libssl.so.3 and
// libcrypto.so.3 are loaded once per process and the entry points the socket layer calls are
// looked up into one table. OpenSSL 3 locks for itself, so no locking callback is installed.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <atomic>

// The entry points, typed after OpenSSL's own declarations.
struct OpenSSLFunctions {
    decltype(&::OPENSSL_init_ssl) OPENSSL_init_ssl;
    decltype(&::TLS_client_method) TLS_client_method;
    decltype(&::SSL_CTX_new) SSL_CTX_new;
    decltype(&::SSL_CTX_free) SSL_CTX_free;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl;
    decltype(&::SSL_new) SSL_new;
    decltype(&::SSL_free) SSL_free;
    decltype(&::SSL_ctrl) SSL_ctrl;
    decltype(&::SSL_set_fd) SSL_set_fd;
    decltype(&::SSL_get0_param) SSL_get0_param;
    decltype(&::SSL_connect) SSL_connect;
    decltype(&::SSL_read) SSL_read;
    decltype(&::SSL_write) SSL_write;
    decltype(&::SSL_pending) SSL_pending;
    decltype(&::SSL_shutdown) SSL_shutdown;
    decltype(&::SSL_get_error) SSL_get_error;
    decltype(&::SSL_get_verify_result) SSL_get_verify_result;
    // libcrypto
    decltype(&::ERR_get_error) ERR_get_error;
    decltype(&::ERR_error_string) ERR_error_string;
    decltype(&::ERR_clear_error) ERR_clear_error;
    decltype(&::X509_VERIFY_PARAM_set1_host) X509_VERIFY_PARAM_set1_host;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc;
    decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string;
};

// Filled by a successful BindOpenSSL; read-only afterwards.
extern OpenSSLFunctions g_OpenSSL;
extern std::atomic<bool> g_bOpenSSLReady;

enum class OpenSSLBindResult {
    Ready,
    // A library file is missing: the mailer does not connect.
    LibraryMissing,
    // The files load but lack an entry point or do not start: the mailer must not connect either,
    // for a connection that asked for TLS never falls back to clear text.
    TlsUnavailable,
};

// Binds once per process and from any thread; once ready, later calls return Ready at once. A
// failed binding logs why and leaves the binding clear, so the next call tries again.
OpenSSLBindResult BindOpenSSL();

// For tests: the files the next BindOpenSSL loads (libssl.so.3 and libcrypto.so.3 when never set).
// Clears the binding so that it loads again; a table already handed out stays valid.
void SetOpenSSLLibraryNames(const char* sslLibrary, const char* cryptoLibrary);
