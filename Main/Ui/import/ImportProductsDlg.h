#pragma once
// CImportProductsDlg: the product file and the import options, asked for before a product file is
// imported. The caller takes the four members back after OK.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"

#include <functional>

class CImportProductsDlg : public CResizableDialog {
public:
    // importMode -1: the window starts in mode 1.
    CImportProductsDlg(int orderTypeIndex, const CString& file, int importMode, bool saveFlag,
                       CWnd* parent = nullptr);

    int m_nOrderTypeIndex;
    CString m_sFile;
    // 0 new products only, 1 update products found, 2 update or add by the file's ID column.
    int m_nImportMode;
    // Only the fields the file sets are changed.
    bool m_bSaveFlag;

    void OnBrowseFile();
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int SelectedOrderType() const;

    CComboBox m_types;
};

// The import that follows the window: it gets the four values the user confirmed.
class CDBAccess;

using ProductImportAction =
    std::function<void(int orderTypeIndex, const CString& file, int importMode, bool saveFlag)>;
// Asks with the window and, after OK, stores the four values back and runs the import. False
// (nothing imported) unless the window was confirmed.
bool RunProductImportWindow(int& orderTypeIndex, CString& file, int& importMode, bool& saveFlag,
                            const ProductImportAction& import, CWnd* parent = nullptr);
// The prompt, then the product file import on the database (none: the current site's); the nID
// of each product saved is appended to productIds.
bool RunProductImport(int& orderTypeIndex, CString& file, int& importMode, bool& saveFlag,
                      CDBAccess* database, CString& productIds, CWnd* parent = nullptr);
// Puts the prompt and import above behind the product manager's import button.
void InstallProductImportWindow();
