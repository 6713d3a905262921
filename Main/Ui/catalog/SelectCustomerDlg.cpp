/*
 * Lists customer or supplier addresses and lets the user sort, filter, find, check, copy, remove,
 * import and export them. FillList walks the caller's recordset and keeps the rows that pass
 * ShowsRow in m_rows; ShowRows sorts these and fills the list, where each item's data points back
 * at its row. Handlers that change the table end in Refresh, which queries and fills again. In
 * manager mode entries can also be edited and OK just closes; otherwise OK leaves the recordset on
 * the selected row, which is how the caller gets the answer. Settings are read in the constructor
 * and written on OK.
 */
#include "Main/Ui/catalog/SelectCustomerDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgressWindow.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/catalog/CustomerDetailsDlg.h"
#include "Main/Ui/catalog/CustomerListServices.h"
#include "Main/Ui/catalog/ExportCustomersDlg.h"
#include "Main/catalog/CatalogSearch.h"
#include "Main/catalog/CustomerFile.h"
#include "Main/catalog/CustomerRules.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/OrderListFind.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WaitCursor.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

const ErrorTitle kSelectCustomerTitle("Select Customer Manager Error");
constexpr char kProgressCaption[] = "Fennick Order Processing";
// The wait between a removal or import and the query that reads the table again.
constexpr DWORD kRefreshPauseMs = 750;

struct Column {
    const char* caption;
    int defaultWidth;
};
// The order is shared with the cells FillList adds to a row and with the saved sort column.
// BuildColumns takes the entries from the front, so columns that can be hidden must stay at the
// end.
constexpr Column kColumns[CSelectCustomerDlg::kColumnCount] = {
    {"ID", 114},       {"Company Name", 96}, {"Name", 90},  {"Address Line 1", 108},
    {"Post Code", 73}, {"Tel.", 91},         {"Email", 78}, {"Type", 50},
    {"Code", 50},      {"Fax", 50}};

// The filter field box's captions and the columns they compare.
struct FilterField {
    const char* caption;
    const char* column;
};
// The position in this table is what gets saved as the filter choice, so inserting an entry in the
// middle would change what a stored choice means.
constexpr FilterField kFilterFields[CSelectCustomerDlg::kFilterFieldCount] = {
    {"ID", "sBuyerID"},         {"Company Name", "sCompany"},
    {"Name", "sName"},          {"Address Line 1", "sAddress1"},
    {"Post Code", "sPostCode"}, {"Tel.", "sTel"},
    {"Email", "sEmail"}};

// Widths are stored by position, not by caption: position 3 gives "Custom3DetailsCol3".
CString WidthValueName(int position) {
    CString name;
    name.Format("%s%d", "Custom3DetailsCol", position);
    return name;
}

// The three readers below share one settings section. SaveSettings writes the same value names, so
// a name has to change in both places.
long ReadLong(const char* name, long def) {
    return CRegistryKey().ReadLong(RegKeyOrderProcessing, "", name, def);
}
bool ReadFlag(const char* name) {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, "", name, false);
}
CString ReadText(const char* name) {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, "", name, "");
}

// Any type other than 0 and 1 reads as a supplier.
CString TypeText(long type) {
    return type == 0 ? "Invoice" : type == 1 ? "Delivery" : "Supplier";
}

// The braces keep ids apart in a joined text: looking for "{12}" in "{112}{123}" finds nothing,
// while a bare 12 would match both.
CString IdText(long id) {
    CString text;
    text.Format("{%ld}", id);
    return text;
}

