#include "email/lib/TlsSession.h"

#include "email/lib/OpenSSLBinding.h"
#include "email/lib/SigPipeBlock.h"

void CTlsSession::Attach(SSL* session) {
    Close();
    m_pSSL = session;
}

void CTlsSession::Close() {
    if (!m_pSSL)
        return;
    {
        // The socket does not block: a second call that would wait for the peer's goodbye returns
        // at once, so closing never hangs on a silent server.
        CSigPipeBlock noSigPipe;
        for (int attempt = 0; attempt < 3; ++attempt)
            if (g_OpenSSL.SSL_shutdown(m_pSSL) != 0)
                break;
    }
    g_OpenSSL.SSL_free(m_pSSL);
    g_OpenSSL.ERR_clear_error();
    m_pSSL = nullptr;
}
