/*
 * Lists products in a grid with check boxes, either to manage them or to pick one. FillList reads
 * the recordset into rows, and InsertRows sorts them and fills the list, so that list item i is
 * always m_rows[i]. Edit and Copy work on the selected row; delete, export, stock settings and VAT
 * work on the checked ones. Most changes end in Refresh, which queries and fills again. The field
 * list and the sort order are shared by all managers of the process. A picker answers by leaving
 * the caller's recordset on the chosen product.
 */
#include "Main/Ui/catalog/ProductManagerDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgressWindow.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Main/Ui/catalog/AddStockDlg.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/catalog/ExportProductsDlg.h"
#include "Main/Ui/catalog/ProductDetailsDlg.h"
#include "Main/Ui/catalog/UpdateProductsDlg.h"
#include "Main/Ui/catalog/VATAdjustmentDlg.h"
#include "Main/catalog/CatalogSearch.h"
#include "Main/catalog/ProductExportFormat.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const ErrorTitle kProductManagerTitle("Select Product Manager Error");
constexpr char kCaption[] = "Fennick Order Processing";
constexpr char kColumnWidths[] = "\\ProductMgr";
constexpr char kOrderViews[] = "\\OrderViews";
// Row images: 1 a live product, 2 a deleted one (0 is never shown).
constexpr int kLiveImage = 1;
// Both constants are positions in the image list, so they depend on the order in which
// OnInitDialog adds the images.
constexpr int kDeletedImage = 2;
// Lets the database settle after a change before the list is read again.
constexpr DWORD kSettleMilliseconds = 750;

// Shared by every product manager of the process, on the window thread only.
std::vector<ProductField>& FieldList() {
    static std::vector<ProductField> fields;
    return fields;
}
// Counts the dialogs that loaded the field list. The last of them to be destroyed empties it.
int g_nFieldHolders = 0;
long g_nSortColumn = 0;
bool g_bSortDescending = false;

// Empty until SetProductImportRunner is called. As long as it is empty, the Import button is
// disabled and OnImport returns at once.
ProductImportRunner& ImportRunner() {
    static ProductImportRunner runner;
    return runner;
}

// Used for reading and for saving, so both meet at the same name: column 0 is
// "Custom2DetailsCol0".
CString ColumnWidthName(int column) {
    CString name;
    name.Format("%s%d", "Custom2DetailsCol", column);
    return name;
}

// Draws a small outlined square on a transparent ground. A transparent colour gives an empty
// image.
QPixmap RowImage(const QColor& colour) {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawRect(3, 3, 9, 9);
    return image;
}

} // namespace

// Hands back the runner it replaces, so that a caller can put it back later.
ProductImportRunner SetProductImportRunner(ProductImportRunner runner) {
    ProductImportRunner previous = std::move(ImportRunner());
    ImportRunner() = std::move(runner);
    return previous;
}

const std::vector<ProductField>& CProductManagerDlg::Fields() {
    return FieldList();
}
int CProductManagerDlg::SortColumn() {
    return static_cast<int>(g_nSortColumn);
}
bool CProductManagerDlg::SortDescending() {
    return g_bSortDescending;
}

