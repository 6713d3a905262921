#pragma once
// CImportCustomersDlg: asks for the file and options before a customer or supplier file is
// imported. The opener reads the file and the two flags from the object after OK.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"

class CImportCustomersDlg : public CResizableDialog {
public:
    // kindName: "Customer" or "Supplier"; it chooses the texts and fills the messages.
    CImportCustomersDlg(const CString& kindName, int orderType, const CString& file, bool overwriteExisting,
                        bool updateExisting, CWnd* parent = nullptr);

    CString m_sKindName;
    int m_nType;
    CString m_sFile;
    bool m_bOverwriteExisting;
    bool m_bUpdateExisting;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();
    void OnBrowse();

    CComboBox m_typeList;
};
