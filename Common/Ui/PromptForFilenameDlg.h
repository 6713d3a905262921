#pragma once
// CPromptForFilenameDlg: asks for the file of an import, with a browse button whose file types
// follow the import's order type.
#include "Common/Ui/ResizableDialog.h"

class CPromptForFilenameDlg : public CResizableDialog {
public:
    CPromptForFilenameDlg(const CString& fileName, int orderType, CWnd* parent = nullptr);

    // The default extension text and the filter that the file dialog offers for an order type.
    static void GetFileTypes(int orderType, CString& defaultExtension, CString& filter);

    CString m_strFileName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnBrowse();

    int m_nOrderType;
};
