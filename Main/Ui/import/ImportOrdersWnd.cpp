/*
 * Shows the order import types of a site with their options, and lets the user add, edit, delete
 * and run them. The values live in the CImportOrdersDlg controller: TakeDialogData reads the
 * controls into it and ShowDialogData writes them back, so a handler that changes a field takes
 * first and shows afterwards. A list row carries the index of its record in m_Types, and
 * m_nSelectedType holds that index, not the row. Selecting another type saves the options of the
 * one being left before loading the next. While open, the window is the controller's m_pWindowSide
 * and has its log box attached to g_Log; the destructor undoes both.
 */
#include "Main/Ui/import/ImportOrdersWnd.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/FolderBrowser.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/PromptForFilenameDlg.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/import/CorvexImportOptionsDlg.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Main/Ui/import/ImportProductsDlg.h"
#include "Main/Ui/import/ImportTypeAmazonSCDlg.h"
#include "Main/Ui/import/ImportTypeEbayDlg.h"
#include "Main/Ui/import/ImportTypeNativeDlg.h"
#include "Main/Ui/import/NativeImportOptionsDlg.h"
#include "Main/Ui/import/SelectImportTypeDlg.h"
#include "Main/Ui/import/TypeOptionsOpeners.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/ImportRequest.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/Process.h"
#include "Platform/Win/System.h"

#include <QHeaderView>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr const char* kImportOrdersTitle = "Import Orders Dialog Error";
// Registry subkey that holds the column widths and the last selected row of a site.
constexpr const char* kFnkd = "\\FNKD";
constexpr UINT_PTR kTimerId = 1;

struct Column {
    const char* heading;
    int defaultWidth;
};
// The position in this table is the column number that ShowRow writes to and that ColumnWidthName
// puts in the registry, so moving an entry means changing ShowRow too and gives saved widths to
// other headings.
const Column kColumns[CImportOrdersWnd::kColumnCount] = {
    {"Name", 140},        {"Order type", 140},     {"Import file", 147},
    {"Import date", 104}, {"Orders imported", 86}, {"Prompt for file?", 82},
};

// The stored default, or wider where this display's font needs more for the heading.
int DefaultColumnWidth(const CListCtrl& list, const Column& column) {
    const QTreeWidget* tree = list.GetTreeWidget();
    if (!tree)
        return column.defaultWidth;
    const QHeaderView* header = tree->header();
    // The heading's text width plus a margin on both sides. If "Orders imported" measured 90 with
    // margins of 4, it would need 98 and open at 98 instead of 86; if it needed 80, the default of
    // 86 would stand.
    const int needed = header->fontMetrics().horizontalAdvance(column.heading) +
                       2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return std::max(column.defaultWidth, needed);
}

CString ColumnWidthName(int column) {
    CString name;
    // Columns count from zero, so the names run from ColWidthI0 to ColWidthI5.
    name.Format("ColWidthI%d", column);
    return name;
}

CString LastTypeName(const CString& site) {
    // The site is part of the name, so sites remember their rows separately: a site called North
    // uses "Last TypeNorth".
    return "Last Type" + site;
}

// An options box and the boxes it switches on.
struct MasterBox {
    int master;
    std::vector<int> followers;
};
// UpdateControls enables the followers while their master is ticked. A new master also belongs in
// the constructor's list for OnOptionClicked, or its followers would not react to the click.
const MasterBox kMasterBoxes[] = {
    {IDC_IMPORT_BACKUP_ON, {IDC_IMPORT_BACKUP_DIR, IDC_IMPORT_BROWSE_BACKUP}},
    {IDC_IMPORT_ADJUST_VAT, {IDC_IMPORT_VAT, IDC_IMPORT_SHIP_VAT}},
    {IDC_IMPORT_PROCESS_SELECT,
     {IDC_IMPORT_PROCESS_SHIP, IDC_IMPORT_PROCESS_UNSHIP, IDC_IMPORT_PROCESS_PAID, IDC_IMPORT_PROCESS_INVOICE,
      IDC_IMPORT_PROCESS_PACKING, IDC_IMPORT_PROCESS_PICKING, IDC_IMPORT_PROCESS_FORMAT, IDC_IMPORT_COLOUR}},
    {IDC_IMPORT_USE_INVOICE, {IDC_IMPORT_NEXT_INVOICE, IDC_IMPORT_INVOICE_INC}},
    {IDC_IMPORT_PRODUCTS,
     {IDC_IMPORT_PRODUCT_OVERWRITE, IDC_IMPORT_PRODUCT_STOCK, IDC_IMPORT_PRODUCT_SECTION}},
    {IDC_IMPORT_SKU_AUTO, {IDC_IMPORT_SKU_VALUE}},
};

// The order types whose options windows the channels own; a program without the channels' windows
// installed says so.
bool HasChannelOptionsWindow(int orderType) {
    // Asked after OpenTypeOptions has declined a type. Types 6 and 9 are absent because
    // ShowTypeOptions opens their windows itself before that.
    switch (orderType) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 8:
    case 10:
    case 11:
    case 13:
        return true;
    default:
        return false;
    }
}

QPixmap Swatch(long rgb) {
    QPixmap pixmap(16, 12);
    // The number holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green
    // 128 and blue 255.
    pixmap.fill(QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                       static_cast<int>((rgb >> 16) & 0xFF)));
    return pixmap;
}

} // namespace

