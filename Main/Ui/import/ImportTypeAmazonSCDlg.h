#pragma once
// CImportTypeAmazonSCDlg: an Amazon Seller Central import type either imports a report file the
// user names or fetches the orders report from Amazon; what the fetch needs is kept as a record
// in the type's file field.
#include "Common/Ui/HyperLink.h"
#include "Main/Ui/import/ImportTypeDlg.h"
#include "Platform/Ui/ComboBox.h"

class CImportTypeAmazonSCDlg : public CImportTypeDlg {
public:
    enum { kModeRetrieve = 0, kModeFile = 1 };

    CImportTypeAmazonSCDlg(const CString& orderTypeName, const CString& file, bool promptForFile,
                           const CString& name, CWnd* parent = nullptr);

    int m_nMode = kModeFile;
    CString m_sSellerId;
    CString m_sMarketplaceSite;
    CString m_sAccessKeyId;
    CString m_sSecretKey;
    long m_nDaysBack = 0;
    bool m_bImportAtOnce = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void ShowModeControls();
    void OnModeChange();

private:
    CComboBox m_sites;
    CHyperLink m_signupLink;
};