// Restores the settings before there is a window. The products and the database are borrowed and
// must outlive the dialog.
CProductManagerDlg::CProductManagerDlg(CDBProductDetails* pProducts, CDBAccess* pDatabase, bool bManagerMode,
                                       CWnd* parent)
    : CResizableDialog(CatalogDialogTemplate(IDD_PRODUCT_MANAGER), parent, true), m_pProducts(pProducts),
      m_pDatabase(pDatabase), m_bManagerMode(bManagerMode) {
    CRegistryKey registry;
    auto number = [&](const char* name, long def) {
        return registry.ReadLong(RegKeyOrderProcessing, "", name, def);
    };
    auto flag = [&](const char* name, bool def) {
        return registry.ReadBool(RegKeyOrderProcessing, "", name, def);
    };
    auto text = [&](const char* name) { return registry.ReadString(RegKeyOrderProcessing, "", name, ""); };
    // These two are shared, so opening a manager sets the sort order for the whole process.
    g_nSortColumn = number("Custom2SortField", 0);
    g_bSortDescending = flag("Custom2SortOrder", false);
    m_bProductDeleted = flag("ProductDeleted", false);
    m_nFilterChoice = static_cast<int>(number("FilterChoice", 0));
    // A picker starts without filter text. SaveSettings likewise stores the filter in manager mode
    // only.
    if (m_bManagerMode)
        m_sFilterText = text("FilterText");
    m_nProductImportType = static_cast<int>(number("ProductImportType", 0));
    m_sProductImportFilename = text("ProductImportFilename");
    m_nProductImportOverwrite = static_cast<int>(number("ProductImportOverwrite", 0));
    m_bProductImportUpdate = flag("ProductImportUpdate", true);
    m_nProductExportType = static_cast<int>(number("ProductExportType", 0));
    m_sProductExportFilename = text("ProductExportFilename");
    m_bSetCheckWhenSelect = flag("SetCheckWhenSelect", false);

    // A click on a check box first changes the check, then reports the click.
    On(NM_CLICK, IDC_PM_LIST, [this](const CNotify& notify) {
        // The item change has already noted the row in m_nCheckToggled, so a click on that same
        // row was a click on its check box. The note is cleared at once, so that it can not be
        // taken for part of a later click.
        const bool onCheckBox = notify.item >= 0 && notify.item == m_nCheckToggled;
        m_nCheckToggled = -1;
        OnRowClick(notify.item, onCheckBox);
    });
    On(NM_DBLCLK, IDC_PM_LIST, [this](const CNotify& notify) {
        // A negative item is a double click beside the rows.
        if (notify.item < 0)
            return;
        if (m_bManagerMode)
            OnEdit();
        else
            OnOK();
    });
    // The check box state sits in the state image bits, so a difference there between old and new
    // state means the check changed. While the list is being filled such changes are ignored
    // altogether.
    On(LVN_ITEMCHANGED, IDC_PM_LIST, [this](const CNotify& notify) {
        if (m_bFilling)
            return;
        // The window's own check changes are no click on a check box.
        if (!m_bInClick && ((notify.oldState ^ notify.newState) & LVIS_STATEIMAGEMASK))
            m_nCheckToggled = notify.item;
        UpdateButtons();
    });
    On(LVN_COLUMNCLICK, IDC_PM_LIST, [this](const CNotify& notify) { SortByColumn(notify.subItem); });
    On(BN_CLICKED, IDC_PM_FIND, [this] { OnFind(); });
    On(BN_CLICKED, IDC_PM_APPLY_FILTER, [this] { OnApplyFilter(); });
    On(BN_CLICKED, IDC_PM_SHOW_DELETED, [this] { OnShowDeleted(); });
    On(BN_CLICKED, IDC_PM_CHECK_ALL, [this] { OnCheckAll(); });
    On(BN_CLICKED, IDC_PM_NEW, [this] { OnNew(); });
    On(BN_CLICKED, IDC_PM_COPY, [this] { OnCopy(); });
    On(BN_CLICKED, IDC_PM_EDIT, [this] { OnEdit(); });
    On(BN_CLICKED, IDC_PM_DELETE, [this] { OnDeleteOrReinstate(); });
    On(BN_CLICKED, IDC_PM_IMPORT, [this] { OnImport(); });
    On(BN_CLICKED, IDC_PM_EXPORT, [this] { OnExport(); });
    On(BN_CLICKED, IDC_PM_STOCK_SETTINGS, [this] { OnStockSettings(); });
    On(BN_CLICKED, IDC_PM_VAT, [this] { OnVAT(); });
    On(BN_CLICKED, IDC_PM_ADD_STOCK, [this] { OnAddStock(); });
}

// A dialog that never loaded the fields must not lower the count, which is why m_bHoldsFields is
// tested first.
CProductManagerDlg::~CProductManagerDlg() {
    m_rows.clear();
    if (m_bHoldsFields && --g_nFieldHolders == 0)
        FieldList().clear();
}

// The rows go with the window, while the object may live on. RowAt then returns null for any item.
BOOL CProductManagerDlg::DestroyWindow() {
    m_rows.clear();
    return CResizableDialog::DestroyWindow();
}

void CProductManagerDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_PM_FILTER_FIELD, m_filterFields);
    DDX_Control(pDX, IDC_PM_LIST, m_list);
    DDX_Text(pDX, IDC_PM_FIND_TEXT, m_sFindText);
    DDX_CBIndex(pDX, IDC_PM_FILTER_FIELD, m_nFilterChoice);
    DDX_Text(pDX, IDC_PM_FILTER_TEXT, m_sFilterText);
    DDX_Check(pDX, IDC_PM_CHECK_ALL, m_bCheckAll);
    DDX_Check(pDX, IDC_PM_SHOW_DELETED, m_bProductDeleted);
}

// Replaces the shared list each time but counts this dialog as a holder just once. The "::" picks
// the free function; without it the method would call itself.
int CProductManagerDlg::LoadProductFields() {
    std::vector<ProductField>& fields = FieldList();
    fields = ::LoadProductFields();
    if (!m_bHoldsFields) {
        m_bHoldsFields = true;
        ++g_nFieldHolders;
    }
    const int count = static_cast<int>(fields.size());
    // A saved column may be beyond today's fields: 12 with ten fields becomes 9. With no fields it
    // becomes -1, which SortRows never uses because it returns on an empty list.
    if (g_nSortColumn >= count)
        g_nSortColumn = count - 1;
    return count;
}

