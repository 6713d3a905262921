#pragma once
// The SMTP client's protocol engine: one object is one connection to one server. It never throws
// to its caller: each failure is one run-log line "Warning: %s error %x" (a line of the program log
// file when the owner words failures itself), marks the connection failed, and the operation
// returns false.
// Socket failures travel inside as CWSocketException. Every wait ends at the time-out, and none
// goes past the deadline of the whole conversation.
#include "Platform/Afx/Exceptions.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"
#include "email/lib/SmtpReplyReader.h"
#include "email/lib/SmtpSocket.h"
#include "email/lib/SspiNtlmLogin.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class CSmtpAddress;
class CSmtpBodyPart;
class CSmtpMessage;
class CTlsContext;
class CTlsSocket;

constexpr DWORD SMTP_FACILITY_ITF = 4;   // the client's own codes, 512 and up
constexpr DWORD SMTP_FACILITY_WIN32 = 7; // Windows and Windows Sockets error numbers

// The client's own failure codes (facility 4).
enum SmtpErrorCode : DWORD {
    SMTP_ERR_GREETING = 512,
    SMTP_ERR_PART_HEADER = 513,
    SMTP_ERR_PART_BODY = 514,
    SMTP_ERR_PART_FOOTER = 515,
    SMTP_ERR_EHLO = 516,
    SMTP_ERR_HELO = 517,
    SMTP_ERR_QUIT = 518,
    SMTP_ERR_MAIL_FROM = 519,
    SMTP_ERR_DATA = 520,
    SMTP_ERR_END_OF_DATA = 521,
    SMTP_ERR_FILE_TOO_LARGE = 522,
    SMTP_ERR_EMPTY_FILE = 523,
    SMTP_ERR_RCPT_TO = 524,
    SMTP_ERR_LOGIN = 525,
    SMTP_ERR_LOGIN_USER_PROMPT = 526,
    SMTP_ERR_LOGIN_USER = 527,
    SMTP_ERR_LOGIN_PASSWORD_PROMPT = 528,
    SMTP_ERR_LOGIN_PASSWORD = 529,
    SMTP_ERR_PLAIN = 530,
    SMTP_ERR_PLAIN_USER_PROMPT = 531,
    SMTP_ERR_PLAIN_USER = 532,
    SMTP_ERR_PLAIN_PASSWORD_PROMPT = 533,
    SMTP_ERR_PLAIN_PASSWORD = 534,
    SMTP_ERR_CRAM_MD5 = 535,
    SMTP_ERR_CRAM_MD5_DIGEST = 536,
    SMTP_ERR_NTLM_FAILED = 537,
    SMTP_ERR_NTLM = 538,
    SMTP_ERR_BASE64_DECODE = 539,
    SMTP_ERR_BASE64_ENCODE = 540,
    SMTP_ERR_TLS_CREATE = 541,
    SMTP_ERR_TLS_SOCKS4 = 542,
    SMTP_ERR_TLS_SOCKS5 = 543,
    SMTP_ERR_TLS_HTTP_PROXY = 544,
    SMTP_ERR_TLS_CONNECT = 545,
    SMTP_ERR_TLS_SEND = 546,
    SMTP_ERR_TLS_RECEIVE = 547,
    SMTP_ERR_STARTTLS = 548,
};

// What a failure amounts to, for an owner that words it in a line of its own.
enum class SmtpFailureKind {
    None,
    Refused,            // nobody takes connections at the address and port
    TimedOut,           // a wait, or the whole conversation, ran out of time
    NotFound,           // the server's name does not resolve
    Unreachable,        // no route to the server
    Lost,               // the connection broke off
    LoginRefused,       // the server turned down the user name and password
    CertificateRefused, // the server's certificate did not pass the check
    NoTls,              // TLS was asked for and the server does not offer it
    ServerRefused,      // the server answered a command with a refusal
    Other,
};