CImportOrdersWnd::CImportOrdersWnd(CImportOrdersDlg& controller, CWnd* parent)
    : CResizableDialog(ImportDialogTemplate(IDD_IMPORT_ORDERS), parent), m_controller(controller) {
    InstallProductImportWindow();
    // Turns a member function into a click handler that runs inside RunReported. The inner lambda
    // copies the member pointer, because it is called long after this helper and its argument are
    // gone.
    auto reported = [this](void (CImportOrdersWnd::*handler)()) {
        return [this, handler] { RunReported(kImportOrdersTitle, [&] { (this->*handler)(); }); };
    };
    On(BN_CLICKED, IDC_IMPORT_RUN, [this] {
        m_controller.AutoImportType();
        UpdateControls();
    });
    On(NM_DBLCLK, IDC_IMPORT_TYPES, reported(&CImportOrdersWnd::EditImportTypeRow));
    On(BN_CLICKED, IDC_IMPORT_ADD_TYPE, reported(&CImportOrdersWnd::AddImportType));
    On(BN_CLICKED, IDC_IMPORT_EDIT_TYPE, reported(&CImportOrdersWnd::EditImportTypeRow));
    On(BN_CLICKED, IDC_IMPORT_DELETE_TYPE, reported(&CImportOrdersWnd::DeleteImportType));
    On(BN_CLICKED, IDC_IMPORT_TYPE_OPTIONS, reported(&CImportOrdersWnd::ShowTypeOptions));
    On(BN_CLICKED, IDC_IMPORT_RUN_SCHEDULER, reported(&CImportOrdersWnd::OnRunScheduler));
    On(BN_CLICKED, IDC_IMPORT_CENTRAL_IDS, reported(&CImportOrdersWnd::OnResetNumbers));
    On(BN_CLICKED, IDC_IMPORT_STOP_AMAZON, reported(&CImportOrdersWnd::OnStopRetrieval));
    On(BN_CLICKED, IDC_IMPORT_STORE_CLOSE, reported(&CImportOrdersWnd::OnStoreAndClose));
    On(BN_CLICKED, IDC_IMPORT_BROWSE_BACKUP, reported(&CImportOrdersWnd::OnBrowseBackup));
    On(BN_CLICKED, IDC_IMPORT_COPY_LAST, reported(&CImportOrdersWnd::OnCopyLastRun));
    On(BN_CLICKED, IDC_IMPORT_SEPARATE, reported(&CImportOrdersWnd::OnSeparateSettings));
    On(LVN_ITEMCHANGED, IDC_IMPORT_TYPES, [this](const CNotify& notify) { OnTypeListChanged(notify); });
    for (int id : {IDC_IMPORT_BACKUP_ON, IDC_IMPORT_ADJUST_VAT, IDC_IMPORT_USE_INVOICE,
                   IDC_IMPORT_PROCESS_SELECT, IDC_IMPORT_PRODUCTS, IDC_IMPORT_SKU_AUTO})
        On(BN_CLICKED, id, reported(&CImportOrdersWnd::OnOptionClicked));
    // The id is captured by value, so one handler serves both boxes of a pair and knows which of
    // them was clicked.
    for (int id : {IDC_IMPORT_PROCESS_SHIP, IDC_IMPORT_PROCESS_UNSHIP})
        On(BN_CLICKED, id, [this, id] { OnShipPair(id); });
    for (int id : {IDC_IMPORT_UPDATE_ORDERS, IDC_IMPORT_OVERWRITE})
        On(BN_CLICKED, id, [this, id] { OnUpdatePair(id); });
}

CImportOrdersWnd::~CImportOrdersWnd() {
    // Puts the earlier side back only if this window is still the registered one; otherwise a side
    // set since then would be lost.
    if (m_controller.m_pWindowSide == this)
        m_controller.m_pWindowSide = m_pPreviousSide;
    // A box left attached would be written to after the window is gone.
    m_logAttachment.reset();
    // The flag outlives this window in the controller, so it is cleared for a later run or window.
    m_controller.m_bWindowInitialised = false;
}

