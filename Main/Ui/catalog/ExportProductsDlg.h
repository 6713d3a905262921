#pragma once
// CExportProductsDlg: the export type and file asked for before products are exported. The caller
// takes the two members back after OK.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"

class CExportProductsDlg : public CResizableDialog {
public:
    CExportProductsDlg(int exportType, const CString& file, CWnd* parent = nullptr);

    // 0 the standard product file, 1 the marketplace revise file, 2 SKU, price and quantity.
    int m_nExportType;
    CString m_sFile;

    void OnBrowseFile();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CComboBox m_types;
};