// The size has to agree with the image list made in OnInitDialog.
QPixmap Square(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

// The sort is shared by all instances, but each constructor loads it again from the settings. A
// sort changed in a dialog that is then cancelled does not carry over to the next one.
int CSelectCustomerDlg::s_nSortColumn = 0;
bool CSelectCustomerDlg::s_bSortDescending = false;

// The recordset and database stay the caller's and must outlive the dialog, which moves the
// recordset and may replace its filter. A typeToShow of -1 asks for the stored type choice; other
// values are used as given.
CSelectCustomerDlg::CSelectCustomerDlg(int typeToShow, const CString& kind, CFNKDAddress* recordset,
                                       CDBAccess* database, bool managerMode, CWnd* parent)
    : CResizableDialog(CatalogDialogTemplate(IDD_SELECT_CUSTOMER), parent, true),
      m_nCustomerTypeToShow(typeToShow), m_strKind(kind), m_pRecordset(recordset), m_pDatabase(database),
      m_bManagerMode(managerMode) {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-1);
        s_nSortColumn = ReadLong("CustomSortField", 0);
        s_bSortDescending = ReadFlag("CustomSortOrder");
        m_bCustomerDeleted = ReadFlag("CustomerDeleted");
        m_nCustomerFilterChoice = ReadLong("CustomerFilterChoice", 0);
        // Only the manager gets its old filter back. In a picker it would replace the filter the
        // caller has set up, and hide rows the caller meant to offer.
        if (m_bManagerMode)
            m_strCustomerFilterText = ReadText("CustomerFilterText");
        m_nCustomerImportType = ReadLong("CustomerImportType", 0);
        m_strCustomerImportFilename = ReadText("CustomerImportFilename");
        m_bCustomerImportOverwrite = ReadFlag("CustomerImportOverwrite");
        m_bCustomerImportUpdate = ReadFlag("CustomerImportUpdate");
        m_bCustomerShowAllFields = ReadFlag("CustomerShowAllFields");
        m_nCustomerExportType = ReadLong("CustomerExportType", 0);
        m_strCustomerExportFilename = ReadText("CustomerExportFilename");
        if (typeToShow == -1) {
            m_nCustomerTypeToShow = ReadLong("CustomerTypeToShow", 1);
            // Makes OnInitDialog offer the type buttons to customers and SaveSettings store the
            // choice again.
            m_bTypeFromSettings = true;
        }
        m_bSetCheckWhenSelect = ReadFlag("SetCheckWhenSelect");
        // The orders window keeps these two for the process; the settings are where it reads them.
        m_bSortCaseInsensitive = ReadFlag("DisplaySortingCaseInsensitive");
        m_nSelectionColour = ReadLong("ItemSelectionColour", 0);
    });
    On(BN_CLICKED, IDC_SELCUST_FIND_BUTTON, [this] { OnFind(); });
    On(BN_CLICKED, IDC_SELCUST_APPLY_FILTER, [this] {
        UpdateData(TRUE);
        FillList(false);
    });
    // The deleted tick is applied row by row in ShowsRow, so filling again is enough to bring it
    // into effect.
    On(BN_CLICKED, IDC_SELCUST_DELETED, [this] {
        UpdateData(TRUE);
        FillList(false);
    });
    for (int id : {IDC_SELCUST_TYPE_ALL, IDC_SELCUST_TYPE_INVOICE, IDC_SELCUST_TYPE_DELIVERY})
        On(BN_CLICKED, id, [this] {
            UpdateData(TRUE);
            // UpdateData does not carry the type buttons, so they are read separately, before the
            // fill that depends on them.
            ReadTypeChoice();
            FillList(false);
        });
    On(BN_CLICKED, IDC_SELCUST_SHOW_ALL, [this] {
        // The widths of the columns shown so far are saved under their positions first.
        SaveColumnWidths();
        UpdateData(TRUE);
        // The number of columns changes with this tick, so the headers are built anew.
        FillList(true);
    });
    On(BN_CLICKED, IDC_SELCUST_CHECK_ALL, [this] { OnCheckAll(); });
    On(BN_CLICKED, IDC_SELCUST_ADD, [this] { OnAdd(); });
    On(BN_CLICKED, IDC_SELCUST_COPY, [this] { OnCopy(); });
    On(BN_CLICKED, IDC_SELCUST_EDIT, [this] { OnEdit(); });
    On(BN_CLICKED, IDC_SELCUST_DELETE, [this] { OnDeleteUndelete(); });
    On(BN_CLICKED, IDC_SELCUST_IMPORT, [this] { OnImport(); });
    On(BN_CLICKED, IDC_SELCUST_EXPORT, [this] { OnExport(); });
    On(NM_CLICK, IDC_SELCUST_LIST, [this](const CNotify& notify) { OnRowClick(notify.item); });
    On(NM_DBLCLK, IDC_SELCUST_LIST, [this](const CNotify& notify) {
        // A double click below the last row carries a negative item and does nothing.
        if (notify.item < 0)
            return;
        if (m_bManagerMode)
            OnEdit();
        else
            OnOK();
    });
    On(LVN_COLUMNCLICK, IDC_SELCUST_LIST, [this](const CNotify& notify) { OnColumnClick(notify.subItem); });
    // Also fires for changes made by code. While m_bFilling is set it is ignored, as both updates
    // walk the whole list: filling 1000 rows would otherwise cost around a million steps.
    On(LVN_ITEMCHANGED, IDC_SELCUST_LIST, [this](const CNotify&) {
        if (m_bFilling)
            return;
        UpdateButtons();
        UpdateCount();
    });
}

CSelectCustomerDlg::~CSelectCustomerDlg() = default;

void CSelectCustomerDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_SELCUST_LIST, m_list);
    DDX_Control(pDX, IDC_SELCUST_FILTER_FIELD, m_filterFields);
    DDX_Text(pDX, IDC_SELCUST_FIND, m_strFindText);
    DDX_Text(pDX, IDC_SELCUST_FILTER_TEXT, m_strCustomerFilterText);
    DDX_Check(pDX, IDC_SELCUST_DELETED, m_bCustomerDeleted);
    DDX_Check(pDX, IDC_SELCUST_SHOW_ALL, m_bCustomerShowAllFields);
    DDX_Check(pDX, IDC_SELCUST_CHECK_ALL, m_bCheckAll);
    // Read by hand, and only with an entry selected, so an empty selection does not overwrite the
    // stored choice with -1.
    if (pDX->m_bSaveAndValidate && m_filterFields.GetCurSel() >= 0)
        m_nCustomerFilterChoice = m_filterFields.GetCurSel();
}