BOOL CImportOrdersWnd::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kImportOrdersTitle, [&] {
        // The members must be bound to their controls before the calls on them below can reach
        // anything.
        m_TypeList.SubclassDlgItem(IDC_IMPORT_TYPES, this);
        m_TypeList.SetExtendedStyle(m_TypeList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        m_lbLog.SubclassDlgItem(IDC_IMPORT_LOG, this);
        m_cbColour.SubclassDlgItem(IDC_IMPORT_COLOUR, this);
        m_cbTaxModel.SubclassDlgItem(IDC_IMPORT_TAX_MODEL, this);
        m_lblHeading.SubclassDlgItem(IDC_IMPORT_LABEL, this);
        m_lblSummary.SubclassDlgItem(IDC_IMPORT_SUMMARY, this);
        // The order matters: the blue shading further down goes to the first two, the run and the
        // store and close buttons, and ShowImportResult recolours from the second one on. The list
        // needs an id for each entry of m_ShadedButtons.
        const int shaded[] = {IDC_IMPORT_RUN, IDC_IMPORT_STORE_CLOSE, IDC_IMPORT_RUN_SCHEDULER, IDOK};
        for (size_t i = 0; i < m_ShadedButtons.size(); ++i)
            m_ShadedButtons[i].SubclassDlgItem(static_cast<UINT>(shaded[i]), this);
        InitLayout({{IDC_IMPORT_TYPES, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDC_IMPORT_LABEL, ANCHOR_WIDEN},
                    {IDC_IMPORT_LOG, ANCHOR_DOWN | ANCHOR_WIDEN},
                    {IDC_IMPORT_SUMMARY, ANCHOR_DOWN | ANCHOR_WIDEN},
                    {IDC_IMPORT_COPY_LAST, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDC_IMPORT_RUN, ANCHOR_DOWN},
                    {IDC_IMPORT_STOP_AMAZON, ANCHOR_DOWN},
                    {IDC_IMPORT_RUN_SCHEDULER, ANCHOR_DOWN},
                    {IDC_IMPORT_STORE_CLOSE, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});

        // A width saved by SaveWindowSettings wins over the default worked out for this display.
        CRegistryKey key;
        for (int i = 0; i < kColumnCount; ++i)
            m_TypeList.InsertColumn(
                i, kColumns[i].heading, LVCFMT_LEFT,
                static_cast<int>(key.ReadLong(RegKeyOrderProcessing, kFnkd, ColumnWidthName(i),
                                              DefaultColumnWidth(m_TypeList, kColumns[i]))));
        FillTypeList();
        ShowAssistantMessage(COrderListDelete::kPurgeHint);

        int row = static_cast<int>(
            key.ReadLong(RegKeyOrderProcessing, kFnkd, LastTypeName(m_controller.m_sSite), 0));
        // The stored number is a row, which may no longer exist once types have been deleted: 5
        // with three rows left falls back to row 0.
        if (row < 0 || row >= m_TypeList.GetItemCount())
            row = 0;
        if (m_TypeList.GetItemCount() > 0) {
            m_controller.m_nSelectedType = static_cast<int>(m_TypeList.GetItemData(row));
            // Selecting the row can call OnTypeListChanged. With m_bWindowInitialised not yet set,
            // that just notes the record, so no options are saved before any have been loaded.
            m_TypeList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_TypeList.EnsureVisible(row);
        } else {
            m_controller.m_nSelectedType = -1;
        }

        m_lblHeading.SetBkColour(RGB(255, 255, 151));
        m_lblHeading.SetFontFace("Arial", 12);
        m_lblHeading.SetBold(TRUE);
        m_lblSummary.SetTextColour(RGB(255, 0, 0));
        m_lblSummary.SetFontFace("Arial", 12);
        m_lblSummary.SetBold(TRUE);
        for (size_t i = 0; i < 2; ++i)
            m_ShadedButtons[i].SetBackgroundShading(CHoverButton::DIAGONAL_SHADE, 8, 20, 5, RGB(55, 55, 255));
        m_cbTaxModel.AddString("Order Total");
        m_cbTaxModel.AddString("Total Tax");
        // The window's own model is handed on from now on, not the "none chosen" of a run without it.
        m_controller.m_bWindowInitialised = true;
        m_controller.LoadTypeOptions();
        // DoDataExchange copies the stored model to the selection only when reading the controls,
        // so the first copy has to be made here.
        m_controller.m_nTaxModelSelection = m_controller.m_nStoredTaxModel;
        ShowDialogData();
        ShowAssistantMessage(
            "If you want to use different order import options for each order type tick the box under the "
            "import types box");

        // The list draws an entry's text only beside a picture; the first entry's is never drawn.
        QPixmap none(16, 12);
        none.fill(Qt::transparent);
        m_cbColour.AddItem("No colour", none);
        // "No colour" takes row 0, so the colour at index n of GetColours sits in row n + 1, which
        // SaveWindowSettings relies on. A colour that is no longer in the list leaves row 0
        // selected.
        int colourRow = 0;
        if (CWendleOrdersDlg* orders = m_controller.m_pOrdersWindow) {
            for (const ColourEntry& entry : orders->GetColours()) {
                const int added = m_cbColour.AddItem(entry.strName, Swatch(entry.nRGB));
                if (entry.nColourSeq == m_controller.m_nProcessColour)
                    colourRow = added;
            }
        }
        m_cbColour.SetCurSel(colourRow);

        // The earlier side is kept before this window takes its place, for the destructor to put
        // back.
        m_pPreviousSide = m_controller.m_pWindowSide;
        m_controller.m_pWindowSide = this;
        m_logBox.Attach(m_lbLog);
        // The box is attached before the waiting report is looked for, so that the line about it
        // appears in this window too.
        m_logAttachment.emplace(g_Log, &m_logBox, CLogFile::kListLimit, std::nullopt);
        WaitingAmazonReport report;
        if (FindWaitingAmazonReport(report)) {
            CString line;
            line.Format("AmazonSC: You can now import order information (from orders file %s)",
                        report.path.GetString());
            g_Log.AddLine(line);
        }
        // Works out the next invoice number and product code for display. It reads the controls
        // first, so it has to come after ShowDialogData has filled them.
        OnResetNumbers();
        // OnTimer looks every five seconds whether an Amazon download has ended.
        SetTimer(kTimerId, 5000);
        UpdateControls();
    });
    return TRUE;
}

