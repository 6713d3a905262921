/*
 * Gives the order-processing object its window: buttons call the object, and the object calls back
 * through this class to reach rows, controls, timers and progress. Both share one set of control
 * values, which DoDataExchange moves, so TakeDialogData has to run before code relies on what was
 * typed. The window becomes the object's window side in OnInitDialog and hands the place back when
 * it goes. Rows are owned by m_rows while the list holds plain pointers to them, so the two are
 * cleared together. OnOptions edits copies of the settings and stores them after OK.
 */
#include "Main/Ui/mail/WendleOrdersWnd.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgressWindow.h"
#include "Main/Ui/catalog/FormatAddressPage.h"
#include "Main/Ui/documents/MacroOptionsPage.h"
#include "Main/Ui/mail/EmailTemplatesPage.h"
#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Main/Ui/mail/TrackOptionsPage.h"
#include "Main/Ui/orders/CompanyDetails.h"
#include "Main/Ui/orders/DisplayOptions.h"
#include "Main/Ui/orders/OtherOptions.h"
#include "Main/Ui/orders/ReportOptions.h"
#include "Main/Ui/orders/ReportOptionsPage.h"
#include "Main/Ui/orders/ShippingOptions.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OptionsSheetValues.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertyPage.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WaitCursor.h"
#include "Platform/Win/MessageBox.h"

#include <QColor>
#include <QPixmap>

#include <algorithm>
#include <vector>

namespace {

constexpr char kWendleOrdersTitle[] = "Fennick Order Processing Error";
constexpr char kCaption[] = "Fennick Order Processing";
constexpr int kSwatchSize = 12;

// Makes the small square shown beside a colour's name. The value 0x00FF8000 gives red 0, green 128
// and blue 255.
QPixmap Swatch(long colour) {
    QPixmap swatch(kSwatchSize, kSwatchSize);
    // A Windows colour value is 0x00BBGGRR.
    swatch.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    return swatch;
}

// The check box exchange works on an int while the order controls hold longs. Any nonzero flag
// shows as ticked, and it is written back as 0 or 1 even when the controls are merely being
// filled.
void ExchangeFlag(CDataExchange* pDX, int id, long& flag) {
    int checked = flag != 0;
    DDX_Check(pDX, id, checked);
    flag = checked;
}

} // namespace

// Entry i belongs to m_ActionButtons[i]: OnInitDialog attaches that button to the id and gives it
// the tip. A new entry therefore needs a matching kActionButtonCount and a control in the
// template.
const CWendleOrdersWnd::ActionButton CWendleOrdersWnd::kActionButtons[kActionButtonCount] = {
    {IDC_ORDERS_EMAIL, "Sent emails using the selected template"},
    {IDC_ORDERS_TRACK, "Upload information to your website to allow people to track their orders"},
    {IDC_ORDERS_REMOVE_PAYMENT, "Remove payment details"},
    {IDC_ORDERS_PRINT_PACKING_LISTS, "Print Packing Slip"},
    {IDC_ORDERS_PRINT_INVOICES, "Print invoice"},
    {IDC_ORDERS_PAID, "Mark orders as paid for (or not paid for), tick the date to set as a specific date"},
    {IDC_ORDERS_SHIP,
     "Mark orders as despatched (or not despatched), tick the date to set as a specific date"},
    {IDC_ORDERS_FORMAT_ADDRESSES, "Capitalise addresses and format postcodes"},
    {IDC_ORDERS_FIND, "Find orders containing the entered text"},
    {IDC_ORDERS_DATE_RANGES, "Setup which date ranges to select orders by"},
    {IDC_ORDERS_HIGHLIGHT_COLOURS, "Setup Hilight colours"},
    {IDC_ORDERS_DATE_RANGES2, "Setup which date ranges to select orders by"},
    {IDC_ORDERS_DELETE, "Delete orders (and purge if auto-prge is set)"},
    {IDC_ORDERS_MOVE, "Move orders to another site"},
    {IDC_ORDERS_SAVE_FILTER, "Save current order filter"},
    {IDC_ORDERS_AMEND_FILTER, "Amend current stored filter"},
    {IDC_ORDERS_REMOVE_FILTER, "Remove current stored filter"},
    {IDC_ORDERS_EXPORT_SETTINGS, "Configure export settings"},
};