BOOL CSelectCustomerDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-2);
        InitLayout({{IDC_SELCUST_LIST, 0x180},
                    {IDC_SELCUST_COUNT, 0x80},
                    {IDC_SELCUST_ADD, 2},
                    {IDC_SELCUST_COPY, 2},
                    {IDC_SELCUST_EDIT, 2},
                    {IDC_SELCUST_DELETE, 2},
                    {IDC_SELCUST_IMPORT, 2},
                    {IDC_SELCUST_EXPORT, 2},
                    {IDOK, 10},
                    {IDCANCEL, 10}});
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES |
                                LVS_EX_FULLROWSELECT);
        // ShowRows picks images by this order: 1 is green for an entry in use, 2 is red for a
        // deleted one.
        m_images.Create(16, 16);
        m_images.Add(Square(Qt::transparent));
        m_images.Add(Square(QColor(0, 160, 0)));
        m_images.Add(Square(QColor(200, 0, 0)));
        m_list.SetImageList(&m_images, LVSIL_SMALL);
        // Zero means that no colour was chosen and the standard highlight stays.
        if (m_nSelectionColour != 0) {
            // A Windows colour value: red in the low byte.
            QWidget* rows = m_list.GetWidget();
            QPalette palette = rows->palette();
            // For example 0xFF8000 splits into red 0, green 128 and blue 255.
            const QColor colour(m_nSelectionColour & 0xFF, (m_nSelectionColour >> 8) & 0xFF,
                                (m_nSelectionColour >> 16) & 0xFF);
            // Both groups are set so that the selected row keeps its colour while another window
            // is active.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::Highlight, colour);
                palette.setColor(group, QPalette::HighlightedText, Qt::white);
            }
            rows->setPalette(palette);
        }
        for (const FilterField& field : kFilterFields)
            m_filterFields.AddString(field.caption);
        // A stored choice outside the list selects nothing; the filter then compares the ID.
        m_filterFields.SetCurSel(m_nCustomerFilterChoice);
        // The manager picks nothing, so there is no choice to cancel and one closing button is
        // enough.
        if (m_bManagerMode) {
            SetDlgItemText(IDOK, "Cl&ose");
            GetDlgItem(IDCANCEL)->ShowWindow(SW_HIDE);
        }
        if (m_strKind == "Supplier") {
            SetWindowText("Suppliers");
            SetDlgItemText(IDC_SELCUST_FIND_LABEL, "Find a Supplier");
            SetDlgItemText(IDC_SELCUST_FILTER_LABEL, "Supplier filter");
            SetDlgItemText(IDC_SELCUST_DELETED, "Show d&eleted suppliers");
        }
        // The type buttons appear only when the choice came from the settings; a caller that names
        // a type has fixed it.
        const bool typeChoice = m_strKind == "Customer" && m_bTypeFromSettings;
        const int typeIds[] = {IDC_SELCUST_TYPE_ALL, IDC_SELCUST_TYPE_INVOICE, IDC_SELCUST_TYPE_DELIVERY};
        for (int id : typeIds)
            GetDlgItem(id)->ShowWindow(typeChoice ? SW_SHOW : SW_HIDE);
        // The array order gives the meaning of the stored value: 0 all, 1 invoice, 2 delivery. A
        // stored value outside this range checks no button.
        if (typeChoice && m_nCustomerTypeToShow >= 0 && m_nCustomerTypeToShow <= 2)
            CheckRadioButton(IDC_SELCUST_TYPE_ALL, IDC_SELCUST_TYPE_DELIVERY, typeIds[m_nCustomerTypeToShow]);
        // Columns come first, since FillList writes cells by column number and then fits the
        // widths.
        BuildColumns();
        FillList(false);
        UpdateButtons();
    });
    ShowAssistantMessage(COrderListDelete::kPurgeHint);
    return TRUE;
}

// The choice is the distance from the first button, so the three ids must be consecutive and in
// this order: the delivery button gives 2. With none checked the present choice stays.
void CSelectCustomerDlg::ReadTypeChoice() {
    const int checked = GetCheckedRadioButton(IDC_SELCUST_TYPE_ALL, IDC_SELCUST_TYPE_DELIVERY);
    if (checked != 0)
        m_nCustomerTypeToShow = checked - IDC_SELCUST_TYPE_ALL;
}

// A negative stored width means that none was saved. Such a column starts at its default and is
// marked for FitColumns to fit to its contents.
void CSelectCustomerDlg::BuildColumns() {
    CRegistryKey key;
    m_fitColumns.assign(static_cast<size_t>(ColumnsShown()), false);
    for (int k = 0; k < ColumnsShown(); ++k) {
        const long stored = key.ReadLong(RegKeyOrderProcessing, "", WidthValueName(k), -1);
        m_fitColumns[static_cast<size_t>(k)] = stored < 0;
        m_list.InsertColumn(k, kColumns[k].caption, LVCFMT_LEFT,
                            stored < 0 ? kColumns[k].defaultWidth : static_cast<int>(stored));
    }
}

// Fits each marked column once. An empty list returns before any mark is cleared, so the first
// fill that has rows does the fitting.
void CSelectCustomerDlg::FitColumns() {
    if (m_list.GetItemCount() == 0)
        return;
    for (int k = 0; k < m_list.GetColumnCount() && k < static_cast<int>(m_fitColumns.size()); ++k) {
        if (!m_fitColumns[static_cast<size_t>(k)])
            continue;
        // Never narrower than the default: a short column would shrink to its few letters.
        const int byDefault = m_list.GetColumnWidth(k);
        m_list.SetColumnWidth(k, LVSCW_AUTOSIZE_USEHEADER);
        // With a default of 96, a fitted width of 60 goes back to 96 while one of 140 stays.
        if (m_list.GetColumnWidth(k) < byDefault)
            m_list.SetColumnWidth(k, byDefault);
        // Cleared so that later fills do not undo a width the user has dragged.
        m_fitColumns[static_cast<size_t>(k)] = false;
    }
}