void CProductManagerDlg::ApplyListFont() {
    QWidget* list = m_list.GetWidget();
    if (!list)
        return;
    const QFont own = list->font();
    CRegistryKey registry;
    const CString size = registry.ReadString(RegKeyOrderProcessing, kOrderViews, "LSize", "");
    const CString weight = registry.ReadString(RegKeyOrderProcessing, kOrderViews, "LWeight", "");
    const CString face = registry.ReadString(RegKeyOrderProcessing, kOrderViews, "LFont", "");
    // With none of the three settings stored, the list keeps its own font.
    if (size.IsEmpty() && weight.IsEmpty() && face.IsEmpty())
        return;
    // Each setting that is present changes this copy. A size of "-13" gives 13 pixels, and text
    // that is no number reads as 0 and is skipped.
    QFont font = own;
    if (!face.IsEmpty())
        font.setFamily(QString::fromUtf8(face.GetString()));
    // Stored as the Windows font height: negative for the character height.
    if (const int height = std::abs(std::atoi(size)); height > 0)
        font.setPixelSize(height);
    // Both scales use 400 for normal and 700 for bold, so the number is taken over and only
    // limited to 100 to 900.
    if (const int windowsWeight = std::atoi(weight); windowsWeight > 0)
        font.setWeight(QFont::Weight(std::clamp(windowsWeight, 100, 900)));
    list->setFont(font);
}

// The order matters: the fields give the columns and the filter choices, and FillList needs both
// in place. It is called after the reported block and reports its own failures.
BOOL CProductManagerDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-2);
        InitLayout({{IDC_PM_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDC_PM_FIND_TEXT, ANCHOR_RIGHT},
                    {IDC_PM_FIND, ANCHOR_RIGHT},
                    {IDC_PM_NEW, ANCHOR_RIGHT},
                    {IDC_PM_COPY, ANCHOR_RIGHT},
                    {IDC_PM_EDIT, ANCHOR_RIGHT},
                    {IDC_PM_DELETE, ANCHOR_RIGHT},
                    {IDC_PM_IMPORT, ANCHOR_RIGHT},
                    {IDC_PM_EXPORT, ANCHOR_RIGHT},
                    {IDC_PM_STOCK_SETTINGS, ANCHOR_RIGHT},
                    {IDC_PM_VAT, ANCHOR_RIGHT},
                    {IDC_PM_ADD_STOCK, ANCHOR_RIGHT},
                    {IDC_PM_CHECK_ALL, ANCHOR_DOWN},
                    {IDC_PM_SHOW_DELETED, ANCHOR_DOWN},
                    {IDC_PM_COUNT, ANCHOR_DOWN},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
        ApplyListFont();
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES |
                                LVS_EX_FULLROWSELECT);
        m_images.Create(16, 16);
        m_images.Add(RowImage(Qt::transparent));
        m_images.Add(RowImage(QColor(60, 160, 60)));
        m_images.Add(RowImage(QColor(200, 60, 60)));
        m_list.SetImageList(&m_images, LVSIL_SMALL);
        // 0 means no colour was chosen, and the list keeps its usual one. A COLORREF holds red in
        // its lowest byte, so the parts are passed to QColor one by one.
        if (g_nItemSelectionColour != 0 && m_list.GetWidget()) {
            // Selected rows in white on the chosen colour.
            QPalette palette = m_list.GetWidget()->palette();
            const COLORREF colour = static_cast<COLORREF>(g_nItemSelectionColour);
            palette.setColor(QPalette::Highlight,
                             QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            palette.setColor(QPalette::HighlightedText, Qt::white);
            m_list.GetWidget()->setPalette(palette);
        }

        const int count = LoadProductFields();
        CRegistryKey registry;
        for (int column = 0; column < count; ++column) {
            const ProductField& field = FieldList()[column];
            // A column whose width was never saved gets the width its field brings along.
            const long width = registry.ReadLong(RegKeyOrderProcessing, kColumnWidths,
                                                 ColumnWidthName(column), field.nWidth);
            m_list.InsertColumn(column, field.sName, LVCFMT_LEFT, static_cast<int>(width));
            // Columns and filter choices are added in the same order, so one index means the same
            // field in the list, the combo box and FieldList().
            m_filterFields.AddString(field.sName);
        }
        // The saved choice is limited to the fields there are, and can be selected only now that
        // the combo box has entries.
        m_nFilterChoice = ClampColumnIndex(m_nFilterChoice, count);
        m_filterFields.SetCurSel(m_nFilterChoice);
        // A manager picks nothing, so there is nothing to cancel: OK becomes Close and Cancel is
        // hidden.
        if (m_bManagerMode) {
            SetDlgItemText(IDOK, "Cl&ose");
            if (CWnd* cancel = GetDlgItem(IDCANCEL))
                cancel->ShowWindow(SW_HIDE);
        }
    });
    FillList();
    UpdateButtons();
    return TRUE;
}

// Null for -1 and for an item past the end, so callers can pass SelectedItem() straight in. The
// row belongs to m_rows and is gone after the next fill, so the pointer must not be used after
// Refresh.
const CProductManagerDlg::Row* CProductManagerDlg::RowAt(int item) const {
    return item >= 0 && item < static_cast<int>(m_rows.size()) ? m_rows[item].get() : nullptr;
}

