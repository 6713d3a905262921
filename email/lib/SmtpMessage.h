#pragma once
// One e-mail: its header fields, recipients and body parts.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"
#include "email/lib/SmtpAddress.h"
#include "email/lib/SmtpBodyPart.h"

#include <functional>
#include <memory>
#include <vector>

class CSmtpMessage {
public:
    enum RecipientType { TO = 0, CC = 1, BCC = 2 };
    enum Priority { NO_PRIORITY = 0, LOW_PRIORITY = 1, NORMAL_PRIORITY = 2, HIGH_PRIORITY = 3 };
    // Delivery status notification bits; m_nDsnNotify -1 asks for none.
    enum DsnNotify { DSN_NONE = -1, DSN_SUCCESS = 1, DSN_FAILURE = 2, DSN_DELAY = 4 };

    CSmtpMessage();
    virtual ~CSmtpMessage();
    CSmtpMessage(const CSmtpMessage&) = delete;
    CSmtpMessage& operator=(const CSmtpMessage&) = delete;

    // The list of the type keeps a copy; returns its index, or -1 for an unknown type.
    int AddRecipient(const CSmtpAddress& address, int type = TO);
    // Items split at "," and ";" outside double quotes; items without an address are skipped.
    static int ParseRecipientList(const CString& text, CArray<CSmtpAddress>& addresses);
    bool AddMultipleRecipients(const CString& text, int type = TO);
    int GetRecipientCount(int type) const;
    CSmtpAddress* GetRecipient(int index, int type);

    void AddTextBody(const CString& text);
    void AddHTMLBody(const CString& html, const CString& contentBase);
    int AddBodyPart(const CSmtpBodyPart& part);
    void SetMime(bool on);
    bool GetMime() const { return m_bMime; }
    CString GetText() const { return m_RootPart.GetText(); }
    // The body of a message without MIME parts as it goes out: its text, quoted-printable when a
    // line is longer than the 998 bytes SMTP allows (servers refuse such mail), which GetHeader
    // then declares.
    CString GetPlainBody() const;
    // The text of a message without MIME parts taken from a file, from offset on, instead of the
    // root part's: a run's results can be larger than the memory a send may take.
    bool SetTextBodyFile(const CString& path, long long offset);
    bool HasTextBodyFile() const { return !m_sBodyFile.IsEmpty(); }
    // That file's text as GetPlainBody would give it, a line at a time (each with its CR LF, the
    // last without when the text ends without one). False when the file cannot be read or send
    // gives up.
    bool ForEachPlainBodyLine(const std::function<bool(const CString& line)>& send) const;

    // The header lines, each ending in CR LF (the blank line after them is the sender's). Empty
    // when HasSafeHeaderText is false: such a message must not be sent.
    virtual CString GetHeader();
    // Every address (Bcc too), the subject, the X-Mailer and the extra header lines are free of
    // line breaks and control bytes (IsSafeHeaderText).
    bool HasSafeHeaderText() const;
    // A new Message-ID: a random part and the sender address's domain, or this computer's name
    // when the address has none that fits.
    static CString MakeMessageId(const CString& senderAddress);

    CSmtpAddress m_From;
    CString m_sSubject;
    CString m_sXMailer = "CKXMSMTPConnection v2.66";
    CSmtpAddress m_ReplyTo;
    CSmtpBodyPart m_RootPart;
    int m_nPriority = NO_PRIORITY;
    bool m_bDsnReturnFull = false;
    int m_nDsnNotify = DSN_NONE;
    CString m_sEnvelopeId;
    // "<random@domain>"; made by the first GetHeader when empty, so a message sent twice keeps it.
    CString m_sMessageId;
    CStringArray m_CustomHeaders;

private:
    std::vector<std::unique_ptr<CSmtpAddress>>* List(int type);
    const std::vector<std::unique_ptr<CSmtpAddress>>* List(int type) const;

    std::vector<std::unique_ptr<CSmtpAddress>> m_To;
    std::vector<std::unique_ptr<CSmtpAddress>> m_Cc;
    std::vector<std::unique_ptr<CSmtpAddress>> m_Bcc;
    bool m_bMime = false;
    CString m_sBodyFile;
    long long m_nBodyFileOffset = 0;
    bool m_bBodyFileOverlong = false;
};