void CImportOrdersWnd::DoDataExchange(CDataExchange* pDX) {
    // The controls exchange straight with the controller's fields, with no copy in the window.
    // UpdateData(TRUE) therefore changes the controller at once, and UpdateData(FALSE) replaces
    // whatever was typed since the last read.
    CImportOrdersDlg& c = m_controller;
    DDX_Check(pDX, IDC_IMPORT_BACKUP_ON, c.m_bBackupOn);
    DDX_Check(pDX, IDC_IMPORT_CONFIRM, c.m_bConfirmEachOrder);
    DDX_Check(pDX, IDC_IMPORT_OVERWRITE, c.m_bOverwriteExisting);
    DDX_Text(pDX, IDC_IMPORT_LABEL, c.m_sLabelText);
    DDX_Text(pDX, IDC_IMPORT_BACKUP_DIR, c.m_sBackupDir);
    DDX_Check(pDX, IDC_IMPORT_ADJUST_VAT, c.m_bAdjustForVat);
    DDX_Text(pDX, IDC_IMPORT_VAT, c.m_dVatPercentage);
    DDX_Check(pDX, IDC_IMPORT_VERBOSE, c.m_bVerboseLogging);
    DDX_Check(pDX, IDC_IMPORT_USE_INVOICE, c.m_bUseInvoiceNumber);
    // The tick goes to m_bCentralisedIdsFlag; OnResetNumbers, which a click on this box runs,
    // passes it on to m_bCentralisedIds before asking for numbers.
    DDX_Check(pDX, IDC_IMPORT_CENTRAL_IDS, c.m_bCentralisedIdsFlag);
    DDX_Text(pDX, IDC_IMPORT_NEXT_INVOICE, c.m_sNextInvoiceNumber);
    DDX_Check(pDX, IDC_IMPORT_UPDATE_ORDERS, c.m_bUpdateOrders);
    DDX_Text(pDX, IDC_IMPORT_CURRENCY, c.m_sDefaultImportCurrency);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_SELECT, c.m_bProcessSelect);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_SHIP, c.m_bProcessShip);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_PAID, c.m_bProcessPaid);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_INVOICE, c.m_bProcessInvoice);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_PACKING, c.m_bProcessPackingList);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_PICKING, c.m_bProcessPickingList);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_FORMAT, c.m_bProcessFormatAddress);
    DDX_Check(pDX, IDC_IMPORT_PROCESS_UNSHIP, c.m_bProcessUnship);
    DDX_Text(pDX, IDC_IMPORT_INVOICE_INC, c.m_nInvoiceIncrement);
    DDX_Check(pDX, IDC_IMPORT_PRODUCTS, c.m_bImportProductDetails);
    DDX_Check(pDX, IDC_IMPORT_PRODUCT_OVERWRITE, c.m_bOverwriteProducts);
    DDX_Check(pDX, IDC_IMPORT_PRODUCT_STOCK, c.m_bUpdateStockFromProducts);
    DDX_Text(pDX, IDC_IMPORT_PRODUCT_SECTION, c.m_sProductSection);
    DDX_Check(pDX, IDC_IMPORT_SKU_AUTO, c.m_bAutoProductCode);
    DDX_Text(pDX, IDC_IMPORT_SKU_VALUE, c.m_sNextProductCode);
    DDX_Check(pDX, IDC_IMPORT_SHIP_VAT, c.m_bAdjustShipVat);
    DDX_Check(pDX, IDC_IMPORT_PRODUCT_VAT, c.m_bUseProductVat);
    DDX_Check(pDX, IDC_IMPORT_SEPARATE, c.m_bSeparateSettings);
    int taxModel = static_cast<int>(c.m_nStoredTaxModel);
    DDX_CBIndex(pDX, IDC_IMPORT_TAX_MODEL, taxModel);
    if (pDX->m_bSaveAndValidate) {
        // With nothing selected the index is -1, which is kept as 0, the first model. Any other
        // choice is stored as it is and also becomes the current selection.
        c.m_nStoredTaxModel = taxModel < 0 ? 0 : taxModel;
        c.m_nTaxModelSelection = c.m_nStoredTaxModel;
    }
}

void CImportOrdersWnd::TakeDialogData() {
    // The controller may call this side when no window exists; the fields then simply keep their
    // values.
    if (GetSafeHwnd())
        UpdateData(TRUE);
}

void CImportOrdersWnd::ShowDialogData() {
    if (!GetSafeHwnd())
        return;
    UpdateData(FALSE);
    // The selected type's row is redrawn along with the options. A type that is not listed has no
    // row and is passed over.
    const int row = RowOfRecord(m_controller.m_nSelectedType);
    if (row >= 0)
        ShowRow(row, m_controller.m_Types.records[m_controller.m_nSelectedType]);
}

void CImportOrdersWnd::FillTypeList() {
    // While this is set, OnTypeListChanged ignores the notifications that clearing and filling the
    // list can cause, so no options are saved or loaded meanwhile.
    m_bLoadingList = true;
    m_TypeList.DeleteAllItems();
    const ImportTypeTable& table = m_controller.m_Types;
    for (int i = 0; i < table.count; ++i) {
        const CImportTypeRecord& record = table.records[i];
        // Skipped records make rows and record indexes differ: with records 0, 1 and 2 and record
        // 1 inactive, row 1 shows record 2. That is why the index is stored as item data and
        // looked up through RowOfRecord.
        if (!record.m_bActive || record.m_nOrderType == kOrderTypeEDirectory)
            continue;
        const int row = m_TypeList.InsertItem(m_TypeList.GetItemCount(), record.m_sName);
        m_TypeList.SetItemData(row, static_cast<DWORD_PTR>(i));
        ShowRow(row, record);
    }
    m_bLoadingList = false;
}

