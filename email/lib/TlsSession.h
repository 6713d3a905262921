#pragma once
// One OpenSSL session.
#include <openssl/ssl.h>

class CTlsSession {
public:
    CTlsSession() = default;
    ~CTlsSession() { Close(); }
    CTlsSession(const CTlsSession&) = delete;
    CTlsSession& operator=(const CTlsSession&) = delete;

    // Closes the held session and takes this one.
    void Attach(SSL* session);
    // Says goodbye to the peer (never waiting for its answer) and frees the session.
    void Close();

    SSL* Get() const { return m_pSSL; }
    operator SSL*() const { return m_pSSL; }

private:
    SSL* m_pSSL = nullptr;
};