// Goes by the columns now in the list, so the stored widths of hidden columns remain untouched.
void CSelectCustomerDlg::SaveColumnWidths() {
    CRegistryKey key;
    for (int k = 0; k < m_list.GetColumnCount(); ++k)
        key.WriteLong(RegKeyOrderProcessing, "", WidthValueName(k), m_list.GetColumnWidth(k));
}

// Row types are 0 invoice, 1 delivery and 2 supplier, while the choice is 0 all, 1 invoice and 2
// delivery. A delivery row therefore shows under choices 0 and 2 but not 1, and a customer list
// leaves suppliers out even under 0.
bool CSelectCustomerDlg::ShowsRow(long type, long state) const {
    if (state != 0 && !m_bCustomerDeleted)
        return false;
    if (m_strKind == "Supplier")
        return type == 2;
    return (type == 0 && (m_nCustomerTypeToShow == 0 || m_nCustomerTypeToShow == 1)) ||
           (type == 1 && (m_nCustomerTypeToShow == 0 || m_nCustomerTypeToShow == 2));
}

// Gives null for an item outside the list. The row belongs to m_rows and is gone after the next
// FillList, so don't keep the pointer across a refresh; sorting moves only the owners and leaves
// it valid.
const CSelectCustomerDlg::Row* CSelectCustomerDlg::RowAt(int item) const {
    if (item < 0 || item >= m_list.GetItemCount())
        return nullptr;
    return reinterpret_cast<const Row*>(m_list.GetItemData(item));
}

// Joins the ids of the checked rows, such as "{7}{12}", and is empty when none is checked. Ids
// rather than positions let the checks survive sorting and refilling.
CString CSelectCustomerDlg::CheckedText() const {
    CString checked;
    for (int item = 0; item < m_list.GetItemCount(); ++item)
        if (m_list.GetCheck(item))
            if (const Row* row = RowAt(item))
                checked += IdText(row->id);
    return checked;
}

// Gives -1 when nothing is selected, which RowAt turns into null.
int CSelectCustomerDlg::SelectedItem() const {
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

// Rebuilds the list from the recordset while keeping the user's place: checks are remembered by id
// and the selection by position, because both the items and the rows are thrown away on the way.
void CSelectCustomerDlg::FillList(bool rebuildColumns) {
    std::unique_ptr<CProgressWindow> wait;
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-3);
        CString text;
        text.Format("Please wait while the %ss are displayed", static_cast<const char*>(m_strKind));
        // Not for the first fill, before the window is on screen (see the product manager's).
        if (IsWindowVisible())
            wait.reset(OpenProgressWindow(this, IDD_PROGRESS, text, false, kProgressCaption));
        m_bFilling = true;
        // Must be read before the list and m_rows are emptied, since it draws on both.
        const CString checked = CheckedText();
        // With nothing selected the first row will be.
        const int selected = std::max(SelectedItem(), 0);
        if (rebuildColumns) {
            // BuildColumns reads the widths back from the settings, so the present ones have to be
            // stored before the columns go.
            SaveColumnWidths();
            while (m_list.GetColumnCount() > 0)
                m_list.DeleteColumn(0);
        }
        // The items are removed before the rows, because their data points into m_rows.
        m_list.DeleteAllItems();
        m_rows.clear();
        if (rebuildColumns)
            BuildColumns();
        // Until a filter is used, the caller's own query is shown as it stands. After that a
        // cleared text must be run as well, or the list would stay limited to the previous search.
        if (!m_strCustomerFilterText.IsEmpty() || m_bFilterApplied) {
            const int choice = m_nCustomerFilterChoice >= 0 && m_nCustomerFilterChoice < kFilterFieldCount
                                   ? m_nCustomerFilterChoice
                                   : 0;
            // The typed text is bound and matched as typed.
            m_pRecordset->m_strFilter = LikeContainsCondition(kFilterFields[choice].column) +
                                        (m_strKind == "Supplier" ? " AND nType = 2" : " AND nType < 2");
            m_pRecordset->SetParameters({LikeContainsPattern(m_strCustomerFilterText).str()});
            m_pRecordset->Requery();
            m_bFilterApplied = true;
        }
        // An empty recordset stands at both ends at once and has no first row to move to.
        if (!m_pRecordset->IsEOF() || !m_pRecordset->IsBOF())
            m_pRecordset->MoveFirst();
        for (; !m_pRecordset->IsEOF(); m_pRecordset->MoveNext()) {
            const CFNKDAddress& r = *m_pRecordset;
            if (!ShowsRow(r.m_nType, r.m_nState))
                continue;
            auto row = std::make_unique<Row>();
            // All ten cells are kept even when fewer columns are shown.
            for (const CString& cell : {r.m_sBuyerID, r.m_sCompany, r.m_sName, r.m_sAddress1, r.m_sPostCode,
                                        r.m_sTel, r.m_sEmail, TypeText(r.m_nType), r.m_sCode, r.m_sFax})
                row->texts.Add(cell);
            row->id = r.m_ID;
            row->state = r.m_nState;
            row->type = r.m_nType;
            row->custSeq = r.m_nCustSeq;
            m_rows.push_back(std::move(row));
        }
        ShowRows(checked, selected);
        FitColumns();
    });
    // ShowRows clears this too. Repeating it outside the block covers a fill that ended early;
    // with the flag still set UpdateButtons would return at once.
    m_bFilling = false;
    UpdateButtons();
    UpdateCount();
    if (wait)
        wait->DestroyWindow();
}

