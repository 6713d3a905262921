#pragma once
// One mail connection with one set of settings: by Simple MAPI (the local mail system) or by our
// own SMTP client. Made on the caller's stack, Send called once or more, destroyed at the end of
// the caller's scope; every send writes one line to the e-mail send log. A failed send is one run
// log line in the mailer's words (the SMTP client's own warnings go to the program log file), and
// the SMTP time-out bounds the whole conversation, from the construction to the last reply.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Mail/SimpleMapi.h"

#include <chrono>
#include <memory>
#include <vector>

class CKXMSMTPConnection;
struct SmtpFailure;

// True when the first six characters, upper-cased, are "<HTML>" (no blanks skipped).
bool IsHTMLText(const CString& text);

class CMailer {
public:
    // connectionType negative: everything but productId comes from the stored e-mail setup of the
    // site (empty: the storefront's current site); 0: MAPI; positive: SMTP with these arguments.
    // loginMethod -1 starts from the stored "EmailConnectionType". Nothing leaves the constructor:
    // IsReady tells whether the object can send.
    CMailer(CString site, int connectionType, CString host, int port, CString senderName,
            CString senderAddress, CString userName, CString password, int productId, int loginMethod,
            bool useSSL);
    virtual ~CMailer();
    CMailer(const CMailer&) = delete;
    CMailer& operator=(const CMailer&) = delete;

    // 0 when the message went out, else the code of the last failure (see the codes below).
    int Send(CString to, CString cc, CString subject, CString body, CString attachments, bool zip,
             CString bcc);
    // The same with a plain text that lies in a file from offset on: SMTP sends it a buffer at a
    // time (a run's results can be larger than the memory a send may take); MAPI takes it whole.
    int SendTextFile(CString to, CString subject, const CString& path, long long offset);

    // The item from start up to the next ";" (or the end), trimmed; the position after that ";",
    // or -1 when none followed.
    static int GetNextListItem(int start, const CString& list, CString& item);
    void WriteSendLog(const CString& line);

    bool IsReady() const { return m_bReady != 0; }
    // Why the latest send failed (or, before any, why the mailer is not ready), as words for a
    // person: "the connection to the mail server smtp.example.com:25 was refused (error 8007274d)".
    // Empty when nothing failed or nothing is known.
    const CString& GetFailureReason() const { return m_sFailureReason; }
    // A caller that words a failure in a line of its own (GetFailureReason) turns off the mailer's.
    void SetReportsFailures(bool on) { m_bReportsFailures = on; }

    enum Result : int {
        kSent = 0,
        kCannotLogon = -1,
        kUnknownRecipient = -3,
        kTooManyRecipients = -4,
        kCannotSend = -5,
        kTooManyAttachments = -8,
        kNotReady = -10,
        kNoSenderAddress = -11,
        kMissingAttachment = -12,
        kUnsafeHeaderText = -13,
    };
    static constexpr int kMaxRecipients = 99;
    static constexpr int kMaxAttachments = 19;
    static constexpr const char* kConnectionTypeValue = "EmailConnectionType";

private:
    struct SendState;
    struct TextFile {
        CString path; // empty: the text is the body given
        long long offset = 0;
    };
    int SendAny(CString to, CString cc, CString subject, CString body, const TextFile& file,
                CString attachments, bool zip, CString bcc);
    struct Attachment {
        CString path;
        bool keep = false;
    };
    // Records the failure; message is the run log line, reason what GetFailureReason gives (the
    // message itself when empty).
    void Fail(SendState& state, int code, const CString& message, const CString& reason = CString());
    CString DescribeSmtpFailure(const SmtpFailure& failure, bool connecting) const;
    std::unique_ptr<CKXMSMTPConnection> NewConnection() const;
    void SendByMapi(SendState& state, const CString& to, const CString& cc, const CString& bcc,
                    const CString& subject, const CString& body, const CString& attachments, bool zip);
    void SendBySmtp(SendState& state, const CString& to, const CString& cc, const CString& bcc,
                    const CString& subject, const CString& body, const TextFile& file,
                    const CString& attachments, bool zip);
    // The files of the attachment specification, zipped when asked, each logged as it is added.
    std::vector<CString> CollectAttachments(SendState& state, const CString& attachments, bool zip,
                                            bool skipListForm);
    void LoadMapi(const CString& sendmailProgram);
    void ConnectSmtp(int loginMethod);

    BYTE m_bUseMAPI = 0;
    BYTE m_bReady = 0;
    LPMAPILOGON m_pfnMAPILogon = nullptr;
    LPMAPILOGOFF m_pfnMAPILogoff = nullptr;
    LPMAPISENDMAIL m_pfnMAPISendMail = nullptr;
    LPMAPIFREEBUFFER m_pfnMAPIFreeBuffer = nullptr;
    LPMAPIRESOLVENAME m_pfnMAPIResolveName = nullptr;
    HMAPILIB m_hMAPI = nullptr;
    LHANDLE m_hSession = 0;
    std::unique_ptr<CKXMSMTPConnection> m_pConnection;
    CString m_sHost;
    int m_nPort = 0;
    CString m_sSenderName;
    CString m_sSenderAddress;
    CString m_sUserName;
    CString m_sPassword;
    int m_nProductId = 0;
    BOOL m_bUseSSL = FALSE;
    CString m_sFailureReason;
    bool m_bReportsFailures = true;
    // The end of the SMTP conversation, set when the first connection is made.
    std::chrono::steady_clock::time_point m_Deadline;
};