void CImportOrdersWnd::ShowRow(int row, const CImportTypeRecord& record) {
    m_TypeList.SetItemText(row, 0, record.m_sName);
    m_TypeList.SetItemText(row, 1, GetOrderTypeName(record.m_nOrderType));
    // A retrieval's settings carry a password: the list names the kind of file only.
    m_TypeList.SetItemText(row, 2, record.m_sFile.Left(1) == "#" ? CString("(fetched)") : record.m_sFile);
    // DefaultLastImportTime stands for a type that has not been imported yet; other times are
    // written in the format of the current locale.
    m_TypeList.SetItemText(row, 3,
                           record.m_tLastImport == DefaultLastImportTime()
                               ? CString("Never")
                               : record.m_tLastImport.Format("%c"));
    CString count;
    count.Format("%ld", record.m_nOrdersImported);
    m_TypeList.SetItemText(row, 4, count);
    m_TypeList.SetItemText(row, 5, record.m_bPromptForFile ? "Y" : "N");
}

int CImportOrdersWnd::RowOfRecord(int record) const {
    // Checked before the cast, which would turn -1 into a huge unsigned value and search for that.
    // Callers take a negative result as "not in the list".
    if (record < 0)
        return -1;
    return m_TypeList.FindItemByData(static_cast<DWORD_PTR>(record));
}

void CImportOrdersWnd::OnTypeListChanged(const CNotify& notify) {
    // One click can bring several notifications: for the row losing the selection, the row gaining
    // it and changes of focus. Only a row going from unselected to selected passes.
    if (m_bLoadingList || notify.item < 0 || !(notify.newState & LVIS_SELECTED) ||
        (notify.oldState & LVIS_SELECTED))
        return;
    RunReported(kImportOrdersTitle, [&] {
        const int record = static_cast<int>(m_TypeList.GetItemData(notify.item));
        if (!m_controller.m_bWindowInitialised) {
            m_controller.m_nSelectedType = record;
            return;
        }
        if (record == m_controller.m_nSelectedType)
            return;
        // The options on screen belong to the type being left.
        TakeDialogData();
        // The save has to come while m_nSelectedType still names the old type; after the switch
        // the options on screen would be stored for the wrong one.
        m_controller.SaveTypeOptions();
        m_controller.m_nSelectedType = record;
        m_controller.LoadTypeOptions();
        ShowDialogData();
        UpdateControls();
    });
}

void CImportOrdersWnd::OnOptionClicked() {
    TakeDialogData();
    UpdateControls();
}

void CImportOrdersWnd::OnSeparateSettings() {
    const bool separate = IsDlgButtonChecked(IDC_IMPORT_SEPARATE) == BST_CHECKED;
    TakeDialogData();
    // TakeDialogData has already put the new tick into the field, so it is turned back for the
    // save. On ticking the box, the options on screen are saved with the flag off, as they were
    // loaded, and the type's own are then loaded with it on. Unticking goes the other way round.
    m_controller.m_bSeparateSettings = !separate;
    m_controller.SaveTypeOptions();
    m_controller.m_bSeparateSettings = separate;
    m_controller.LoadTypeOptions();
    ShowDialogData();
    UpdateControls();
}

void CImportOrdersWnd::OnShipPair(int clicked) {
    const int other =
        clicked == IDC_IMPORT_PROCESS_SHIP ? IDC_IMPORT_PROCESS_UNSHIP : IDC_IMPORT_PROCESS_SHIP;
    // Shipping and unshipping exclude each other, but both may be off: clearing one box does not
    // tick the other.
    if (IsDlgButtonChecked(clicked) == BST_CHECKED)
        CheckDlgButton(other, BST_UNCHECKED);
    TakeDialogData();
}

void CImportOrdersWnd::OnUpdatePair(int clicked) {
    const int other = clicked == IDC_IMPORT_UPDATE_ORDERS ? IDC_IMPORT_OVERWRITE : IDC_IMPORT_UPDATE_ORDERS;
    // Updating and overwriting existing orders exclude each other in the same way, and with
    // neither ticked both fields are false.
    if (IsDlgButtonChecked(clicked) == BST_CHECKED)
        CheckDlgButton(other, BST_UNCHECKED);
    TakeDialogData();
    UpdateControls();
}