// Gives the first selected item, or -1 when nothing is selected or the list has no window yet.
int CProductManagerDlg::SelectedItem() const {
    if (!m_list.GetSafeHwnd())
        return -1;
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

// Joins one mark for each checked row. InsertRows looks for the same marks, which is how checks
// survive a refill. A mark is made from the product id alone, so rows that share an id are checked
// together afterwards.
CString CProductManagerDlg::CheckedMarks() const {
    CString marks;
    for (int item = 0; item < static_cast<int>(m_rows.size()); ++item)
        if (m_list.GetCheck(item))
            marks += CheckedProductMark(m_rows[item]->nID);
    return marks;
}

// Gives the ids with commas between them: products 4 and 17 give "4,17", and no checked row gives
// an empty string.
CString CProductManagerDlg::CheckedProductList() const {
    CString list;
    for (int item = 0; item < static_cast<int>(m_rows.size()); ++item) {
        if (!m_list.GetCheck(item))
            continue;
        CString number;
        number.Format("%ld", m_rows[item]->nID);
        list += (list.IsEmpty() ? "" : ",") + number;
    }
    return list;
}

// Sorts by the shared column and direction. The column is limited again here because the field
// list may have been loaded anew since it was chosen.
void CProductManagerDlg::SortRows(std::vector<std::unique_ptr<Row>>& rows) const {
    const std::vector<ProductField>& fields = FieldList();
    if (fields.empty())
        return;
    const int column = ClampColumnIndex(g_nSortColumn, static_cast<int>(fields.size()));
    const int sortType = fields[column].nSortType;
    const bool caseInsensitive = g_bSortCaseInsensitive;
    const bool descending = g_bSortDescending;
    // A stable sort leaves equal rows in their earlier order, so sorting by one column and then
    // another keeps the first order within equal values. Descending turns the test round instead
    // of reversing the result, so equal rows still compare as neither before nor after.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const int order = CompareProductCells(a->texts[column], b->texts[column], sortType, caseInsensitive);
        return descending ? order > 0 : order < 0;
    });
}

// Takes over the rows and makes them the list's contents. checked holds marks from CheckedMarks,
// and select is the item to select afterwards.
void CProductManagerDlg::InsertRows(std::vector<std::unique_ptr<Row>> rows, const CString& checked,
                                    int select) {
    SortRows(rows);
    // Inserting and checking rows raises item changes. The flag keeps them from updating the
    // buttons each time and from being taken for clicks on a check box.
    m_bFilling = true;
    m_list.DeleteAllItems();
    // From here on item i of the list stands for m_rows[i], which the rest of the dialog relies
    // on.
    m_rows = std::move(rows);
    for (int item = 0; item < static_cast<int>(m_rows.size()); ++item) {
        const Row& row = *m_rows[item];
        // Column 0 is the text of the item itself, so it is set here and the loop starts at 1.
        m_list.InsertItem(item, row.texts.empty() ? CString() : row.texts[0],
                          row.bDeleted ? kDeletedImage : kLiveImage);
        for (int column = 1; column < static_cast<int>(row.texts.size()); ++column)
            m_list.SetItemText(item, column, row.texts[column]);
        m_list.SetItemData(item, static_cast<DWORD_PTR>(row.nID));
        if (checked.Find(CheckedProductMark(row.nID)) >= 0)
            m_list.SetCheck(item, TRUE);
    }
    m_bFilling = false;
    // The wanted item may no longer exist: item 7 of a list that now has five rows becomes item 4.
    // An empty list selects nothing.
    if (!m_rows.empty()) {
        const int item = std::clamp(select, 0, static_cast<int>(m_rows.size()) - 1);
        m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(item);
    }
    // Needed even after the selection above, since an empty list raises no item change that would
    // update the buttons.
    UpdateButtons();
}