struct SmtpFailure {
    SmtpFailureKind kind = SmtpFailureKind::None;
    LONG status = 0;
    // The certificate check's reason, or the first line of the server's refusal; empty otherwise
    // (a login's reply may echo what was sent, so it is never kept).
    CString detail;
};

class CKXMSMTPException : public CException {
public:
    CKXMSMTPException(LONG status, const CString& replyText);
    // The status 0x80000000 | facility << 16 | code.
    CKXMSMTPException(DWORD code, DWORD facility, const CString& replyText);

    // Facility 4: the text of the client's code (empty outside the table). Otherwise the system's
    // text for the low 16 bits; FALSE with an empty text when there is none.
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
    const char* GetRuntimeClassName() const { return "CKXMSMTPException"; }

    // The text of one of the client's codes, nullptr outside the table.
    static const char* GetCodeText(DWORD code);

    LONG m_hr;
    CString m_sReplyText;
};

class CKXMSMTPConnection : public CSspiNtlmLogin {
public:
    // Login methods of Connect; any other value greets with EHLO and logs in with nothing.
    enum LoginMethod { AUTH_NONE = 0, AUTH_CRAM_MD5 = 1, AUTH_LOGIN = 2, AUTH_PLAIN = 3, AUTH_NTLM = 4 };
    enum ProxyType { PROXY_NONE = 0, PROXY_SOCKS4 = 1, PROXY_SOCKS5 = 2, PROXY_HTTP = 3 };

    // The time-out setting, in seconds: registry id 17, "\Email Server".
    static constexpr const char* kSettingsSubkey = "\\Email Server";
    static constexpr const char* kSettingTimeout = "SMTPTimeout";
    static constexpr DWORD kDefaultTimeoutSeconds = 60;

    // The stored time-out in milliseconds (the default for none or 0, at most a day).
    static DWORD TimeoutSetting();

    CKXMSMTPConnection();
    virtual ~CKXMSMTPConnection();
    CKXMSMTPConnection(const CKXMSMTPConnection&) = delete;
    CKXMSMTPConnection& operator=(const CKXMSMTPConnection&) = delete;

    // "auto" asks for this computer's host name.
    void SetHeloHostname(const CString& name);

    // With useTls, TLS is required: it starts right after the TCP connection, and a server that
    // greets in clear text instead is reached again and asked for STARTTLS before any login.
    bool Connect(LPCTSTR host, int loginMethod, LPCTSTR userName, LPCTSTR password, int port = 25,
                 bool useTls = false);
    bool SendMessage(CSmtpMessage& message);
    void Disconnect(bool sendQuit = true);

    // The end of the whole conversation, kept across Connect calls; without one, each Connect sets
    // its own, the time-out from then.
    void SetDeadline(std::chrono::steady_clock::time_point deadline);
    // The first failure of the latest Connect or SendMessage.
    const SmtpFailure& GetFailure() const { return m_Failure; }
    // Whether this connection reported a failure since its latest operation began.
    bool HasFailed() const { return m_bSmtpFailed; }

    CString GetLastCommandResponse() const { return m_sLastCommandResponse; }
    int GetLastCommandResponseCode() const { return m_nLastCommandResponseCode; }
    bool IsConnected() const { return m_bConnected; }
    bool IsTls() const { return m_bSSL; }

    // Settings a caller may change between construction and Connect.
    CString m_sHeloHostname;
    DWORD m_dwTimeout; // milliseconds: the longest wait for more of a reply or a proxy answer
    int m_nProxyType = PROXY_NONE;
    CString m_sProxyServer;
    int m_nProxyPort = 1080;
    CString m_sLocalBoundAddress;
    CString m_sProxyUserName;
    CString m_sProxyPassword;
    CString m_sUserAgent;
    // For an owner that words failures itself (GetFailure): the warning lines then reach the
    // program log file only.
    bool m_bQuietReports = false;

