#pragma once
// The quick setup wizard's e-mail page: the default mail program or an SMTP server, the sender and
// the reply address, and a test message.
#include "Platform/Ui/PropertyPageEx.h"

class CInterior1;

class CInterior3 : public CPropertyPageEx {
public:
    // `site`: whose sender name and reply address the page edits when they differ per site.
    explicit CInterior3(const CString& site);

    BOOL OnSetActive() override;
    // A refused check keeps the user on the page; the wizard's Finish stores the values (Save).
    BOOL OnKillActive() override;

    // Reads the mailer's settings of the site; an empty sender name or reply address is taken
    // from the company details.
    void LoadSettings();
    // Takes the typed values; with an SMTP server, refuses (with a message) a missing sender, reply
    // address, host or login and a negative port. False when refused.
    bool Check();
    // Writes every value into the page's own key and hands the choice to the mailer. False after a
    // reported failure.
    bool Save();
    bool CheckAndSave() { return Check() && Save(); }
    // The value name of the sender name or reply address in the page's own key: followed by the
    // site's name when that key says the sender differs per site.
    CString SenderValueName(const char* name) const;

    CString GetUserName() const { return m_bNeedUName ? m_strUserName : CString(); }
    CString GetPassword() const { return m_bNeedUName ? m_strPassword : CString(); }

    static constexpr const char* kSubkey = "\\Email Server";

    int m_nMailType = 0;
    CString m_strHost;
    int m_nPort = 25;
    CString m_strSenderName;
    CString m_strReplyAddress;
    int m_bNeedUName = FALSE;
    CString m_strUserName;
    CString m_strPassword;
    bool m_bUseDifferentSender = false;
    int m_bSSL = FALSE;
    // The wizard's company page, whose typed details give an empty sender name or reply address;
    // without one, the stored details.
    CInterior1* m_pCompanyPage = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void EnableControls();
    void OnTest();

    CString m_strSite;
};