// Connects the controls to the object's actions. The window works on the caller's object, which
// has to outlive it, because the destructor still calls it.
CWendleOrdersWnd::CWendleOrdersWnd(CWendleOrdersDlg& orders, CWnd* parent)
    : CResizableDialog(MailDialogTemplate(IDD_ORDERS), parent), m_orders(orders) {
    On(BN_CLICKED, IDC_ORDERS_PAID, [this] { m_orders.MarkOrdersPaid(); });
    On(BN_CLICKED, IDC_ORDERS_SHIP, [this] { m_orders.ShipOrders(); });
    On(BN_CLICKED, IDC_ORDERS_FORMAT_ADDRESSES, [this] { m_orders.FormatAddresses(); });
    On(BN_CLICKED, IDC_ORDERS_PRINT_INVOICES, [this] { m_orders.PrintInvoices(); });
    On(BN_CLICKED, IDC_ORDERS_PRINT_PACKING_LISTS, [this] { m_orders.PrintPackingLists(); });
    On(BN_CLICKED, IDC_ORDERS_TRACK, [this] { m_orders.CreateTrackingDetails(); });
    On(BN_CLICKED, IDC_ORDERS_TICK_ALL, [this] {
        // The object's bTickAll holds the state of the last exchange until the controls are read,
        // so without this the click would act on the old tick.
        TakeDialogData();
        if (m_orders.GetControls().bTickAll)
            m_orders.TickAllOrders();
        else
            m_orders.UntickAllOrders();
    });
    On(BN_CLICKED, IDC_ORDERS_USE_PAID_DATE, [this] { m_orders.UpdateActionButtons(); });
    On(BN_CLICKED, IDC_ORDERS_USE_SHIP_DATE, [this] { m_orders.UpdateActionButtons(); });
    On(LVN_ITEMCHANGED, IDC_ORDER_LIST, [this](const CNotify& notify) { OnListItemChanged(notify); });
    On(NM_CLICK, IDC_ORDER_LIST, [this](const CNotify& notify) {
        // OnListClick takes no arguments, so the clicked cell is passed through the shared control
        // values and has to be stored before the call.
        m_orders.GetControls().nClickedItem = notify.item;
        m_orders.GetControls().nClickedSubItem = notify.subItem;
        m_orders.OnListClick();
    });
    // RefillList posts this command to itself; OnRefillList is where it arrives.
    On(BN_CLICKED, ID_ORDERS_REFILL_LIST, [this] { OnRefillList(); });
    On(BN_CLICKED, ID_ORDERS_OPTIONS, [this] { OnOptions(); });
    BindCommands();
}

// Hands the place back only while this window still holds it, so a side installed later is not
// pushed out. DestroyWindow makes the same test, and whichever runs first leaves the other nothing
// to do.
CWendleOrdersWnd::~CWendleOrdersWnd() {
    if (m_orders.GetWindowSide() == this)
        m_orders.SetWindowSide(m_pPreviousSide);
}