    SECURITY_STATUS NtlmSendFirstToken(const BYTE* token, DWORD length) override;
    SECURITY_STATUS NtlmReadChallenge(BYTE* buffer, DWORD bufferSize, DWORD& length) override;
    SECURITY_STATUS NtlmSendFinalToken(const BYTE* token, DWORD length) override;

    virtual BOOL NotifyHook(DWORD, DWORD) { return TRUE; }

    // The reports every failure goes through.
    void ReportSmtpError(DWORD code, DWORD facility, const CString& replyText);
    void ReportSmtpStatus(LONG status, const CString& replyText);

    // The CRAM-MD5 answer (RFC 2195) before its base64 form: the user name, a blank and the
    // HMAC-MD5 of the challenge keyed with the password, in lower-case hex; empty when OpenSSL fails.
    static CString CramMD5Response(const CString& userName, const CString& password,
                                   const std::string& challenge);
    // A new envelope id: 32 upper-case hex digits.
    static CString MakeEnvelopeId();

protected:
    virtual CString FormatMailFrom(const CString& address, int notifyFlags, bool returnFull,
                                   CString& envelopeId);
    virtual void SendRcptTo(int notifyFlags, const CSmtpAddress& recipient);
    virtual void SendBodyPart(CSmtpBodyPart* part, bool isRoot);
    virtual bool ReadCommandResponseEither(int code1, int code2);
    virtual bool ReadCommandResponse(int code);
    virtual bool ReadResponse();
    virtual CString GetOpenSSLErrorText();

    void SayHelo(const CString& name);
    void SayEhloAndLogin(const CString& name, const CString& userName, const CString& password, int method);
    void LoginCramMD5(const CString& userName, const CString& password);
    void LoginAuthLogin(const CString& userName, const CString& password);
    void LoginAuthPlain(const CString& userName, const CString& password);

    bool CreateSockets(bool tls);
    bool CreateTlsSession();
    // The transport up to the greeting; clearGreeting tells that TLS was asked for and the
    // server answered in clear text, so the connection is in clear until STARTTLS.
    bool OpenTransport(const CString& host, int port, bool tls, bool& clearGreeting);
    // The TCP path by the proxy type, then the TLS handshake when tls is set; a socket failure
    // throws, a failed handshake gives false.
    bool ConnectTransport(const CString& host, int port, bool tls);
    // Clear greeting on a TLS connection: EHLO, STARTTLS, handshake on the same socket, EHLO.
    bool UpgradeWithStartTls(const CString& host, const CString& name);
    // Sends the whole text; false after a reported failure.
    bool SendLine(const CString& text);
    bool SendBytes(const char* bytes, int length);
    int SendData(const char* bytes, int length);
    int ReceiveData(char* buffer, int length);
    bool IsReadable(DWORD timeoutMs);
    void CloseSockets();

    CString ReplyAfterCode() const;

private:
    // How the latest wait for a reply ended without one.
    enum class ReadEnd { Reply, TimedOut, Closed };
    bool ReadFailed(ReadEnd end);
    SmtpFailureKind KindOf(LONG status) const;
    // The reason the latest TLS handshake failed, set as the conversation's last response.
    void NoteHandshakeFailure(const CString& failure);

    std::unique_ptr<CTlsContext> m_pTlsContext;
    std::unique_ptr<CTlsSocket> m_pTlsSocket;
    bool m_bSSL = false;
    CSmtpSocket m_Socket;
    bool m_bConnected = false;
    CString m_sLastCommandResponse;
    int m_nLastCommandResponseCode = 0;
    CSmtpReplyReader m_Reader;
    SmtpFailure m_Failure;
    std::optional<std::chrono::steady_clock::time_point> m_Deadline;
    ReadEnd m_eReadEnd = ReadEnd::Reply;
    bool m_bHandshakeTimedOut = false;
    // A wait ran out or the socket failed: nothing more can be said on this connection.
    bool m_bBroken = false;
    // Set by every report, cleared on entry by the operations.
    bool m_bSmtpFailed = false;
};