void CImportOrdersWnd::UpdateControls() {
    if (!GetSafeHwnd())
        return;
    const int selected = m_controller.m_nSelectedType;
    const bool hasType = selected >= 0 && selected < m_controller.m_Types.count;
    const int orderType = hasType ? m_controller.m_Types.records[selected].m_nOrderType : 0;
    const CString typeName = hasType ? GetOrderTypeName(orderType) : CString();
    CString text;
    text.Format("&Import %s orders", typeName.GetString());
    SetDlgItemText(IDC_IMPORT_RUN, text);
    // The field is set along with the control because DoDataExchange writes the label from it;
    // otherwise the next ShowDialogData would bring the old heading back.
    m_controller.m_sLabelText.Format("Importing %s orders into %s", typeName.GetString(),
                                     m_controller.m_sSite.GetString());
    SetDlgItemText(IDC_IMPORT_LABEL, m_controller.m_sLabelText);
    SetDlgItemText(IDC_IMPORT_ADJUST_VAT, orderType == 5 ? "Split VAT out &" : "Split VAT out at &");

    // A report still awaited and a download in progress both block the list's buttons and enable
    // the stop button. When idle, adding works even with no type selected; the other four need
    // one.
    const bool amazonBusy = IsAmazonReportPending() || IsAmazonRetrievalBusy();
    for (int id : {IDC_IMPORT_RUN, IDC_IMPORT_ADD_TYPE, IDC_IMPORT_EDIT_TYPE, IDC_IMPORT_DELETE_TYPE,
                   IDC_IMPORT_TYPE_OPTIONS})
        GetDlgItem(id)->EnableWindow(!amazonBusy && (hasType || id == IDC_IMPORT_ADD_TYPE));
    GetDlgItem(IDC_IMPORT_STOP_AMAZON)->EnableWindow(amazonBusy);
    for (const MasterBox& box : kMasterBoxes) {
        // Reads the boxes on screen, not the controller, so a handler that loads other options
        // calls ShowDialogData before UpdateControls.
        const bool on = IsDlgButtonChecked(box.master) == BST_CHECKED;
        for (int id : box.followers)
            GetDlgItem(id)->EnableWindow(on);
    }
    // The scheduler is a separate program, recognised by the title of its window; while that is
    // found, it cannot be started again from here.
    GetDlgItem(IDC_IMPORT_RUN_SCHEDULER)
        ->EnableWindow(FindWindowByTitle(CString(), kSchedulerTitle) == nullptr);
}

void CImportOrdersWnd::ShowProducts(const CString& filter) {
    RunReported(kImportOrdersTitle, [&] {
        // The order of these locals matters: they are destroyed in reverse, so the manager window
        // goes before the product set it shows, and the set before its database.
        CDBAccess database;
        CDBProductDetails products(&database.GetDatabase());
        // The filter becomes part of the query that Open runs, so it must be set before.
        products.m_strFilter = filter;
        products.Open();
        CProductManagerDlg manager(&products, &database, true, this);
        manager.DoModal();
    });
}

void CImportOrdersWnd::AskAssistantQuestion(const CString& message, bool& answer) {
    ShowAssistantMessage(message, &answer);
}

void CImportOrdersWnd::ShowImportResult(int record, long count, const CString& summary) {
    const int row = RowOfRecord(record);
    if (row >= 0) {
        ShowRow(row, m_controller.m_Types.records[record]);
        CString text;
        text.Format("%ld", count);
        // Replaces the record's own count, which ShowRow has just written to this column, with the
        // number passed in for this import.
        m_TypeList.SetItemText(row, 4, text);
    }
    SetDlgItemText(IDC_IMPORT_SUMMARY, summary);
    // Starts at 1 to leave the run button blue; store and close, the scheduler and OK turn green.
    for (size_t i = 1; i < m_ShadedButtons.size(); ++i) {
        m_ShadedButtons[i].SetBackgroundShading(CHoverButton::DIAGONAL_SHADE, 8, 20, 30, RGB(0, 200, 0));
        m_ShadedButtons[i].SetTextColour(RGB(0, 100, 0));
    }
    m_bSuccessShown = true;
}

bool CImportOrdersWnd::PromptForFile(CString& file, int orderType) {
    // The given name is the prompt's starting value, and the caller's string is replaced only
    // after OK.
    CPromptForFilenameDlg prompt(file, orderType, this);
    if (prompt.DoModal() != IDOK)
        return false;
    file = prompt.m_strFileName;
    return true;
}

void CImportOrdersWnd::EditImportTypeRow() {
    // The constructor's wrapper takes handlers that return nothing, so this drops the result that
    // AddImportType needs.
    EditImportType();
}

bool CImportOrdersWnd::EditImportType() {
    const int selected = m_controller.m_nSelectedType;
    const int row = RowOfRecord(selected);
    if (row < 0)
        return false;
    CImportTypeRecord& record = m_controller.m_Types.records[selected];
    // A type of this kind is edited through its options window. The result is false although the
    // window was shown, which AddImportType allows for.
    if (record.m_nOrderType == 9) {
        ShowTypeOptions();
        return false;
    }
    const CString typeName = GetOrderTypeName(record.m_nOrderType);
    // The windows share a base class, so the code after the switch reads the name, file and prompt
    // flag the same way whichever was opened.
    std::unique_ptr<CImportTypeDlg> dialog;
    switch (record.m_nOrderType) {
    case 0:
    case 6:
        dialog = std::make_unique<CImportTypeNativeDlg>(typeName, record.m_sFile, record.m_bPromptForFile,
                                                        record.m_sName, this);
        break;
    case 1:
        dialog = std::make_unique<CImportTypeEbayDlg>(typeName, record.m_sFile, record.m_bPromptForFile,
                                                      record.m_sName, this);
        break;
    case 3:
        dialog = std::make_unique<CImportTypeAmazonSCDlg>(typeName, record.m_sFile, record.m_bPromptForFile,
                                                          record.m_sName, this);
        break;
    default:
        // The channels whose file may be fetched over FTP get the window with the FTP settings.
        if (FetchesOverFtp(record.m_nOrderType))
            dialog = std::make_unique<CImportTypeNativeDlg>(typeName, record.m_sFile, record.m_bPromptForFile,
                                                            record.m_sName, this);
        else
            dialog = std::make_unique<CImportTypeDlg>(typeName, record.m_sFile, record.m_bPromptForFile,
                                                      record.m_sName, IDD_IMPORT_TYPE, this);
        break;
    }
    if (dialog->DoModal() != IDOK)
        return false;
    // The record is written only after OK, so cancelling leaves it as it was.
    record.m_sName = dialog->m_sName;
    record.m_sFile = dialog->m_sFile;
    record.m_bPromptForFile = dialog->m_bPromptForFile;
    if (dialog->m_nOrderType != record.m_nOrderType) {
        // The options numbered for the old order type are not the new one's.
        record.m_nOrderType = dialog->m_nOrderType;
        record.m_nSettingsNumber = m_controller.NextSettingsNumber();
        UpdateControls();
    }
    ShowRow(row, record);
    return true;
}

