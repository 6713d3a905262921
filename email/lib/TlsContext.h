#pragma once
// One OpenSSL client context. A context made by CreateClient verifies the server: its chain
// against the system's CAs plus an extra CA file, and (per session) its name.
#include "Platform/Afx/String.h"

#include <openssl/ssl.h>

class CTlsContext {
public:
    CTlsContext() = default;
    ~CTlsContext() { Close(); }
    CTlsContext(const CTlsContext&) = delete;
    CTlsContext& operator=(const CTlsContext&) = delete;

    // Frees the held context and takes this one.
    void Attach(SSL_CTX* context);
    // A new verifying client context (TLS 1.2 or later), replacing the held one. caFile, when not
    // empty, is trusted besides the system's CAs. False when OpenSSL cannot make it or the file
    // cannot be read.
    bool CreateClient(const CString& caFile);
    void Close();

    SSL_CTX* Get() const { return m_pContext; }
    operator SSL_CTX*() const { return m_pContext; }

    // The extra CA file HTTPS trusts (its "CAFile" setting), which mail trusts too.
    static CString ConfiguredCaFile();

private:
    SSL_CTX* m_pContext = nullptr;
};