void CSelectCustomerDlg::SortRows() {
    const int columns = ColumnsShown();
    // The stored column may be hidden now: with seven columns shown, column 9 becomes 6.
    if (s_nSortColumn >= columns)
        s_nSortColumn = columns - 1;
    const int column = std::max(s_nSortColumn, 0);
    const bool caseInsensitive = m_bSortCaseInsensitive;
    // A stable sort keeps the former order among equal cells: sorting by name and then by post
    // code leaves the names in order within each post code.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) {
        const CString& left = a->texts[column];
        const CString& right = b->texts[column];
        // Cells are compared as text, so an ID of 10 comes before 9.
        int order = caseInsensitive ? left.CompareNoCase(right) : std::strcmp(left, right);
        if (s_bSortDescending)
            order = -order;
        return order < 0;
    });
}

// Works from m_rows alone, so a new sort order needs no query. The caller passes in the checks and
// the selection because emptying the list loses them.
void CSelectCustomerDlg::ShowRows(const CString& checked, int selected) {
    m_bFilling = true;
    m_list.DeleteAllItems();
    SortRows();
    const int columns = ColumnsShown();
    for (const auto& row : m_rows) {
        const int item = m_list.InsertItem(m_list.GetItemCount(), row->texts[0], row->state != 0 ? 2 : 1);
        for (int k = 1; k < columns; ++k)
            m_list.SetItemText(item, k, row->texts[k]);
        m_list.SetItemData(item, reinterpret_cast<DWORD_PTR>(row.get()));
        if (checked.Find(IdText(row->id)) >= 0)
            m_list.SetCheck(item, TRUE);
    }
    if (m_list.GetItemCount() > 0) {
        // The selection returns to a position, not to a record: if position 8 was selected and
        // five rows are left, the last one, position 4, is selected.
        const int item = std::min(selected, m_list.GetItemCount() - 1);
        m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(item);
    }
    m_bFilling = false;
}

// Sets the buttons from the list as it is now, so it has to run after each change to checks,
// selection or rows. During a fill it does nothing.
void CSelectCustomerDlg::UpdateButtons() {
    if (m_bFilling || !GetSafeHwnd())
        return;
    const int selected = SelectedItem();
    const bool anyChecked = !CheckedText().IsEmpty();
    GetDlgItem(IDC_SELCUST_COPY)->EnableWindow(selected >= 0);
    GetDlgItem(IDC_SELCUST_EDIT)->ShowWindow(m_bManagerMode ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SELCUST_EDIT)->EnableWindow(m_bManagerMode && selected >= 0);
    // A picker needs a selected row before it can be confirmed; the manager can close without one.
    GetDlgItem(IDOK)->EnableWindow(m_bManagerMode || selected >= 0);
    // Delete and export act on the checked rows, whereas copy and edit act on the selected one.
    GetDlgItem(IDC_SELCUST_DELETE)->EnableWindow(anyChecked);
    GetDlgItem(IDC_SELCUST_EXPORT)->EnableWindow(anyChecked);
    GetDlgItem(IDC_SELCUST_IMPORT)->EnableWindow(TRUE);
    const Row* row = RowAt(selected);
    // More than a label: OnDeleteUndelete compares this caption with "&Undelete" to decide what to
    // do, so the text must stay the same in both places.
    SetDlgItemText(IDC_SELCUST_DELETE, row && row->state != 0 ? "&Undelete" : "Dele&te");
    // "Check all" says whether every row is checked: rows added unchecked (an import) clear it.
    bool all = m_list.GetItemCount() > 0;
    for (int item = 0; all && item < m_list.GetItemCount(); ++item)
        all = m_list.GetCheck(item) != FALSE;
    m_bCheckAll = all ? TRUE : FALSE;
    CheckDlgButton(IDC_SELCUST_CHECK_ALL, all ? BST_CHECKED : BST_UNCHECKED);
}

// The "selected" in the text counts checked rows, as in "25 Customers found (3 selected)".
void CSelectCustomerDlg::UpdateCount() {
    if (!GetSafeHwnd())
        return;
    long checkedCount = 0;
    for (int item = 0; item < m_list.GetItemCount(); ++item)
        if (m_list.GetCheck(item))
            ++checkedCount;
    CString text;
    text.Format("%ld %ss found (%ld selected)", static_cast<long>(m_list.GetItemCount()),
                static_cast<const char*>(m_strKind), checkedCount);
    SetDlgItemText(IDC_SELCUST_COUNT, text);
}

// Makes the clicked row the only selected one and, if the setting asks for it, turns its check
// over. The guard ignores a click that arrives while one is still being handled.
void CSelectCustomerDlg::OnRowClick(int item) {
    static bool clickGuard = false;
    if (clickGuard || item < 0)
        return;
    clickGuard = true;
    for (int other = 0; other < m_list.GetItemCount(); ++other)
        if (other != item)
            m_list.SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (m_bSetCheckWhenSelect) {
        // Worked out once before anything changes, so the selected rows all get the same new
        // state.
        const BOOL check = !m_list.GetCheck(item);
        m_list.SetCheck(item, check);
        for (int other = 0; other < m_list.GetItemCount(); ++other)
            if (m_list.GetItemState(other, LVIS_SELECTED) & LVIS_SELECTED)
                m_list.SetCheck(other, check);
    }
    UpdateButtons();
    UpdateCount();
    clickGuard = false;
}

