#pragma once
// CImportTypeEbayDlg: an eBay import type either imports a sales-record file the user names or
// fetches the seller's orders from the eBay Trading API; what the fetch needs is kept as the
// settings record in the type's file field. Setup links the seller's account without ever
// waiting on the network: the calls run on workers, the window's timers collect their answers.
#include "Common/Ui/HyperLink.h"
#include "Main/Ui/import/ImportTypeDlg.h"
#include "Main/import/EbayAccountLink.h"
#include "Platform/Ui/ComboBox.h"

#include <memory>

class CWaitDlg;

class CImportTypeEbayDlg : public CImportTypeDlg {
public:
    enum { kModeFetch = 0, kModeFile = 1 };

    CImportTypeEbayDlg(const CString& orderTypeName, const CString& file, bool promptForFile,
                       const CString& name, CWnd* parent = nullptr);
    ~CImportTypeEbayDlg() override;

    int m_nMode = kModeFile;
    int m_nSitePosition = 0;
    long m_nSiteId = 3;
    CString m_sExpiry;
    CString m_sToken;
    long m_nDays = 5;
    bool m_bLogTraffic = false;
    bool m_bSandbox = false;

    // Opens eBay's sign-in page: the desktop's opener unless replaced before Setup.
    CEbayAccountLink::Opener m_opener = &CHyperLink::OpenURL;
    // How often the link asks for the token and looks for answers; set before the window opens.
    UINT m_nTokenIntervalMs = 5000;
    UINT m_nAnswerIntervalMs = 1000;
    // The sign-in page the last link opened.
    const CString& LastSignInAddress() const { return m_sLastSignInAddress; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnTimer(UINT_PTR id) override;
    void OnSetup();
    void OnModeChange();
    void ShowModeControls();

private:
    CComboBox m_sites;
    CHyperLink m_signupLink;
    std::unique_ptr<CEbayAccountLink> m_link;
    CWaitDlg* m_pWait = nullptr;
    CString m_sLastSignInAddress;
};
