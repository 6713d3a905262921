#pragma once
// The quick setup wizard's order-tracking page: where the site's tracking pages are uploaded and
// the web address they are found at.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/PropertyPageEx.h"

class CInterior1;

class CInterior4 : public CPropertyPageEx {
public:
    explicit CInterior4(const CString& site);

    BOOL OnSetActive() override;
    // Takes the typed values; the wizard's Finish stores them (SaveSettings).
    BOOL OnKillActive() override;

    void LoadSettings();
    // Writes the values; the stored password again unless the user typed a new one.
    void SaveSettings();
    // The tracking address made from the company's web site: "http://" in front of one that does
    // not start with "http", then "/track" behind when anything follows "http://". `derived` tells
    // whether "/track" was added.
    static CString DeriveWebsite(const CString& companyWebsite, bool& derived);

    CString m_strFtpDirectory = ".";
    CString m_strFtpServer;
    int m_bPassiveFTP = TRUE;
    CString m_strPasswordShown;
    CString m_strUsername;
    CString m_strWebsite;
    CString m_strTemplate2;
    bool m_bPasswordEdited = false;
    CString m_strPassword;
    bool m_bWebsiteDerived = false;
    // The wizard's company page, whose typed web site gives the default address; without one,
    // the stored details.
    CInterior1* m_pCompanyPage = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void ShowTrackingHtml();

    CColourLabel m_label1;
    CColourLabel m_label2;
    CString m_strSite;
};