// Rebuilds the list from the recordset, keeping the checks by product and the selection by
// position.
void CProductManagerDlg::FillList() {
    // The first fill runs before the window is on screen: there is nothing to wait over, and a wait
    // window gone before the window manager maps it may be mapped all the same, empty, over the rest.
    std::unique_ptr<CProgressWindow> wait(
        IsWindowVisible()
            ? OpenProgressWindow(this, IDD_PROGRESS, "Please wait while the products are displayed", false,
                                 kCaption)
            : nullptr);
    m_bFilling = true;
    // The checks and the selection are read before the list is emptied, as both would be lost with
    // it. With nothing selected, the first row is taken.
    const CString checked = CheckedMarks();
    const int selected = std::max(SelectedItem(), 0);
    m_list.DeleteAllItems();
    m_rows.clear();
    std::vector<std::unique_ptr<Row>> rows;
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-3);
        const std::vector<ProductField>& fields = FieldList();
        // Once a filter was applied, an emptied text still has to come through here. Otherwise the
        // recordset would keep the earlier condition and the list would stay filtered.
        if ((!m_sFilterText.IsEmpty() || m_bFilterApplied) && !fields.empty()) {
            const ProductField& field =
                fields[ClampColumnIndex(m_nFilterChoice, static_cast<int>(fields.size()))];
            // The typed text is a value, never part of the statement.
            m_pProducts->m_strFilter = LikeContainsCondition(field.sFieldSQL);
            m_pProducts->SetParameters({std::string(LikeContainsPattern(m_sFilterText))});
            m_bFilterApplied = true;
            m_pProducts->Requery();
        }
        // One time for all rows, so that dates filled in for placeholders agree throughout the
        // list.
        const CTime now = CTime::GetCurrentTime();
        // An earlier search, export or fill may have left the recordset anywhere, so reading
        // starts from the first record.
        for (m_pProducts->MoveFirst(); !m_pProducts->IsEOF(); m_pProducts->MoveNext()) {
            // Any state other than 0 counts as deleted, and such products are left out unless the
            // user asked to see them.
            if (!m_bProductDeleted && m_pProducts->m_nState != 0)
                continue;
            auto row = std::make_unique<Row>();
            for (size_t column = 0; column < fields.size(); ++column) {
                // Field ids count from 1 and GetFieldText from 0, so field id 5 is read as index
                // 4.
                const CString text = m_pProducts->GetFieldText(static_cast<int>(fields[column].nID) - 1);
                // The first column is shown as read. Placeholders are replaced only in the others,
                // and OnEdit does the same.
                row->texts.push_back(column == 0 ? text : ReplaceDatePlaceholders(text, now));
            }
            row->nID = m_pProducts->m_nID;
            row->nSellingPlatform = m_pProducts->m_nSellingPlatform;
            row->bDeleted = m_pProducts->m_nState != 0;
            rows.push_back(std::move(row));
        }
    });
    // A failure keeps the rows read so far.
    InsertRows(std::move(rows), checked, selected);
}

// A second click on the same column turns the direction round, and a click on another starts
// ascending. An index outside the field list is ignored.
void CProductManagerDlg::SortByColumn(int column) {
    if (column < 0 || column >= static_cast<int>(FieldList().size()))
        return;
    if (column == g_nSortColumn)
        g_bSortDescending = !g_bSortDescending;
    else {
        g_nSortColumn = column;
        g_bSortDescending = false;
    }
    // Checks and selection are taken while m_rows still holds the rows, because the move below
    // empties it.
    const CString checked = CheckedMarks();
    const int selected = SelectedItem();
    // The selection follows the row itself, not its position. The id alone is not enough, as the
    // same product can have rows on several platforms.
    const long selectedId = selected >= 0 ? m_rows[selected]->nID : -1;
    const int selectedPlatform = selected >= 0 ? m_rows[selected]->nSellingPlatform : 0;
    std::vector<std::unique_ptr<Row>> rows = std::move(m_rows);
    // Sorted here so that the new place of the selected row can be found. With no row selected
    // before, the first one is taken.
    SortRows(rows);
    int select = 0;
    for (int item = 0; item < static_cast<int>(rows.size()); ++item)
        if (rows[item]->nID == selectedId && rows[item]->nSellingPlatform == selectedPlatform)
            select = item;
    // Sorted already: InsertRows keeps the order.
    InsertRows(std::move(rows), checked, select);
}

// Brings buttons, count text and "Check all" in line with the list. It does nothing during a fill,
// when list and rows may not match yet, or without a window.
void CProductManagerDlg::UpdateButtons() {
    if (m_bFilling || !GetSafeHwnd())
        return;
    const int selected = SelectedItem();
    int checkedCount = 0;
    for (int item = 0; item < static_cast<int>(m_rows.size()); ++item)
        checkedCount += m_list.GetCheck(item) ? 1 : 0;
    auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(IDC_PM_COPY, selected >= 0);
    enable(IDC_PM_EDIT, selected >= 0);
    // A manager can always be closed this way, while a picker needs a selected row to return.
    enable(IDOK, m_bManagerMode || selected >= 0);
    // These commands work on the checked rows, so a selection alone does not enable them.
    for (int id : {IDC_PM_DELETE, IDC_PM_EXPORT, IDC_PM_STOCK_SETTINGS, IDC_PM_VAT})
        enable(id, checkedCount > 0);
    enable(IDC_PM_IMPORT, static_cast<bool>(ImportRunner()));
    // The caption follows the selected row, and OnDeleteOrReinstate decides its direction by the
    // same test.
    const Row* row = RowAt(selected);
    SetDlgItemText(IDC_PM_DELETE, row && row->bDeleted ? "&Undelete" : "&Delete");
    CString count;
    count.Format("%ld Products found (%ld selected)", static_cast<long>(m_rows.size()),
                 static_cast<long>(checkedCount));
    SetDlgItemText(IDC_PM_COUNT, count);
    // "Check all" says whether every row is checked: rows added unchecked (an import) clear it.
    m_bCheckAll = !m_rows.empty() && checkedCount == static_cast<int>(m_rows.size());
    CheckDlgButton(IDC_PM_CHECK_ALL, m_bCheckAll ? BST_CHECKED : BST_UNCHECKED);
}

