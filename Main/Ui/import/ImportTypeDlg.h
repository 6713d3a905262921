#pragma once
// CImportTypeDlg: one import type's name, order type, import file and whether to ask for the file
// at import time, beside the help page of the chosen order type. The opener hands the values in
// and reads the name, file, prompt flag and order type back after OK. It is also the base of the
// windows of the types that keep their own settings in the file field.
#include "Common/Ui/ResizableDialog.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Platform/Ui/ListBox.h"

class QTextBrowser;

class CImportTypeDlg : public CResizableDialog {
public:
    CImportTypeDlg(const CString& orderTypeName, const CString& file, bool promptForFile, const CString& name,
                   UINT templateId = IDD_IMPORT_TYPE, CWnd* parent = nullptr);

    CString m_sName;
    // The display name of the order type to select when the window opens.
    CString m_sOrderTypeName;
    // The text of the selected order type row, as OK read it.
    CString m_sOrderTypeText;
    // Set by OK; 0 until then, and when no order type has the selected row's name.
    int m_nOrderType = 0;
    CString m_sFile;
    bool m_bPromptForFile = false;

    // The page the help browser was sent to last.
    const CString& GetHelpPagePath() const { return m_sHelpPagePath; }
    // The help page of an order type in the program's "Help" folder; the folder itself when the
    // order type has no page.
    static CString HelpPagePathFor(int orderType);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSelChangeOrderType();
    void OnBrowseFile();

    // The order type of the selected row; -1 when none is selected.
    int SelectedOrderType() const;
    // Sets the order type from the row text that OK read and closes the window with OK.
    void FinishOK();

    // Set by a derived window that lays the controls out itself.
    bool m_bOwnLayout = false;

private:
    void ShowHelpPageOf(int orderType);

    CListBox m_orderTypes;
    QTextBrowser* m_pBrowser = nullptr;
    CString m_sHelpPagePath;
};
