/*
 * Runs the client side of an NTLM login as three messages: negotiate out, challenge in,
 * authenticate out. NtlmAuthenticate checks its arguments and cleans up, RunExchange keeps the
 * order and passes the tokens to and from the NtlmSend and NtlmRead calls, and GenerateToken
 * builds each outgoing token. m_contextState and m_bHaveCredentials link the two GenerateToken
 * calls, the second of which needs the hash kept by the first. Negative status values are failures
 * and end the exchange at once.
 */
#include "email/lib/SspiNtlmLogin.h"

#include "Common/Settings/LogFile.h"

#include <openssl/crypto.h>

#include <algorithm>

CSspiNtlmLogin::CSspiNtlmLogin() = default;

CSspiNtlmLogin::~CSspiNtlmLogin() {
    ReleaseHandles();
}

// Replaces both the random nonce and the clock, so that equal inputs lead to the same values in
// GenerateToken.
void CSspiNtlmLogin::SetFixedClientChallenge(const NtlmNonce& clientChallenge, uint64_t timestamp) {
    m_fixedClientChallenge = clientChallenge;
    m_fixedTimestamp = timestamp;
}

// Takes the place of the password: the MD4 check is skipped and the password argument goes unused.
// ReleaseHandles does not clear it, so later logins use it too.
void CSspiNtlmLogin::SetNtHash(const NtlmHash& ntHash) {
    m_givenNtHash = ntHash;
}

void CSspiNtlmLogin::ReleaseHandles() {
    m_contextState = ContextState::None;
    if (m_bHaveCredentials) {
        // OPENSSL_cleanse, because a plain fill of memory that is not read again may be optimised
        // away.
        OPENSSL_cleanse(m_ntHash.data(), m_ntHash.size());
        m_bHaveCredentials = false;
    }
}

SECURITY_STATUS CSspiNtlmLogin::NtlmAuthenticate(LPCTSTR userName, LPCTSTR password) {
    CString user, domain;
    SplitNtlmUserName(userName, user, domain);
    // Windows would log in as the signed-on user; there is no such logon to borrow here.
    if (user.IsEmpty())
        return SEC_E_UNSUPPORTED_FUNCTION;
    if (!m_givenNtHash && !IsMd4Available()) {
        g_Log.AddLine(
            "NTLM needs MD4, which this OpenSSL offers in neither its default nor its legacy provider");
        return SEC_E_ALGORITHM_MISMATCH;
    }
    ReleaseHandles();
    SECURITY_STATUS status = RunExchange(user, password ? password : "", domain);
    ReleaseHandles();
    OPENSSL_cleanse(m_outToken.data(), m_outToken.size());
    m_outToken.clear();
    m_inToken.clear();
    return status;
}

SECURITY_STATUS CSspiNtlmLogin::RunExchange(const CString& user, const CString& password,
                                            const CString& domain) {
    m_outToken.assign(kTokenBufferSize, 0);
    m_inToken.assign(kTokenBufferSize, 0);
    bool done = false;
    DWORD outLength = kTokenBufferSize;
    // Null input asks for the first token. outLength goes in as the buffer's size and comes back
    // as the token's length, hence its reset before the next call.
    SECURITY_STATUS status =
        GenerateToken(nullptr, 0, m_outToken.data(), outLength, done, user, password, domain);
    if (status < 0)
        return status;
    status = NtlmSendFirstToken(m_outToken.data(), outLength);
    if (status < 0 || done)
        return status;
    for (;;) {
        DWORD inLength = 0;
        status = NtlmReadChallenge(m_inToken.data(), kTokenBufferSize, inLength);
        if (status < 0)
            return status;
        outLength = kTokenBufferSize;
        // Success here sets done, so one round is enough and the status of NtlmSendFinalToken
        // becomes the result.
        status = GenerateToken(m_inToken.data(), std::min(inLength, kTokenBufferSize), m_outToken.data(),
                               outLength, done, user, password, domain);
        if (status < 0)
            return status;
        status = NtlmSendFinalToken(m_outToken.data(), outLength);
        if (status < 0 || done)
            return status;
    }
}

SECURITY_STATUS CSspiNtlmLogin::GenerateToken(const BYTE* input, DWORD inputLength, BYTE* output,
                                              DWORD& outputLength, bool& done, const CString& user,
                                              const CString& password, const CString& domain) {
    if (!input) {
        if (user.IsEmpty())
            return SEC_E_UNSUPPORTED_FUNCTION;
        if (m_givenNtHash) {
            m_ntHash = *m_givenNtHash;
        } else {
            SECURITY_STATUS status = ComputeNtHash(password, m_ntHash);
            if (status < 0)
                return status;
        }
        // Set as soon as the hash exists, so that ReleaseHandles wipes it even when the size check
        // below fails.
        m_bHaveCredentials = true;
        std::vector<BYTE> negotiate = BuildNtlmNegotiate();
        if (negotiate.size() > outputLength)
            return SEC_E_BUFFER_TOO_SMALL;
        std::copy(negotiate.begin(), negotiate.end(), output);
        outputLength = static_cast<DWORD>(negotiate.size());
        m_contextState = ContextState::NegotiateSent;
        done = false;
        return SEC_I_CONTINUE_NEEDED;
    }

    // A challenge is answered only after a negotiate, and only once: success moves the state to
    // Complete, and a further call ends here.
    if (m_contextState != ContextState::NegotiateSent || !m_bHaveCredentials)
        return SEC_E_INVALID_TOKEN;
    NtlmChallenge challenge;
    SECURITY_STATUS status = ParseNtlmChallenge(input, inputLength, challenge);
    if (status < 0)
        return status;
    NtlmNonce clientChallenge{};
    uint64_t timestamp = 0;
    if (m_fixedClientChallenge) {
        clientChallenge = *m_fixedClientChallenge;
        timestamp = m_fixedTimestamp;
    } else {
        status = NtlmRandomNonce(clientChallenge);
        if (status < 0)
            return status;
        timestamp = NtlmCurrentTimestamp();
    }
    std::vector<BYTE> authenticate =
        BuildNtlmAuthenticate(challenge, user, domain, m_ntHash, clientChallenge, timestamp);
    if (authenticate.empty() || authenticate.size() > outputLength)
        return SEC_E_BUFFER_TOO_SMALL;
    std::copy(authenticate.begin(), authenticate.end(), output);
    outputLength = static_cast<DWORD>(authenticate.size());
    m_contextState = ContextState::Complete;
    done = true;
    return SEC_E_OK;
}
