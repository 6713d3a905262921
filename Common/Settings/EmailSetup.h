#pragma once
// The e-mail settings of one site, without a window: the setup dialog edits an object of this
// class, and the mailer builds one (never shown) to learn how to send and where to log.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CEmailSetup {
public:
    // Loads every value. An empty site means the storefront's current site ("Site1" when it names
    // none). callerId names the caller (17 the scheduler, 36 the main program, 12 keeps the given
    // site); compactForm chooses the dialog's compact form.
    CEmailSetup(int callerId, const CString& site, bool compactForm);
    virtual ~CEmailSetup() = default;

    static constexpr const char* kSubkey = "\\Email Server";
    static constexpr const char* kDefaultSendmailProgram = "/usr/sbin/sendmail";
    static constexpr DWORD kDefaultSmtpTimeoutSeconds = 60;
    enum ConnectionType { kMapi = 0, kSmtp = 1 };

    // The value name of a per-site value: the name followed by the current site when either
    // per-site switch is on, else the name unchanged.
    CString GetSiteValueName(const CString& name) const;

    // The port as stored: its number (0 to 65535). Older saves kept it in 16 signed bits widened
    // with the sign, so a port above 32767 came out as 0xFFFF8000 or more: those read as the port.
    static int PortFromStored(DWORD stored);
    // The numbers a window's port box takes: negative ones too, so that the SMTP check can name
    // that fault itself.
    static constexpr int kMinTypedPort = -32768;
    static constexpr int kMaxPort = 65535;

    CString GetSMTPServer() const { return m_strHost; }
    int GetSMTPPort() const { return m_nPort; }
    CString GetSenderName() const { return m_strSenderName; }
    CString GetReplyAddress() const { return m_strReplyAddress; }
    // Empty unless the server needs a user name and password.
    CString GetUserName() const;
    CString GetPassword() const;
    // The stored list index minus one: -1 automatic, 0 none, 1 CRAM-MD5, 2 LOGIN, 3 PLAIN, 4 NTLM.
    int GetAuthenticationType() const { return m_nAuthenticationType - 1; }
    BOOL GetSSL() const { return m_bSSL; }
    int GetConnectionType() const { return m_nEmailType; }
    BOOL GetLogInfo() const { return m_bLogInfo; }
    DWORD GetSMTPTimeout() const { return m_nSmtpTimeout; }
    CString GetSendmailProgram() const { return m_strSendmailProgram; }
    // The log file to write now: with a file per day, today's date "%04d%02d%02d" goes before the
    // last dot of the path (at its end when there is none).
    CString GetLogFileName() const;

    // (Re)reads every value; the per-site switches come first since they decide the later names.
    void Load();
    // Writes every value whatever the connection type (validating is the dialog's job) and makes
    // the log file's folders. A value the store refuses is reported and the result is FALSE, so a
    // dialog does not close as if its settings were kept.
    BOOL Save();
    // The per-site values of the current site alone (sender name, reply address, TLS flag):
    // written when the dialog leaves a site, read when it arrives at another.
    BOOL SaveSiteSender();
    void LoadSiteSender();

    // Settings, as the dialog's field exchange binds them.
    int m_nEmailType = kMapi;
    CString m_strHost;
    int m_nPort = 25;
    CString m_strSenderName;
    CString m_strReplyAddress;
    BOOL m_bNeedUserName = FALSE;
    CString m_strUserName;
    CString m_strPassword; // plain; scrambled only in the store
    int m_nAuthenticationType = 0;
    BOOL m_bSSL = FALSE;
    int m_nSameSettings = 0;
    BOOL m_bUseDifferentSender = FALSE;
    BOOL m_bLogInfo = TRUE;
    CString m_strLogFile;
    BOOL m_bLogPerDay = TRUE;
    DWORD m_nSmtpTimeout = kDefaultSmtpTimeoutSeconds;
    CString m_strSendmailProgram = kDefaultSendmailProgram;

    // Object state besides the settings.
    CString m_strSite;
    int m_nCallerId;
    bool m_bCompactForm;
    CString m_strSitesFolder;
};
