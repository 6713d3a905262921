/*
 * Builds, holds and frees one OpenSSL client context, calling OpenSSL through the g_OpenSSL table.
 * CreateClient gives up unless g_bOpenSSLReady is set, and each later failure ends in Close, so
 * after a false result the object holds no context at all.
 */
#include "email/lib/TlsContext.h"

#include "Common/Transfers/InternetGeneral.h"
#include "email/lib/OpenSSLBinding.h"

void CTlsContext::Attach(SSL_CTX* context) {
    Close();
    m_pContext = context;
}

bool CTlsContext::CreateClient(const CString& caFile) {
    Close();
    if (!g_bOpenSSLReady.load(std::memory_order_acquire))
        return false;
    SSL_CTX* context = g_OpenSSL.SSL_CTX_new(g_OpenSSL.TLS_client_method());
    if (!context)
        return false;
    // Held before it is set up, so that Close on the failure paths below frees it.
    Attach(context);
    // SSL_CTX_set_min_proto_version is a macro over SSL_CTX_ctrl.
    if (g_OpenSSL.SSL_CTX_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr) != 1 ||
        g_OpenSSL.SSL_CTX_set_default_verify_paths(context) != 1) {
        Close();
        return false;
    }
    if (!caFile.IsEmpty() && g_OpenSSL.SSL_CTX_load_verify_locations(context, caFile, nullptr) != 1) {
        Close();
        return false;
    }
    g_OpenSSL.SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    return true;
}

void CTlsContext::Close() {
    if (m_pContext) {
        g_OpenSSL.SSL_CTX_free(m_pContext);
        m_pContext = nullptr;
    }
}

CString CTlsContext::ConfiguredCaFile() {
    return GetCaFileSetting();
}