// Handles a click on a row. m_bInClick keeps the changes made here from being noted as check box
// clicks and stops a second call from running inside the first.
void CProductManagerDlg::OnRowClick(int item, bool onCheckBox) {
    if (m_bInClick || item < 0 || item >= static_cast<int>(m_rows.size()))
        return;
    m_bInClick = true;
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-4);
        m_nLastClicked = item;
        m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // The check itself has changed already, so only the selection is left to do: the clicked
        // row stays selected and the others are dropped.
        if (onCheckBox) {
            for (int other = 0; other < static_cast<int>(m_rows.size()); ++other)
                if (other != item)
                    m_list.SetItemState(other, 0, LVIS_SELECTED);
        } else if (m_bSetCheckWhenSelect) {
            // The clicked row decides for the whole selection. If it was unchecked and three rows
            // are selected, all three end up checked.
            const BOOL check = !m_list.GetCheck(item);
            for (int row = 0; row < static_cast<int>(m_rows.size()); ++row)
                if (row == item || (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
                    m_list.SetCheck(row, check);
        }
    });
    // Reset outside the reported block, so that a failure in there does not block later clicks.
    m_bInClick = false;
    UpdateButtons();
}

// Searches the rows in memory, not the database, so only products now in the list can be found.
void CProductManagerDlg::OnFind() {
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-5);
        UpdateData(TRUE);
        if (m_sFindText.IsEmpty())
            return;
        CString search = m_sFindText;
        // Text starting with "!!" names a file, and the file's contents are searched for instead:
        // "!!list.txt" reads list.txt.
        if (search.Left(2) == "!!")
            search = ReadFileText(search.Mid(2));
        std::vector<std::vector<CString>> texts;
        for (const auto& row : m_rows)
            texts.push_back(row->texts);
        // The search is given the focused row. A hit becomes the focused row itself, so the next
        // Find is given that one.
        const int found = FindProductRow(texts, m_list.GetNextItem(-1, LVNI_FOCUSED), search);
        if (found < 0) {
            ShowAssistantMessage("Can't find product details");
            return;
        }
        // Sets or clears both states on each row, so the hit ends up as the only selected one.
        for (int item = 0; item < static_cast<int>(m_rows.size()); ++item)
            m_list.SetItemState(item, item == found ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                                LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(found);
    });
    UpdateButtons();
}

void CProductManagerDlg::OnApplyFilter() {
    // FillList works from the members, so the typed text and the chosen field have to be taken
    // first.
    UpdateData(TRUE);
    FillList();
}

// FillList leaves out deleted products itself, so changing the option needs a new fill but no new
// query here.
void CProductManagerDlg::OnShowDeleted() {
    UpdateData(TRUE);
    FillList();
}

void CProductManagerDlg::OnCheckAll() {
    UpdateData(TRUE);
    // Without the flag each SetCheck would recount the whole list. The one UpdateButtons below
    // does it for all rows.
    m_bFilling = true;
    for (int item = 0; item < static_cast<int>(m_rows.size()); ++item)
        m_list.SetCheck(item, m_bCheckAll);
    m_bFilling = false;
    UpdateButtons();
}

// Queries again with the recordset's present filter and refills the list. The wait holds up the
// window thread for three quarters of a second. The fill stands outside the block, so it also
// follows a failed query.
void CProductManagerDlg::Refresh() {
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-6);
        ::Sleep(kSettleMilliseconds);
        m_pProducts->Requery();
    });
    FillList();
}

void CProductManagerDlg::OnNew() {
    // An id of -1 asks for a new product. The list is refreshed only when the window was closed
    // with OK.
    if (ShowProductDetails(-1, 0, m_pDatabase, false, false))
        Refresh();
}

void CProductManagerDlg::OnCopy() {
    const Row* row = RowAt(SelectedItem());
    // The last argument saves the shown product as a new one, so the row it was copied from is not
    // changed.
    if (row && ShowProductDetails(row->nID, row->nSellingPlatform, m_pDatabase, false, true))
        Refresh();
}

