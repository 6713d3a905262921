#pragma once
// CExportCustomersDlg: asks for the file a customer or supplier export writes. The opener reads
// the type and the file after OK; every type writes the same customer file.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"

class CExportCustomersDlg : public CResizableDialog {
public:
    // kind: "Customer" or "Supplier"; it chooses the texts and fills the messages.
    CExportCustomersDlg(const CString& kind, int exportType, const CString& file, CWnd* parent = nullptr);

    CString m_strKind;
    int m_nType;
    CString m_strFile;

    // The names the type box lists, in type order.
    static const char* const kTypeNames[];
    static const int kTypeCount;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();

    CComboBox m_typeList;
};