// A second click on the sorted column reverses the order; a different column starts ascending.
void CSelectCustomerDlg::OnColumnClick(int column) {
    if (column < 0)
        return;
    if (column == s_nSortColumn)
        s_bSortDescending = !s_bSortDescending;
    else {
        s_nSortColumn = column;
        s_bSortDescending = false;
    }
    // The arguments are read from the list before ShowRows empties it. The updates follow by hand
    // because the change notices are ignored during the fill.
    ShowRows(CheckedText(), std::max(SelectedItem(), 0));
    UpdateButtons();
    UpdateCount();
}

void CSelectCustomerDlg::OnCheckAll() {
    UpdateData(TRUE);
    // Needed for more than speed: after the first row is checked UpdateButtons would find others
    // unchecked, set m_bCheckAll back to false, and the rest of the loop would uncheck.
    m_bFilling = true;
    for (int item = 0; item < m_list.GetItemCount(); ++item)
        m_list.SetCheck(item, m_bCheckAll);
    m_bFilling = false;
    UpdateButtons();
    UpdateCount();
}

// Looks through the shown columns for the typed text and stops at the first row that has it.
// Repeating the search moves on to the next match.
void CSelectCustomerDlg::OnFind() {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-4);
        UpdateData(TRUE);
        if (m_strFindText.IsEmpty())
            return;
        const CString search = OrderListFind::SearchText(m_strFindText);
        const int count = m_list.GetItemCount();
        const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
        // Starts after the focused row and wraps round, ending on that row itself: with five rows
        // and row 3 focused the order is 4, 0, 1, 2, 3.
        const int start = focused < 0 || focused >= count - 1 ? 0 : focused + 1;
        for (int step = 0; step < count; ++step) {
            const int item = (start + step) % count;
            for (int column = 0; column < m_list.GetColumnCount(); ++column) {
                CString cell = m_list.GetItemText(item, column);
                cell.MakeUpper();
                if (cell.Find(search) >= 0) {
                    for (int other = 0; other < count; ++other)
                        m_list.SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
                    // The focus moves along with the selection because the next search begins from
                    // it.
                    m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                    m_list.EnsureVisible(item);
                    return;
                }
            }
        }
        CString message;
        message.Format("Can't find %s details", static_cast<const char*>(m_strKind));
        ShowAssistantMessage(message);
    });
}

// Enter also arrives here as OK. In the find box it runs the search and in the filter box the
// filter, and in both cases the dialog stays open.
void CSelectCustomerDlg::OnOK() {
    CWnd* focus = CWnd::GetFocus();
    if (focus && focus == GetDlgItem(IDC_SELCUST_FIND)) {
        OnFind();
        return;
    }
    if (focus && focus == GetDlgItem(IDC_SELCUST_FILTER_TEXT)) {
        UpdateData(TRUE);
        FillList(false);
        return;
    }
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-5);
        UpdateData(TRUE);
        SaveSettings();
        // The picker's answer: the caller reads the chosen entry from its own recordset, which is
        // moved onto the selected row.
        if (!m_bManagerMode)
            SelectCurrentInRecordset();
    });
    EndDialog(IDOK);
}

// Skips SaveSettings, so changes to the sort, filter and type choices are dropped.
void CSelectCustomerDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

void CSelectCustomerDlg::SaveSettings() {
    SaveColumnWidths();
    CRegistryKey key;
    key.WriteLong(RegKeyOrderProcessing, "", "CustomSortField", s_nSortColumn);
    key.WriteBool(RegKeyOrderProcessing, "", "CustomSortOrder", s_bSortDescending);
    key.WriteBool(RegKeyOrderProcessing, "", "CustomerDeleted", m_bCustomerDeleted != 0);
    // A picker must not replace the manager's stored filter with its own passing search.
    if (m_bManagerMode) {
        key.WriteString(RegKeyOrderProcessing, "", "CustomerFilterText", m_strCustomerFilterText);
        key.WriteLong(RegKeyOrderProcessing, "", "CustomerFilterChoice", m_nCustomerFilterChoice);
    }
    key.WriteLong(RegKeyOrderProcessing, "", "CustomerImportType", m_nCustomerImportType);
    key.WriteString(RegKeyOrderProcessing, "", "CustomerImportFilename", m_strCustomerImportFilename);
    key.WriteBool(RegKeyOrderProcessing, "", "CustomerImportOverwrite", m_bCustomerImportOverwrite);
    key.WriteBool(RegKeyOrderProcessing, "", "CustomerImportUpdate", m_bCustomerImportUpdate);
    key.WriteBool(RegKeyOrderProcessing, "", "CustomerShowAllFields", m_bCustomerShowAllFields != 0);
    key.WriteLong(RegKeyOrderProcessing, "", "CustomerExportType", m_nCustomerExportType);
    key.WriteString(RegKeyOrderProcessing, "", "CustomerExportFilename", m_strCustomerExportFilename);
    // A type fixed by the caller is not the user's choice and must not overwrite the stored one.
    if (m_bTypeFromSettings)
        key.WriteLong(RegKeyOrderProcessing, "", "CustomerTypeToShow", m_nCustomerTypeToShow);
}