// Updates just the edited row instead of calling Refresh, so checks and order stay as they are.
// After a change in the sorted column the row keeps its place until the next sort or fill.
void CProductManagerDlg::OnEdit() {
    const int item = SelectedItem();
    const Row* row = RowAt(item);
    if (!row || !ShowProductDetails(row->nID, row->nSellingPlatform, m_pDatabase, false, false))
        return;
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-7);
        // The shared recordset needs the new values too, because later fills and exports read from
        // it.
        m_pProducts->Requery();
        // The edited platform row, read again into the list row.
        CDBProductDetails edited(&m_pDatabase->GetDatabase());
        // The values are bound in the order of the question marks, product id first and then
        // platform.
        edited.m_strFilter = "[TProductMain].[nID] = ? AND [nSellingPlatform] = ?";
        edited.SetParameters(
            {static_cast<long long>(row->nID), static_cast<long long>(row->nSellingPlatform)});
        edited.Open();
        // With no such platform row to be found, the list keeps the old texts.
        if (edited.IsEOF())
            return;
        Row& shown = *m_rows[item];
        const std::vector<ProductField>& fields = FieldList();
        const CTime now = CTime::GetCurrentTime();
        // Limited by both sizes, because the shared field list may have been loaded again with
        // another number of fields since this row was read.
        for (size_t column = 0; column < fields.size() && column < shown.texts.size(); ++column) {
            const CString text = edited.GetFieldText(static_cast<int>(fields[column].nID) - 1);
            shown.texts[column] = column == 0 ? text : ReplaceDatePlaceholders(text, now);
            m_list.SetItemText(item, static_cast<int>(column), shown.texts[column]);
        }
    });
}

// The selected row decides between removing and reinstating, and the checked rows are the ones
// changed. With no row selected it removes.
void CProductManagerDlg::OnDeleteOrReinstate() {
    const Row* selected = RowAt(SelectedItem());
    const bool reinstate = selected && selected->bDeleted;
    CString question;
    question.Format("Are you sure you want to %s the selected products?", reinstate ? "reinstate" : "remove");
    if (MessageBoxA(GetSafeHwnd(), question, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-8);
        // Removing just sets the state to 1 and reinstating sets it back to 0. The update goes by
        // product id, so it holds for the product on each of its platforms.
        for (int item = 0; item < static_cast<int>(m_rows.size()); ++item)
            if (m_list.GetCheck(item))
                m_pDatabase->ExecuteBound(
                    "Update TProductMain SET nState = ? WHERE nID = ?",
                    {static_cast<long long>(reinstate ? 0 : 1), static_cast<long long>(m_rows[item]->nID)});
        // With this option on, products in state 1 are deleted from both tables, including those
        // marked on an earlier occasion. They can not be reinstated after that.
        if (CRegistryKey().ReadBool(RegKeyOrderProcessing, "", "OtherAutoPurgeProducts", false)) {
            CDBProductDetails marked(&m_pDatabase->GetDatabase());
            marked.m_strFilter = "TProductMain.nState = 1";
            marked.Open();
            for (; !marked.IsEOF(); marked.MoveNext()) {
                const long long id = marked.m_nID;
                m_pDatabase->ExecuteBound("DELETE FROM TProductMain where nID = ?", {id});
                m_pDatabase->ExecuteBound("DELETE FROM TProductMinor where nID = ?", {id});
            }
        }
    });
    Refresh();
}

void CProductManagerDlg::OnImport() {
    if (!ImportRunner())
        return;
    // The runner gets a copy of the mode, and the copy is kept only when the import succeeded.
    int importMode = m_nProductImportOverwrite;
    if (ImportRunner()(m_nProductImportType, m_sProductImportFilename, importMode, m_bProductImportUpdate,
                       m_pDatabase, this)) {
        m_nProductImportOverwrite = importMode;
        Refresh();
    }
}

