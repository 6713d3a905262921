#pragma once
// CSelectCustomerDlg: the customers (invoice and delivery) or the suppliers of TCustomer over a
// creator's open recordset. In selection mode OK leaves that recordset on the picked entry; in
// manager mode the window adds, copies, edits, deletes, reinstates, imports and exports entries.
// Checked rows stay checked across refills.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ImageList.h"
#include "Platform/Ui/ListCtrl.h"

#include <memory>
#include <vector>

class CDBAccess;
class CFNKDAddress;
struct CustomerDetails;

class CSelectCustomerDlg : public CResizableDialog {
public:
    // typeToShow: 0 all customers, 1 invoice, 2 delivery (3 for suppliers); -1 takes it from the
    // settings and offers the choice. kind: "Customer" or "Supplier". The recordset and database
    // stay the creator's.
    CSelectCustomerDlg(int typeToShow, const CString& kind, CFNKDAddress* recordset, CDBAccess* database,
                       bool managerMode, CWnd* parent = nullptr);
    ~CSelectCustomerDlg() override;

    // One list row: the column texts and the entry's TCustomer.ID.
    struct Row {
        CStringArray texts;
        long id = 0;
        long state = 0;
        long type = 0;
        long custSeq = 0;
    };

    static constexpr int kColumnCount = 10;
    static constexpr int kFilterFieldCount = 7;

    CString m_strFindText;
    int m_nCustomerFilterChoice = 0;
    CString m_strCustomerFilterText;
    BOOL m_bCheckAll = FALSE;
    int m_bCustomerDeleted = 0;
    int m_nCustomerTypeToShow = 1;
    int m_bCustomerShowAllFields = 0;
    int m_nCustomerImportType = 0;
    CString m_strCustomerImportFilename;
    bool m_bCustomerImportOverwrite = false;
    bool m_bCustomerImportUpdate = false;
    int m_nCustomerExportType = 0;
    CString m_strCustomerExportFilename;

    // The list's sort, shared by every customer and supplier list of the process.
    static int s_nSortColumn;
    static bool s_bSortDescending;

    // The window's parts, for its opener's checks.
    CListCtrl& List() { return m_list; }
    const Row* RowAt(int item) const;
    // The "{%ld}" text of the checked rows' IDs.
    CString CheckedText() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    int ColumnsShown() const { return m_bCustomerShowAllFields ? kColumnCount : 3; }
    void BuildColumns();
    void FitColumns();
    void SaveColumnWidths();
    void FillList(bool rebuildColumns);
    void ShowRows(const CString& checked, int selected);
    void SortRows();
    void UpdateButtons();
    void UpdateCount();
    void SaveSettings();
    void ReadTypeChoice();
    int SelectedItem() const;
    bool SelectCurrentInRecordset();
    bool PositionOn(long id);
    bool ShowsRow(long type, long state) const;
    CString Kind() const { return m_strKind; }

    void OnFind();
    void OnRowClick(int item);
    void OnColumnClick(int column);
    void OnCheckAll();
    void OnAdd();
    void OnCopy();
    void OnEdit();
    void OnDeleteUndelete();
    void OnImport();
    void OnExport();
    bool WriteEntry(long type, const CustomerDetails& details);
    void Refresh();

    CString m_strKind;
    CFNKDAddress* m_pRecordset;
    CDBAccess* m_pDatabase;
    bool m_bManagerMode;
    bool m_bTypeFromSettings = false;
    bool m_bFilterApplied = false;
    bool m_bFilling = false;
    bool m_bSetCheckWhenSelect = false;
    bool m_bSortCaseInsensitive = false;
    long m_nSelectionColour = 0;
    CComboBox m_filterFields;
    CListCtrl m_list;
    // Columns the user never sized: they fit their contents once rows are shown.
    std::vector<bool> m_fitColumns;
    CImageList m_images;
    std::vector<std::unique_ptr<Row>> m_rows;
};