BOOL CWendleOrdersWnd::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    // The members can be used only once they are attached to the template's controls, so this
    // comes before the calls on them below.
    m_OrderList.SubclassDlgItem(IDC_ORDER_LIST, this);
    // Adds to the styles already set instead of replacing them; the check boxes are what
    // IsRowTicked and SetRowTicked work on.
    m_OrderList.SetExtendedStyle(m_OrderList.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_cbHighlightFilter.SubclassDlgItem(IDC_ORDERS_HIGHLIGHT_FILTER, this);
    m_lbLog.SubclassDlgItem(IDC_ORDERS_LOG, this);
    m_lblColour1.SubclassDlgItem(IDC_ORDERS_COLOUR_LABEL1, this);
    m_lblColour2.SubclassDlgItem(IDC_ORDERS_COLOUR_LABEL2, this);
    for (int i = 0; i < kActionButtonCount; ++i) {
        m_ActionButtons[static_cast<size_t>(i)].SubclassDlgItem(kActionButtons[i].id, this);
        m_ActionButtons[static_cast<size_t>(i)].SetToolTipText(kActionButtons[i].toolTip);
    }
    std::vector<ResizeAnchor> anchors = {{IDC_ORDER_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                                         {IDC_ORDERS_LOG, ANCHOR_DOWN | ANCHOR_WIDEN},
                                         {IDC_ORDERS_INFO_BAR, ANCHOR_DOWN | ANCHOR_WIDEN}};
    // The action row below the list moves down with the window's bottom edge.
    for (int id : {IDC_ORDERS_PAID, IDC_ORDERS_USE_PAID_DATE, IDC_ORDERS_PAID_DATE, IDC_ORDERS_SHIP,
                   IDC_ORDERS_USE_SHIP_DATE, IDC_ORDERS_SHIP_DATE, IDC_ORDERS_FORMAT_ADDRESSES,
                   IDC_ORDERS_REMOVE_PAYMENT, IDC_ORDERS_DELETE, IDC_ORDERS_MOVE, IDC_ORDERS_PRINT_INVOICES,
                   IDC_ORDERS_PRINT_PACKING_LISTS, IDC_ORDERS_TRACK, IDC_ORDERS_EMAIL,
                   IDC_ORDERS_EMAIL_TEMPLATE, IDC_ORDERS_EXPORT_SETTINGS})
        anchors.push_back({static_cast<UINT>(id), ANCHOR_DOWN});
    InitLayout(anchors.data(), static_cast<UINT>(anchors.size()));

    // The former side is remembered before it is replaced. This waits until the controls are
    // attached, because from here on the object can call back into the window.
    m_pPreviousSide = m_orders.GetWindowSide();
    m_orders.SetWindowSide(this);
    FillColourList(m_cbHighlightFilter);
    m_orders.UpdateActionButtons();
    return TRUE;
}

// The object is detached first, so that it no longer calls a window that is being taken down. The
// progress window and the rows follow while the list control still exists, and the base class
// comes last.
BOOL CWendleOrdersWnd::DestroyWindow() {
    if (m_orders.GetWindowSide() == this)
        m_orders.SetWindowSide(m_pPreviousSide);
    EndDocumentProgress();
    DeleteAllRows();
    return CResizableDialog::DestroyWindow();
}

void CWendleOrdersWnd::DoDataExchange(CDataExchange* pDX) {
    // A reference into the object: reading the controls changes the object's values directly, with
    // no copy to store afterwards.
    COrderListControls& o = m_orders.GetControls();
    DDX_CBString(pDX, IDC_ORDERS_FILTER_VALUE, o.sFilterValue);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_FROM1, o.dtFilterFrom1);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_TO1, o.dtFilterTo1);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_FROM2, o.dtFilterFrom2);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_DATE_TO2, o.dtFilterTo2);
    // The third pair of dates is no range here: the "from" member carries the despatch date and
    // the "to" member the paid date.
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_SHIP_DATE, o.dtFilterFrom3);
    DDX_DateTimeCtrl(pDX, IDC_ORDERS_PAID_DATE, o.dtFilterTo3);
    DDX_Text(pDX, IDC_ORDERS_VALUE_FROM, o.dFilterValueFrom);
    DDX_Text(pDX, IDC_ORDERS_VALUE_TO, o.dFilterValueTo);
    DDX_Text(pDX, IDC_ORDERS_FIND_TEXT, o.sFindText);
    ExchangeFlag(pDX, IDC_ORDERS_TICK_ALL, o.bTickAll);
    ExchangeFlag(pDX, IDC_ORDERS_ADVANCED_FILTERING, o.bUseAdvancedFiltering);
    ExchangeFlag(pDX, IDC_ORDERS_USE_STORED_FILTERS, o.bUseStoredFilters);
    ExchangeFlag(pDX, IDC_ORDERS_USE_PAID_DATE, o.bUseSelectedPaidDate);
    ExchangeFlag(pDX, IDC_ORDERS_USE_SHIP_DATE, o.bUseSelectedShipDate);
    // The other choice lists (shop, view, filter, stored filters, e-mail templates) are filled with
    // the list filter; until then their saved choices stay on the object untouched.
    if (m_cbHighlightFilter.GetCount() > 0) {
        // An empty list would read back as no selection, -1, and overwrite the stored choice,
        // hence the test above. The local is needed because the index exchange works on an int.
        int highlight = static_cast<int>(o.nHighlightFilter);
        DDX_CBIndex(pDX, IDC_ORDERS_HIGHLIGHT_FILTER, highlight);
        o.nHighlightFilter = highlight;
    }
}

// ---- Rows --------------------------------------------------------------------------------------