void CProductManagerDlg::OnExport() {
    CExportProductsDlg prompt(m_nProductExportType, m_sProductExportFilename, this);
    if (prompt.DoModal() != IDOK)
        return;
    // Kept in the dialog for the next export. The registry gets both values in SaveSettings.
    m_nProductExportType = prompt.m_nExportType;
    m_sProductExportFilename = prompt.m_sFile;
    ShowAssistantMessage(
        "If you change (or add) a SKU to a product, when it is imported it will be imported as a "
        "new product");
    const std::unique_ptr<CProductExportFormat> format = CProductExportFormat::Create(m_nProductExportType);
    // An export type with no format of its own ends here, before any file is touched.
    if (!format)
        return;
    // Starts at -1 and lives outside the block, so a failure before the export returns is reported
    // like a file that would not open. An export of 0 products is no failure.
    long written = -1;
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-9);
        const CString checked = CheckedMarks();
        CreateFolderPath(m_sProductExportFilename, true);
        std::unique_ptr<CProgressWindow> wait(OpenProgressWindow(
            this, IDD_PROGRESS, "Please wait while the products are exported", false, kCaption));
        // Counts the checked rows first, so that the progress bar has its full range before the
        // first product is written.
        long checkedRows = 0;
        for (int item = 0; item < static_cast<int>(m_rows.size()); ++item)
            checkedRows += m_list.GetCheck(item) ? 1 : 0;
        wait->SetProgressRange(static_cast<int>(checkedRows));
        written = WriteProductExport(*m_pProducts, checked, *format, m_sProductExportFilename,
                                     [&](long count) { wait->SetProgressPos(static_cast<int>(count)); });
        // The export works on the shared recordset, so afterwards the recordset is moved back to
        // the selected product.
        const Row* selected = RowAt(SelectedItem());
        PositionOnProduct(selected ? selected->nID : -1);
    });
    if (written < 0) {
        CString text;
        text.Format("Unable to open %s", m_sProductExportFilename.GetString());
        MessageBoxA(GetSafeHwnd(), text, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString question;
    question.Format("%ld products were exported to %s\n\nDo you want to open the exported file?", written,
                    m_sProductExportFilename.GetString());
    if (MessageBoxA(GetSafeHwnd(), question, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CSelectProgramDlg viewer(m_sProductExportFilename, "ViewExportedProductsFile",
                             "Select program to open exported file", CString(), this);
    viewer.DoModal();
}

// The window gets the ids as they are now, so later changes to the checks do not reach it.
// m_bChanged decides on the refresh, not the way the window was closed.
void CProductManagerDlg::OnStockSettings() {
    CUpdateProductsDlg window(CheckedProductList(), this);
    window.DoModal();
    if (window.m_bChanged)
        Refresh();
}

void CProductManagerDlg::OnVAT() {
    CVATAdjustmentDlg window(CheckedProductList(), this);
    window.DoModal();
    if (window.m_bChanged)
        Refresh();
}

// This window gets no product list, so it does not depend on the checks.
void CProductManagerDlg::OnAddStock() {
    CAddStockDlg window(this);
    window.DoModal();
    if (window.m_bStockAdded)
        Refresh();
}

// Walks the shared recordset from the start and leaves it on the first record with this id. If
// there is none, it ends up past the last record.
void CProductManagerDlg::PositionOnProduct(long productId) {
    for (m_pProducts->MoveFirst(); !m_pProducts->IsEOF(); m_pProducts->MoveNext())
        if (m_pProducts->m_nID == productId)
            return;
}

// Runs from OnOK only, so a cancelled window leaves the stored settings alone. The column widths
// come from the list itself, so its window must still exist.
void CProductManagerDlg::SaveSettings() {
    CRegistryKey registry;
    for (int column = 0; column < m_list.GetColumnCount(); ++column)
        registry.WriteLong(RegKeyOrderProcessing, kColumnWidths, ColumnWidthName(column),
                           m_list.GetColumnWidth(column));
    registry.WriteLong(RegKeyOrderProcessing, "", "Custom2SortField", g_nSortColumn);
    registry.WriteBool(RegKeyOrderProcessing, "", "Custom2SortOrder", g_bSortDescending);
    registry.WriteBool(RegKeyOrderProcessing, "", "ProductDeleted", m_bProductDeleted);
    // A picker started without the saved filter text, so storing its own would wipe out the
    // manager's.
    if (m_bManagerMode) {
        registry.WriteString(RegKeyOrderProcessing, "", "FilterText", m_sFilterText);
        registry.WriteLong(RegKeyOrderProcessing, "", "FilterChoice", m_nFilterChoice);
    }
    registry.WriteLong(RegKeyOrderProcessing, "", "ProductImportType", m_nProductImportType);
    registry.WriteString(RegKeyOrderProcessing, "", "ProductImportFilename", m_sProductImportFilename);
    registry.WriteLong(RegKeyOrderProcessing, "", "ProductImportOverwrite", m_nProductImportOverwrite);
    registry.WriteBool(RegKeyOrderProcessing, "", "ProductImportUpdate", m_bProductImportUpdate);
    registry.WriteLong(RegKeyOrderProcessing, "", "ProductExportType", m_nProductExportType);
    registry.WriteString(RegKeyOrderProcessing, "", "ProductExportFilename", m_sProductExportFilename);
}

void CProductManagerDlg::OnOK() {
    UpdateData(TRUE);
    // Controls are compared by window handle. When the button itself was clicked it has the focus,
    // so none of the tests below match and the window closes.
    CWnd* focus = CWnd::GetFocus();
    const HWND focused = focus ? focus->GetSafeHwnd() : nullptr;
    auto has = [&](int id) {
        CWnd* control = GetDlgItem(id);
        return control && focused && control->GetSafeHwnd() == focused;
    };
    // Enter acts on the field it was pressed in.
    if (has(IDC_PM_FIND_TEXT)) {
        OnFind();
        return;
    }
    if (has(IDC_PM_FILTER_TEXT)) {
        FillList();
        return;
    }
    // Enter in the list opens the product in a manager. In a picker it falls through and picks the
    // row.
    if (has(IDC_PM_LIST) && m_bManagerMode) {
        OnEdit();
        return;
    }
    const Row* picked = RowAt(SelectedItem());
    // A picker with no row selected stays open, as there is nothing to return.
    if (!m_bManagerMode && !picked)
        return;
    RunReported(kProductManagerTitle, [&] {
        SetErrorStep(-10);
        SaveSettings();
        // This position is the picker's answer: the caller finds the chosen product as the current
        // record.
        if (!m_bManagerMode)
            PositionOnProduct(picked->nID);
    });
    // Outside the block, so the window closes even when the settings could not be saved.
    EndDialog(IDOK);
}
