#pragma once
// CEmailSetupDlg: the "Email setup" window over the e-mail settings store. Constructing it loads
// the settings of one site, so callers may also read them without showing anything.
#include "Common/Settings/EmailSetup.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/Dialog.h"

class CEmailSetupDlg : public CDialog, public CEmailSetup {
public:
    // callerId 12 keeps the site label and list hidden and the given site current; compactForm
    // shows the per-site check box instead of the sender radios, site list and "&Get settings".
    CEmailSetupDlg(int callerId, const CString& site, bool compactForm, CWnd* parent = nullptr);

    // Reads the fields, checks them (only for SMTP) and writes every value; TRUE when written.
    BOOL ValidateAndSave();

    static constexpr const char* kAuthenticationNames[] = {"Automatic", "None",  "CRAM MD5",
                                                           "LOGIN",     "PLAIN", "NTLM"};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void UpdateControls();
    void OnSiteChanged();
    void OnGetSettings();
    void OnTest();
    void OnViewLog();
    void OnBrowseLogFile();

private:
    // Shows the per-site values of the current site.
    void ShowSiteSender();
    int FindSite(const CString& site) const;

    CComboBox m_siteList;
};