void CImportOrdersWnd::AddImportType() {
    CSelectImportTypeDlg choose(this);
    if (choose.DoModal() != IDOK)
        return;
    const int record = m_controller.AddImportType(choose.m_nOrderType, choose.m_sTypeName, CString(), false);
    if (record < 0) {
        MessageBoxA(GetSafeHwnd(), "No more import types can be added", AfxGetAppName(), MB_OK);
        return;
    }
    m_bLoadingList = true;
    const int row = m_TypeList.InsertItem(m_TypeList.GetItemCount(), choose.m_sTypeName);
    m_TypeList.SetItemData(row, static_cast<DWORD_PTR>(record));
    ShowRow(row, m_controller.m_Types.records[record]);
    // Cleared before the row is selected, because that selection has to go through
    // OnTypeListChanged: it saves the previous type's options and makes the new record the
    // selected one, which EditImportType and ShowTypeOptions then work on.
    m_bLoadingList = false;
    // Set before the windows open, since ShowTypeOptions passes the flag and the shop format on to
    // the options window; cleared again once they have closed.
    m_controller.m_bAddingType = true;
    m_controller.m_nAddingOrderType = choose.m_nShopFormat;
    m_TypeList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_TypeList.EnsureVisible(row, FALSE);
    // A storefront type has no type window: its options window, which the edit opens, sets it up.
    const bool storefront = m_controller.m_Types.records[record].m_nOrderType == 9;
    // The edit must stay on the left of the "or": with the operands swapped, a storefront type
    // would be kept without its window ever opening.
    const bool kept = EditImportType() || storefront;
    // The new type's options follow, with the shop format chosen for it.
    if (kept && !storefront)
        ShowTypeOptions();
    m_controller.m_bAddingType = false;
    if (!kept) {
        // A type left without its own values is not added.
        m_controller.DeleteImportType(record);
        // The row can still be found after its record is deleted, because RowOfRecord searches the
        // item data kept in the list.
        m_TypeList.DeleteItem(RowOfRecord(record));
        if (m_TypeList.GetItemCount() > 0)
            m_TypeList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        else
            m_controller.m_nSelectedType = -1;
    }
    UpdateControls();
}

void CImportOrdersWnd::DeleteImportType() {
    const int selected = m_controller.m_nSelectedType;
    const int row = RowOfRecord(selected);
    if (row < 0)
        return;
    CString question;
    question.Format("Do you want to delete the %s import type?",
                    m_controller.m_Types.records[selected].m_sName.GetString());
    // No, Cancel and closing the box all keep the type.
    if (MessageBoxA(GetSafeHwnd(), question.GetString(), AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION) !=
        IDYES)
        return;
    m_controller.DeleteImportType(selected);
    m_bLoadingList = true;
    m_TypeList.DeleteItem(row);
    m_bLoadingList = false;
    m_controller.m_nSelectedType = -1;
    if (m_TypeList.GetItemCount() > 0) {
        // The row that moved up into the gap is selected next, or the new last one: deleting row 2
        // of three leaves two rows, so row 1 is taken, while deleting row 0 selects row 0 again.
        const int next = row < m_TypeList.GetItemCount() ? row : m_TypeList.GetItemCount() - 1;
        m_controller.m_nSelectedType = static_cast<int>(m_TypeList.GetItemData(next));
        // Keeps OnTypeListChanged out of this selection, as it would first save the options still
        // on screen, which belonged to the deleted type. The new type's options are therefore
        // loaded and shown here directly.
        m_bLoadingList = true;
        m_TypeList.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_bLoadingList = false;
        m_controller.LoadTypeOptions();
        ShowDialogData();
    }
    UpdateControls();
}