int CWendleOrdersWnd::AddRow(std::unique_ptr<CListRowData> row) {
    // A row without texts still gets its line in the list, with an empty first cell.
    const CString first = row->m_arrTexts.GetSize() > 0 ? row->m_arrTexts[0] : CString();
    // Appends at the end. When the list refuses the item, the function returns -1 and the row is
    // freed with its pointer, since nothing else refers to it yet.
    const int item = m_OrderList.InsertItem(m_OrderList.GetItemCount(), first, row->m_nImage);
    if (item < 0)
        return -1;
    // Column 0 was set by the insertion. Surplus texts are left out and missing ones leave their
    // cells empty: three texts in a list of five columns fill columns 0 to 2.
    for (int column = 1; column < row->m_arrTexts.GetSize() && column < m_OrderList.GetColumnCount();
         ++column)
        m_OrderList.SetItemText(item, column, row->m_arrTexts[column]);
    // The list stores a plain pointer. Moving the owning pointer into m_rows does not move the row
    // itself, so the address stays good until DeleteAllRows.
    m_OrderList.SetItemData(item, reinterpret_cast<DWORD_PTR>(row.get()));
    m_rows.push_back(std::move(row));
    return item;
}

// The list drops its items before m_rows frees the rows, so no item is left pointing at a freed
// one. Ticks are recorded by row number and would otherwise carry over to whatever rows are added
// next.
void CWendleOrdersWnd::DeleteAllRows() {
    m_OrderList.DeleteAllItems();
    m_rows.clear();
    m_orders.GetOrderList().m_setCheckedRows.clear();
}

// Gives null for a row number outside the list, which callers have to test, as GetRowKeys does.
// The pointer is borrowed and ends with DeleteAllRows.
CListRowData* CWendleOrdersWnd::GetRowData(int row) const {
    if (row < 0 || row >= m_OrderList.GetItemCount())
        return nullptr;
    return reinterpret_cast<CListRowData*>(m_OrderList.GetItemData(row));
}

int CWendleOrdersWnd::GetRowCount() const {
    return m_OrderList.GetItemCount();
}

bool CWendleOrdersWnd::IsRowTicked(int row) const {
    return m_OrderList.GetCheck(row);
}

void CWendleOrdersWnd::SetRowTicked(int row, bool ticked) {
    m_OrderList.SetCheck(row, ticked);
    // The count of ticked rows is the object's; the list's notice may be ignored just now.
    m_orders.GetOrderList().SetCheck(row, ticked);
}

// Leaves `keys` untouched when there is no such row, so its content counts only after a true
// result.
bool CWendleOrdersWnd::GetRowKeys(int row, OrderRowKeys& keys) const {
    const CListRowData* data = GetRowData(row);
    if (!data)
        return false;
    keys.nOrderSeq = data->m_nOrderSeq;
    keys.nOrderLineSeq = data->m_nOrderLineSeq;
    keys.nPaymentStatus = data->m_nPaymentStatus;
    keys.nImage = data->m_nImage;
    return true;
}

int CWendleOrdersWnd::GetFirstSelectedRow() const {
    // Starting from -1 searches from the top; the result is -1 when no row is selected.
    return m_OrderList.GetNextItem(-1, LVNI_SELECTED);
}

// A list view keeps its check box as a state image, 1 for clear and 2 for ticked, in bits 12 to 15
// of the state. Ticking goes from 0x1000 to 0x2000, so the exclusive or gives 0x3000 and the
// notice counts. A change of selection or focus leaves those bits equal and is passed over.
void CWendleOrdersWnd::OnListItemChanged(const CNotify& notify) {
    if (!((notify.oldState ^ notify.newState) & LVIS_STATEIMAGEMASK))
        return;
    m_orders.GetOrderList().SetCheck(notify.item,
                                     (notify.newState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2));
    // The object ignores it while it ticks rows itself.
    m_orders.UpdateActionButtons();
}

// ---- Controls ----------------------------------------------------------------------------------

void CWendleOrdersWnd::TakeDialogData() {
    // The object may ask while no window exists; its values then stand as they are.
    if (GetSafeHwnd())
        UpdateData(TRUE);
}

CString CWendleOrdersWnd::GetControlText(int id) const {
    return GetDlgItemText(id);
}

