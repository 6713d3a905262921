#pragma once
// The client side of an NTLM login. It makes the tokens; a derived class carries them to the
// server through the three callbacks (the SMTP connection sends them in AUTH NTLM).
#include "email/lib/NtlmMessages.h"

#include <optional>

class CSspiNtlmLogin {
public:
    CSspiNtlmLogin();
    CSspiNtlmLogin(const CSspiNtlmLogin&) = delete;
    CSspiNtlmLogin& operator=(const CSspiNtlmLogin&) = delete;

    SECURITY_STATUS NtlmAuthenticate(LPCTSTR userName, LPCTSTR password);
    void ReleaseHandles();

    // Fixed inputs for known-answer tests; a real login takes a random client challenge and the clock.
    void SetFixedClientChallenge(const NtlmNonce& clientChallenge, uint64_t timestamp);
    // Log in with a known NT hash instead of the password's (tests, servers without MD4).
    void SetNtHash(const NtlmHash& ntHash);

    virtual SECURITY_STATUS NtlmSendFirstToken(const BYTE* token, DWORD length) = 0;
    virtual SECURITY_STATUS NtlmReadChallenge(BYTE* buffer, DWORD bufferSize, DWORD& length) = 0;
    virtual SECURITY_STATUS NtlmSendFinalToken(const BYTE* token, DWORD length) = 0;

    static constexpr DWORD kTokenBufferSize = 12000;

protected:
    // Not virtual, so no one deletes a connection through this base.
    ~CSspiNtlmLogin();

    SECURITY_STATUS GenerateToken(const BYTE* input, DWORD inputLength, BYTE* output, DWORD& outputLength,
                                  bool& done, const CString& user, const CString& password,
                                  const CString& domain);

private:
    SECURITY_STATUS RunExchange(const CString& user, const CString& password, const CString& domain);

    // Our "credentials handle" and "context handle": the key material and where the exchange stands.
    bool m_bHaveCredentials = false;
    NtlmHash m_ntHash{};
    enum class ContextState { None, NegotiateSent, Complete } m_contextState = ContextState::None;

    std::optional<NtlmHash> m_givenNtHash;
    std::optional<NtlmNonce> m_fixedClientChallenge;
    uint64_t m_fixedTimestamp = 0;

    std::vector<BYTE> m_outToken;
    std::vector<BYTE> m_inToken;
};
