#pragma once
// CProductManagerDlg: the product manager window over a caller's open product recordset, one list
// row per product and selling platform, in the columns of the product field files. In selection
// mode OK leaves the caller's recordset on the picked product; in manager mode the window browses
// and maintains products (new, copy, edit, delete and reinstate, import, export, the bulk windows).
#include "Common/Ui/ResizableDialog.h"
#include "Main/catalog/ProductFields.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ImageList.h"
#include "Platform/Ui/ListCtrl.h"

#include <functional>
#include <memory>
#include <vector>

class CDBAccess;
class CDBProductDetails;

// The product import as the import windows run it: the prompt with the four values (filled back
// after OK), then the import into the database. True when the user confirmed.
using ProductImportRunner = std::function<bool(int& importType, CString& file, int& importMode,
                                               bool& saveFlag, CDBAccess* database, CWnd* parent)>;
// Installed by the import windows, which stand above this layer; without one the manager's import
// button stays disabled. Returns the previous runner.
ProductImportRunner SetProductImportRunner(ProductImportRunner runner);

class CProductManagerDlg : public CResizableDialog {
public:
    // Both borrowed; the recordset is open. Reads the settings.
    CProductManagerDlg(CDBProductDetails* pProducts, CDBAccess* pDatabase, bool bManagerMode,
                       CWnd* parent = nullptr);
    ~CProductManagerDlg() override;

    CString m_sFindText;
    int m_nFilterChoice = 0;
    CString m_sFilterText;
    bool m_bCheckAll = false;
    bool m_bProductDeleted = false;
    int m_nProductImportType = 0;
    CString m_sProductImportFilename;
    int m_nProductImportOverwrite = 0;
    bool m_bProductImportUpdate = true;
    int m_nProductExportType = 0;
    CString m_sProductExportFilename;
    bool m_bSetCheckWhenSelect = false;

    // One list row: its column texts, the product and its selling platform.
    struct Row {
        std::vector<CString> texts;
        long nID = 0;
        int nSellingPlatform = 0;
        bool bDeleted = false;
    };

    // The field list every open manager shares, in column order.
    static const std::vector<ProductField>& Fields();
    static int SortColumn();
    static bool SortDescending();

    CListCtrl& List() { return m_list; }
    const Row* RowAt(int item) const;
    // The checked rows' products: "{%ld}" of each.
    CString CheckedMarks() const;
    // The checked rows' products joined by commas, as the bulk windows take them.
    CString CheckedProductList() const;

    void FillList();
    void SortByColumn(int column);
    void OnFind();
    void OnApplyFilter();
    void OnShowDeleted();
    void OnCheckAll();
    void OnNew();
    void OnCopy();
    void OnEdit();
    void OnDeleteOrReinstate();
    void OnImport();
    void OnExport();
    void OnStockSettings();
    void OnVAT();
    void OnAddStock();
    void OnRowClick(int item, bool onCheckBox);
    void UpdateButtons();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL DestroyWindow() override;

private:
    int LoadProductFields();
    int SelectedItem() const;
    void InsertRows(std::vector<std::unique_ptr<Row>> rows, const CString& checked, int select);
    void SortRows(std::vector<std::unique_ptr<Row>>& rows) const;
    void SaveSettings();
    // The caller's recordset on the first row of the product; at its end when there is none.
    void PositionOnProduct(long productId);
    // After a change: a pause for the database to settle, the recordset read again, the list refilled.
    void Refresh();
    void ApplyListFont();

    CDBProductDetails* m_pProducts;
    CDBAccess* m_pDatabase;
    bool m_bManagerMode;

    CComboBox m_filterFields;
    CListCtrl m_list;
    CImageList m_images;
    std::vector<std::unique_ptr<Row>> m_rows; // the list's rows, by item
    bool m_bFilterApplied = false;
    int m_nLastClicked = -1;
    bool m_bFilling = false;
    bool m_bHoldsFields = false;
    bool m_bInClick = false;
    int m_nCheckToggled = -1;
};