void CImportOrdersWnd::ShowTypeOptions() {
    const int selected = m_controller.m_nSelectedType;
    if (selected < 0 || selected >= m_controller.m_Types.count)
        return;
    const CImportTypeRecord& record = m_controller.m_Types.records[selected];
    // The windows opened below get values from the controller, such as the VAT tick, so changes
    // not yet read must reach it first.
    TakeDialogData();
    if (record.m_nOrderType == 6) {
        // The shop format counts only while a type is being added; otherwise -1 is passed.
        CNativeImportOptionsDlg options(
            m_controller.m_bAdjustForVat, false, record.m_nSettingsNumber, m_controller.m_bAddingType,
            m_controller.m_bAddingType ? m_controller.m_nAddingOrderType : -1, this);
        options.DoModal();
        return;
    }
    if (record.m_nOrderType == 9) {
        CCorvexImportOptionsDlg options(record.m_nSettingsNumber, this);
        options.DoModal();
        return;
    }
    // True means that the type's window was opened; otherwise a message follows for the types that
    // should have one, and the rest end quietly.
    if (OpenTypeOptions(this, m_controller, record))
        return;
    if (HasChannelOptionsWindow(record.m_nOrderType)) {
        CString text;
        text.Format("The options of %s are not available", GetOrderTypeName(record.m_nOrderType).GetString());
        MessageBoxA(GetSafeHwnd(), text.GetString(), AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
    }
    // Order types 0, 2, 7 and 12 have none.
}

void CImportOrdersWnd::OnRunScheduler() {
    CString program = m_controller.m_sProgramFolder;
    // Adds the slash only where it is missing: "C:/Shop" becomes "C:/Shop/", while an empty folder
    // stays empty and leaves the bare program name.
    if (!program.IsEmpty() && program.Right(1) != "/")
        program += "/";
    program += kSchedulerProgram;
    HANDLE process = StartProgram(program, {}, m_controller.m_sProgramFolder);
    if (!process) {
        const CString text = "Unable to run " + program;
        // An unattended run has nobody to close a message box, so the text goes to the log
        // instead.
        if (m_controller.m_bUnattended)
            g_Log.AddLine(text);
        else
            MessageBoxA(GetSafeHwnd(), text.GetString(), AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
    } else {
        // Gives up only this program's handle to the process; the scheduler itself keeps running.
        CloseHandle(process);
        // The scheduler's window takes a moment to appear before the button can follow it.
        afx::SleepFor(std::chrono::milliseconds(2000));
    }
    UpdateControls();
}

void CImportOrdersWnd::OnResetNumbers() {
    // Numbers typed by the user and the centralised tick have to be in the controller before the
    // next numbers are worked out from them.
    TakeDialogData();
    CImportOrdersDlg& c = m_controller;
    c.m_bCentralisedIds = c.m_bCentralisedIdsFlag;
    // The two calls differ in the number passed and in the flag after it, which is true for the
    // invoice number and false for the product code.
    c.m_sNextInvoiceNumber =
        AllocateNextId(nullptr, c.m_sNextInvoiceNumber, true, c.m_bCentralisedIds, c.m_sProgramFolder, false);
    c.m_sNextProductCode =
        AllocateNextId(nullptr, c.m_sNextProductCode, false, c.m_bCentralisedIds, c.m_sProgramFolder, false);
    ShowDialogData();
}

void CImportOrdersWnd::OnStopRetrieval() {
    // UpdateControls counts a running download and an awaited report both as busy, so both must be
    // ended before the buttons come back.
    StopAmazonRetrieval();
    ClearAmazonReportPending();
    UpdateControls();
}

void CImportOrdersWnd::OnTimer(UINT_PTR id) {
    if (id != kTimerId)
        return;
    // A download that ended frees the buttons; its report is imported from the list by the user.
    if (TakeAmazonRetrievalEnded())
        UpdateControls();
}

void CImportOrdersWnd::OnBrowseBackup() {
    // Without this, ShowDialogData below would replace unread changes in the other controls with
    // the controller's older values.
    TakeDialogData();
    CFolderBrowser browser(m_controller.m_sBackupDir, 0, this);
    if (browser.DoModal() != IDOK)
        return;
    m_controller.m_sBackupDir = browser.GetFolder();
    ShowDialogData();
}

void CImportOrdersWnd::OnCopyLastRun() {
    // Copies the text the controller keeps of its last run, not the lines in the log box.
    CopyTextToClipboard(m_controller.m_sLastRunText.GetString());
}

void CImportOrdersWnd::SaveWindowSettings() {
    CRegistryKey key;
    for (int i = 0; i < kColumnCount; ++i)
        key.WriteLong(RegKeyOrderProcessing, kFnkd, ColumnWidthName(i), m_TypeList.GetColumnWidth(i));
    const int row = RowOfRecord(m_controller.m_nSelectedType);
    // Stores the row, as OnInitDialog expects, and not the record index. With no type selected, 0
    // is stored.
    key.WriteLong(RegKeyOrderProcessing, kFnkd, LastTypeName(m_controller.m_sSite), row < 0 ? 0 : row);
    // Stands unless a colour is chosen: "No colour" in row 0, no selection and a missing orders
    // window all leave -1.
    m_controller.m_nProcessColour = -1;
    const int colour = m_cbColour.GetCurSel();
    const CWendleOrdersDlg* orders = m_controller.m_pOrdersWindow;
    // Row 3 belongs to entry 2, as row 0 is "No colour". The size is compared again because the
    // list of colours may have changed since the box was filled.
    if (orders && colour > 0 && static_cast<size_t>(colour) <= orders->GetColours().size())
        m_controller.m_nProcessColour = orders->GetColours()[static_cast<size_t>(colour - 1)].nColourSeq;
    m_controller.SaveImportTypes();
}

void CImportOrdersWnd::OnStoreAndClose() {
    if (!UpdateData(TRUE))
        return;
    SaveWindowSettings();
    // Both this and OnOK end the dialog with IDOK; here m_bClosed is set as well, which tells the
    // two apart.
    m_controller.m_bClosed = true;
    EndDialog(IDOK);
}

void CImportOrdersWnd::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // OnOK is not wrapped by the constructor's helper, so it reports errors itself. EndDialog
    // stands outside, after the reported part.
    RunReported(kImportOrdersTitle, [&] { SaveWindowSettings(); });
    // Emptied on OK only; OnStoreAndClose leaves the ids in the controller.
    m_controller.m_sImportedOrderIds.Empty();
    EndDialog(IDOK);
}