// Walks from the first row until the id matches. When it returns false the recordset is left at
// its end, with no current record to read.
bool CSelectCustomerDlg::PositionOn(long id) {
    if (!m_pRecordset->IsEOF() || !m_pRecordset->IsBOF())
        m_pRecordset->MoveFirst();
    while (!m_pRecordset->IsEOF() && m_pRecordset->m_ID != id)
        m_pRecordset->MoveNext();
    return !m_pRecordset->IsEOF();
}

// Returns false without moving the recordset when no row is selected.
bool CSelectCustomerDlg::SelectCurrentInRecordset() {
    const Row* row = RowAt(SelectedItem());
    return row && PositionOn(row->id);
}

// Writing goes through services that a program may not provide; then the user is told and nothing
// is written. A result of -1 from the service means failure.
bool CSelectCustomerDlg::WriteEntry(long type, const CustomerDetails& details) {
    CCustomerListServices* services = GetCustomerListServices();
    if (!services) {
        MessageBoxA(GetSafeHwnd(), "Customers can not be written in this program", AfxGetAppName(), MB_OK);
        return false;
    }
    return services->WriteCustomer(*m_pDatabase, type, details) != -1;
}

// FillList queries by itself only when a filter is in use, so changes in the table need this query
// first. Pointers from RowAt are no longer valid afterwards.
void CSelectCustomerDlg::Refresh() {
    m_pRecordset->Requery();
    FillList(false);
}

void CSelectCustomerDlg::OnAdd() {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-6);
        CCustomerDetailsDlg dialog(m_strKind, false, this);
        if (dialog.DoModal() != IDOK)
            return;
        // A new customer is entered as an invoice address, type 0, whatever the type buttons show.
        WriteEntry(m_strKind == "Supplier" ? 2 : 0, dialog.m_details);
        Refresh();
    });
}

void CSelectCustomerDlg::OnCopy() {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-7);
        const Row* row = RowAt(SelectedItem());
        if (!row || !PositionOn(row->id))
            return;
        // Taken from the source record, so a copied delivery address is written as a delivery
        // address too.
        const long type = m_pRecordset->m_nType;
        CCustomerDetailsDlg dialog(m_strKind, false, this);
        dialog.m_details = CustomerDetails::FromRecord(*m_pRecordset);
        if (dialog.DoModal() != IDOK)
            return;
        WriteEntry(type, dialog.m_details);
        Refresh();
    });
}

// Follows the same path as a copy but opens the details with true as the second argument. The mode
// is tested here as well, not just through the hidden button.
void CSelectCustomerDlg::OnEdit() {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-8);
        const Row* row = RowAt(SelectedItem());
        if (!m_bManagerMode || !row || !PositionOn(row->id))
            return;
        const long type = m_pRecordset->m_nType;
        CCustomerDetailsDlg dialog(m_strKind, true, this);
        dialog.m_details = CustomerDetails::FromRecord(*m_pRecordset);
        if (dialog.DoModal() != IDOK)
            return;
        WriteEntry(type, dialog.m_details);
        Refresh();
    });
}

// Handles each checked row in turn. A customer that orders still refer to, or whose orders could
// not be checked, is kept and the user is told.
void CSelectCustomerDlg::OnDeleteUndelete() {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-9);
        const bool remove = GetDlgItemText(IDC_SELCUST_DELETE) != "&Undelete";
        CString question;
        question.Format("Are you sure you want to %s the selected %ss?", remove ? "remove" : "reinstate",
                        static_cast<const char*>(m_strKind));
        if (MessageBoxA(GetSafeHwnd(), question, AfxGetAppName(), MB_YESNO) != IDYES)
            return;
        CWaitCursor wait;
        // Holds the last answer: Yes goes on reporting, No goes on without messages, Cancel stops.
        // After No at the third of ten rows the other seven are still tried.
        int tell = IDYES;
        const char* kind = m_strKind;
        for (int item = 0; item < m_list.GetItemCount() && tell != IDCANCEL; ++item) {
            const Row* row = RowAt(item);
            if (!row || !m_list.GetCheck(item))
                continue;
            // Reinstating involves no orders, so it asks and reports nothing for the single rows.
            if (!remove) {
                ReinstateCustomer(*m_pDatabase, row->id);
                continue;
            }
            const CustomerRemoval removal = RemoveCustomer(*m_pDatabase, row->id);
            if (removal == CustomerRemoval::Removed || tell != IDYES)
                continue;
            const CString buyerId = CustomerBuyerId(*m_pDatabase, row->id);
            CString message;
            if (removal == CustomerRemoval::Failed)
                // The orders could not be checked: the entry stays rather than risk orders losing it.
                message.Format(
                    "%s can not be removed because its orders could not be checked.\n\nDo you still "
                    "want to be told about %ss that can't be removed?",
                    static_cast<const char*>(buyerId.IsEmpty() ? m_strKind : buyerId), kind);
            else if (!buyerId.IsEmpty())
                message.Format(
                    "%s can not be removed because orders still reference the %s.\n\nDo you still want "
                    "to be told about %ss that can't be removed?",
                    static_cast<const char*>(buyerId), kind, kind);
            else
                message.Format(
                    "%s can not be removed because orders still reference the %s\n\nDo you still want "
                    "to be told about %ss that can't be removed?",
                    kind, kind, kind);
            tell = MessageBoxA(GetSafeHwnd(), message, AfxGetAppName(), MB_YESNOCANCEL);
        }
        Sleep(kRefreshPauseMs);
        // Reached after Cancel too, since rows handled before it stay changed.
        Refresh();
    });
}