void CWendleOrdersWnd::SetControlText(int id, const CString& text) {
    SetDlgItemText(id, text);
}

void CWendleOrdersWnd::EnableControl(int id, bool enable) {
    // An id without a control in the window is passed over silently.
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable);
}

void CWendleOrdersWnd::ShowControl(int id, bool show) {
    if (CWnd* control = GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CWendleOrdersWnd::UpdateFilterPanel() {
    // Works from the shared value and not from the check box itself, so a fresh click shows here
    // only after an exchange.
    const bool stored = m_orders.GetControls().bUseStoredFilters != 0;
    for (int id : {IDC_ORDERS_STORED_FILTER, IDC_ORDERS_SAVE_FILTER, IDC_ORDERS_AMEND_FILTER,
                   IDC_ORDERS_REMOVE_FILTER})
        EnableControl(id, stored);
}

unsigned CWendleOrdersWnd::StartTimer(unsigned id, unsigned milliseconds) {
    // Returns the id that KillTimer expects, or 0 when no timer could be started.
    return static_cast<unsigned>(SetTimer(id, milliseconds));
}

void CWendleOrdersWnd::KillTimer(unsigned timerId) {
    // The class name is needed: this method hides the base one, and a plain call would call itself
    // again.
    CWnd::KillTimer(timerId);
}

// Splits the work in two: the colour list is rebuilt at once, while the rest waits for the posted
// command.
void CWendleOrdersWnd::RefillList() {
    CWaitCursor wait;
    FillColourList(m_cbHighlightFilter);
    // The refill itself runs once the action that asked for it has returned.
    PostCommand(ID_ORDERS_REFILL_LIST);
}

void CWendleOrdersWnd::OnRefillList() {
    CWaitCursor wait;
    // The rows stay as they are until the list filter fills them; only the buttons follow.
    m_orders.UpdateActionButtons();
}

// The leading :: selects the free function of the same name; without it the method would call
// itself.
void CWendleOrdersWnd::ShowAssistantMessage(const CString& text) {
    ::ShowAssistantMessage(text);
}

void CWendleOrdersWnd::ShowMessage(const CString& text) {
    MessageBoxA(GetSafeHwnd(), text, kCaption, MB_OK | MB_ICONINFORMATION);
}

void CWendleOrdersWnd::SetStatusText(const CString& text) {
    SetControlText(IDC_ORDERS_INFO, text);
}

void CWendleOrdersWnd::BeginDocumentProgress(const CString& text) {
    // One progress window is held at a time, so an earlier one is closed properly before the
    // pointer is given the next.
    EndDocumentProgress();
    m_pDocumentProgress.reset(OpenProgressWindow(this, IDD_PROGRESS, text, false, kCaption));
}

// Does nothing without an open window, which lets BeginDocumentProgress and DestroyWindow call it
// untested. The window is ended and destroyed before its object is deleted.
void CWendleOrdersWnd::EndDocumentProgress() {
    if (!m_pDocumentProgress)
        return;
    m_pDocumentProgress->EndDialog(1);
    m_pDocumentProgress->DestroyWindow();
    m_pDocumentProgress.reset();
}

// ---- Colours -----------------------------------------------------------------------------------

void CWendleOrdersWnd::FillColourList(CImageCombo& combo) {
    RunReported(kWendleOrdersTitle, [&] {
        // Starts from an empty list, as RefillList fills it again each time. "Ignore" takes index
        // 0, so colour i ends up at index i + 1.
        combo.ResetContent();
        const std::vector<ColourEntry>& colours = m_orders.GetColours();
        for (size_t i = 0; i < colours.size(); ++i) {
            const ColourEntry& entry = colours[i];
            // The first colour is "no highlight": white, like the "Ignore" choice before it.
            const QPixmap swatch = Swatch(i == 0 ? 0xFFFFFF : entry.nRGB);
            if (i == 0)
                combo.AddItem("Ignore", swatch);
            combo.AddItem(entry.strName, swatch);
        }
        // A reference, so a corrected choice is also kept on the object. Three colours make four
        // entries, 0 to 3, and a stored 7 becomes 3. With no colours the list is empty and a
        // choice of 0 or more becomes -1, no selection.
        long& highlight = m_orders.GetControls().nHighlightFilter;
        if (highlight >= combo.GetCount() - 1)
            highlight = combo.GetCount() - 1;
        combo.SetCurSel(static_cast<int>(highlight));
    });
}

// ---- Options -----------------------------------------------------------------------------------

void CWendleOrdersWnd::OnOptions() {
    RunReported(kWendleOrdersTitle, [&] {
        // Typed values are moved into the object before its settings are copied for the pages.
        TakeDialogData();
        // A negative remembered page becomes 0. The upper end is tested further down, once the
        // number of pages is known.
        CPropertySheet sheet("Options", this, static_cast<UINT>(std::max(0L, g_nLastOptionsPage)));
        // Without an Apply button the values come back at one point, after OK, which the code
        // behind DoModal relies on.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;

        const long features = m_orders.GetFeatures().nFeaturesAvailable;
        const long features2 = m_orders.GetFeatures().nFeaturesAvailable2;
        // The sheet is given plain pointers; this list owns the pages and keeps them alive until
        // their values have been read after the dialog.
        std::vector<std::unique_ptr<CPropertyPage>> pages;
        // The display and other pages edit copies; OK takes them back into the object.
        COrderListSettings list = m_orders.GetListSettings();
        COrderDocumentOptions documents = m_orders.GetDocumentOptions();
        COrderOtherSettings other = m_orders.GetOtherSettings();
        CDisplayOptionValues display = DisplayPageValues(list, documents);
        // The count before adding is the index the page is about to get: 0 for this first one, 1
        // for the next.
        display.nSheetPosition = sheet.GetPageCount();
        pages.push_back(std::make_unique<CDisplayOptions>(display));
        sheet.AddPage(pages.back().get());
        COtherOptionValues otherValues = OtherPageValues(other);
        otherValues.nSheetPosition = sheet.GetPageCount();
        pages.push_back(std::make_unique<COtherOptions>(otherValues));
        sheet.AddPage(pages.back().get());
        auto shippingPage = std::make_unique<CShippingOptions>();
        shippingPage->LoadFrom(m_orders);
        sheet.AddPage(shippingPage.get());
        // Kept because ownership moves into `pages` on the next line, while StoreInto is still
        // needed after OK.
        CShippingOptions* shipping = shippingPage.get();
        pages.push_back(std::move(shippingPage));
        // Each document page edits its own copy; OK hands it to the object, which prints with it.
        std::vector<std::pair<CReportOptionsPage*, CReportPageSettings*>> documentPages;
        // Adds one document page and notes which settings it came from, so that OK can copy its
        // result back to the right place. The noted pointers lead into the local `documents`,
        // which outlasts the dialog.
        auto documentPage = [&](CReportPageSettings& settings) {
            auto page =
                std::make_unique<CReportOptionsPage>(m_orders.SiteName(), GetDataFolder(&m_orders, true),
                                                     settings.m_strName, settings.m_strCaption,
                                                     settings.m_strDefaultTemplate);
            page->m_nSheetPosition = sheet.GetPageCount();
            documentPages.emplace_back(page.get(), &settings);
            sheet.AddPage(page.get());
            pages.push_back(std::move(page));
        };
        // This flag reaches the sheet through a global: it is set before the dialog opens and read
        // back after OK, so Cancel leaves the object's own value alone.
        g_bOptionsPricesIncludeVAT = documents.bOtherPricesIncludeVAT;
        // The pages from here on depend on feature bits, apart from the report page at the end, so
        // a page's index can differ between feature sets. That is why positions are taken from the
        // page count and not fixed.
        if (features & 0x200000)
            documentPage(documents.InvoiceOptions);
        if (features & 0x400000)
            documentPage(documents.PackingListOptions);
        if (features & 0x20)
            documentPage(documents.PurchaseOrderOptions);
        // Stays null when the feature is off, which the test after the dialog uses to skip the
        // address rules.
        CFormatAddressPage* addressPage = nullptr;
        if (features & 0x4) {
            auto page = std::make_unique<CFormatAddressPage>();
            addressPage = page.get();
            sheet.AddPage(addressPage);
            pages.push_back(std::move(page));
        }
        // Its OK writes the templates.
        CEmailCustomersPage templates;
        if (features & 0x80) {
            templates.m_nPageIndex = sheet.GetPageCount();
            templates.m_nCurrentTemplate = static_cast<int>(m_orders.GetDocumentChoice().nEmailTemplate);
            templates.m_sSiteName = m_orders.SiteName();
            auto page = std::make_unique<CEmailTemplatesPage>(templates);
            page->m_sDataFolder = GetDataFolder(&m_orders, true);
            sheet.AddPage(page.get());
            pages.push_back(std::move(page));
        }
        CMacroOptionsPage* macrosPage = nullptr;
        if (features2 & 0x1) {
            auto page = std::make_unique<CMacroOptionsPage>();
            page->LoadMacros();
            // These three values are kept in globals, so they are set after LoadMacros and replace
            // what the page held for them. OK copies them back.
            page->m_macros.m_nIncludeCountryPrintName = g_nIncludeCountryPrintName;
            page->m_macros.m_nAddressBlockWidth = g_nAddressBlockWidth;
            page->m_macros.m_bEUFormatForAddresses = g_bEUFormatForAddresses;
            macrosPage = page.get();
            sheet.AddPage(macrosPage);
            pages.push_back(std::move(page));
        }
        if (features2 & 0x2) {
            // Saves its own values, per site, on OK.
            pages.push_back(std::make_unique<CTrackOptionsPage>(m_orders.SiteName()));
            sheet.AddPage(pages.back().get());
        }
        // The page writes TCompany itself on OK.
        CCompanyDetailsValues company = m_orders.GetCompanyDetails();
        if (features2 & 0x8) {
            // The page gets `company` itself to work on, and the object receives it after OK under
            // the same feature bit.
            company.nSheetPosition = sheet.GetPageCount();
            pages.push_back(std::make_unique<CCompanyDetails>(company));
            sheet.AddPage(pages.back().get());
        }
        auto reports = std::make_unique<CReportOptions>();
        // Refers into the page object, which stays where it is when its owning pointer moves into
        // `pages`, so it can still be read after the dialog.
        CReportOptionValues& contents = reports->m_values;
        contents.m_nSheetPosition = sheet.GetPageCount();
        contents.m_Contents = m_orders.GetReportContents();
        sheet.AddPage(reports.get());
        pages.push_back(std::move(reports));
        // With fewer features than last time the remembered page may not exist: index 9 in a sheet
        // of eight pages opens the first page instead.
        if (g_nLastOptionsPage >= sheet.GetPageCount())
            sheet.SetActivePage(0);

        const INT_PTR result = sheet.DoModal();
        // Remembered after Cancel too, so the sheet opens again where the user left it; a negative
        // index is not kept.
        if (sheet.GetActiveIndex() >= 0)
            g_nLastOptionsPage = sheet.GetActiveIndex();
        // The page stored its rules on OK; the object formats with them from now on.
        if (result == IDOK && addressPage)
            m_orders.SetAddressRules(addressPage->m_rules);
        bool refill = false;
        if (result == IDOK) {
            // Writes the page's values into the two local copies. Its result decides whether the
            // list is refilled once the new settings are stored.
            refill = TakeDisplayPageValues(display, list, documents);
            m_orders.SetListSettings(list);
            TakeOtherPageValues(otherValues, other);
            m_orders.SetOtherSettings(other);
            if (macrosPage) {
                // Written back only when the page was shown; otherwise the globals keep their
                // values.
                g_nIncludeCountryPrintName = macrosPage->m_macros.m_nIncludeCountryPrintName;
                g_nAddressBlockWidth = macrosPage->m_macros.m_nAddressBlockWidth;
                g_bEUFormatForAddresses = macrosPage->m_macros.m_bEUFormatForAddresses;
            }
            if (features2 & 0x8)
                m_orders.SetCompanyDetails(company);
            // The shipping values are saved with the object's own settings.
            shipping->StoreInto(m_orders);
            // Must come before SetDocumentOptions: the pointers write into the local copy, and the
            // object sees the pages' changes only when that copy is handed over.
            for (const auto& [page, settings] : documentPages)
                *settings = page->m_settings;
            documents.bOtherPricesIncludeVAT = g_bOptionsPricesIncludeVAT;
            m_orders.SetDocumentOptions(documents);
            m_orders.SetReportContents(contents.m_Contents);
        }
        // Left until the new settings are on the object, since the colour list is rebuilt from the
        // object's colours.
        if (refill)
            RefillList();
        // Runs after Cancel as well as after OK.
        m_orders.UpdateActionButtons();
    });
}