void CSelectCustomerDlg::OnImport() {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-10);
        CCustomerListServices* services = GetCustomerListServices();
        if (!services) {
            MessageBoxA(GetSafeHwnd(), "Customers can not be imported in this program", AfxGetAppName(),
                        MB_OK);
            return;
        }
        CString text;
        text.Format("Please wait while the %ss are imported", static_cast<const char*>(m_strKind));
        // Opened before the questions are asked, so leaving early has to close it as well.
        std::unique_ptr<CProgressWindow> wait(
            OpenProgressWindow(this, IDD_PROGRESS, text, false, kProgressCaption));
        // The dialog works on a copy, and the members take it over only after it is accepted. A
        // cancelled import leaves the remembered choices alone.
        CustomerImportChoice choice{m_nCustomerImportType, m_strCustomerImportFilename,
                                    m_bCustomerImportOverwrite, m_bCustomerImportUpdate};
        if (!services->AskImport(m_strKind, choice, this)) {
            wait->DestroyWindow();
            return;
        }
        m_nCustomerImportType = choice.type;
        m_strCustomerImportFilename = choice.file;
        m_bCustomerImportOverwrite = choice.overwrite;
        m_bCustomerImportUpdate = choice.update;
        long count = 0;
        if (choice.type == 0)
            count = services->ImportCustomers(m_strKind, choice, *m_pDatabase);
        CString message;
        message.Format("%ld %ss imported", count, static_cast<const char*>(m_strKind));
        MessageBoxA(GetSafeHwnd(), message, AfxGetAppName(), MB_OK);
        wait->DestroyWindow();
        Sleep(kRefreshPauseMs);
        Refresh();
    });
}

// Writes the checked entries to a file in the order of the recordset, which can differ from the
// order on screen.
void CSelectCustomerDlg::OnExport() {
    RunReported(kSelectCustomerTitle, [&] {
        SetErrorStep(-11);
        CExportCustomersDlg prompt(m_strKind, m_nCustomerExportType, m_strCustomerExportFilename, this);
        if (prompt.DoModal() != IDOK)
            return;
        const char* kind = m_strKind;
        CString hint;
        hint.Format(
            "If you change (or add) an ID to a %s, when it is imported it will be imported as a new %s", kind,
            kind);
        ShowAssistantMessage(hint);
        m_nCustomerExportType = prompt.m_nType;
        m_strCustomerExportFilename = prompt.m_strFile;
        const CString file = prompt.m_strFile;
        CString unable;
        unable.Format("Unable to open %s", static_cast<const char*>(file));
        CCustomerFileWriter writer;
        if (!writer.Open(file)) {
            MessageBoxA(GetSafeHwnd(), unable, AfxGetAppName(), MB_OK);
            return;
        }
        CString text;
        text.Format("Please wait while the %ss are exported", kind);
        std::unique_ptr<CProgressWindow> wait(
            OpenProgressWindow(this, IDD_DOWNLOAD_PROGRESS, text, false, kProgressCaption));
        // Gathered once as text; each record is then tested by its id in braces, without searching
        // the list.
        const CString checked = CheckedText();
        int checkedCount = 0;
        for (int item = 0; item < m_list.GetItemCount(); ++item)
            checkedCount += m_list.GetCheck(item) ? 1 : 0;
        wait->SetProgressRange(checkedCount);
        long written = 0;
        bool whole = true;
        if (!m_pRecordset->IsEOF() || !m_pRecordset->IsBOF())
            m_pRecordset->MoveFirst();
        for (; !m_pRecordset->IsEOF(); m_pRecordset->MoveNext()) {
            if (checked.Find(IdText(m_pRecordset->m_ID)) < 0)
                continue;
            CStringArray values;
            // Takes the record's own leading fields, not the cells shown in the list.
            for (int k = 0; k < kCustomerFileColumns; ++k)
                values.Add(m_pRecordset->GetFieldText(k));
            // WriteRow stands first so that it still runs after an earlier failure; one failed row
            // keeps whole false to the end.
            whole = writer.WriteRow(values) && whole;
            ++written;
            wait->SetProgressPos(written);
        }
        // The export has run the recordset to its end; this puts it back on the selected row.
        SelectCurrentInRecordset();
        wait->DestroyWindow();
        // Commit is called only when every row was written. Either failure brings the same message
        // as a file that would not open.
        if (!whole || !writer.Commit()) {
            MessageBoxA(GetSafeHwnd(), unable, AfxGetAppName(), MB_OK);
            return;
        }
        CString question;
        question.Format("%ld %ss were exported to %s\n\nDo you want to open the exported file?", written,
                        kind, static_cast<const char*>(file));
        if (MessageBoxA(GetSafeHwnd(), question, AfxGetAppName(), MB_YESNO) == IDYES) {
            CSelectProgramDlg program(file, "ViewExportedCustomerssFile",
                                      "Select program to open exported file", "notepad.exe", this);
            program.DoModal();
        }
    });
}
