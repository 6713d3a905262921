/*
 * Edits the lines, amounts, dates, invoice number and colour of one order, held mainly in m_Order.
 * Handlers read the controls with UpdateData, let m_Order apply the change and call Show to
 * display the result; m_bShowing is on during such writes so that they do not count as edits. Each
 * list row carries the slot of its line, which leads from the selection back to m_Order. OnOK
 * stores the order only if g_bOrderLinesPageChanged is set, while in the wizard OnWizardNext lets
 * the user go on only with an item and an unused invoice number.
 */
#include "Main/Ui/orders/DetailsOrders.h"

#include "Common/Database/DBAccess.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/OutOfStockProducts.h"
#include "Main/Ui/orders/BulkAdd.h"
#include "Main/Ui/orders/OrderItemDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/orders/OrderItemValues.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"

#include <QColor>
#include <QPixmap>

namespace {

const ErrorTitle kDetailsTitle("Fennick Order Order Details Error");
constexpr char kLastDetailsKey[] = "\\LastOrderLineDetails";
constexpr COLORREF kButtonFace = RGB(240, 240, 240);

struct LineColumn {
    const char* heading;
    int format;
    int width;
};
// Wide enough for each heading in the fonts the desktops here use; a width the user saved wins.
const LineColumn kLineColumns[] = {
    {"Item Code", LVCFMT_LEFT, 66},
    {"Product Code", LVCFMT_LEFT, 82},
    {"Product Description", LVCFMT_LEFT, 132},
    {"No. Ordered", LVCFMT_RIGHT, 74},
    {"Unit Price", LVCFMT_RIGHT, 59},
    {"Total Cost", LVCFMT_RIGHT, 63},
    {"No. Shipped", LVCFMT_RIGHT, 74},
};

// OnInitDialog reads and OnOK writes the widths under these names, "OrderDetailsCol0" for the
// first column. The name depends on the position, so a column inserted in the middle of
// kLineColumns would take over the saved width of its neighbour.
CString ColumnWidthName(int column) {
    CString name;
    name.Format("%s%d", "OrderDetailsCol", column);
    return name;
}

// A COLORREF holds red in its lowest byte, so 0x0000FF gives a red swatch. A value of -1 has all
// bits set and comes out white.
QPixmap ColourSwatch(long colour) {
    QPixmap swatch(12, 12);
    swatch.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    return swatch;
}

// Picks which of two remembered numbers is in use. The constructor and SaveLastInvoiceNumber both
// ask here, so a number is read back from the value it was written to.
bool UseOfflineInvoiceNumbers() {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\FNKD", "NativeUseDifferentInvoiceNumbers",
                                   false);
}

// The day comes from one picker and the clock time from the other, zero-padded and without
// seconds: 5 March 2024 and 9:07 give "2024/03/05 09:07".
CString StoredOrderDate(const COleDateTime& date, const COleDateTime& time) {
    CString stored;
    stored.Format("%04d/%02d/%02d %02d:%02d", date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(),
                  time.GetMinute());
    return stored;
}

} // namespace

// Fills in the starting values of a new order: the current time, the last invoice number and the
// last payment method. For a stored order with lines, LoadOrderLines later replaces the number and
// the date.
CDetailsOrdersPage::CDetailsOrdersPage(CWendleOrdersDlg* ordersWnd, const OrderPageContext& context,
                                       const CString& currency, bool productFeature, bool centralisedIds)
    : COrderDetailsPage(IDD_DETAILS_ORDERS, kPageIndex, context), m_Order(currency), m_pOrdersWnd(ordersWnd),
      m_bProductFeature(productFeature), m_bCentralisedIDs(centralisedIds) {
    m_Order.m_nOrderSeq = m_nOrderSeq;
    m_dtOrderDate = m_dtOrderTime = COleDateTime::GetCurrentTime();
    RunReported(kDetailsTitle, [&] {
        CRegistryKey registry;
        g_sWizardInvoiceNumber =
            registry.ReadString(RegKeyOrderProcessing, kLastDetailsKey, "LastInvoiceNumberUsed", "00000001");
        // The ordinary number just read is the default here, so the offline series starts from it
        // while no offline number has been stored.
        if (UseOfflineInvoiceNumbers())
            g_sWizardInvoiceNumber =
                registry.ReadString(RegKeyOrderProcessing, kLastDetailsKey, "LastOfflineInvoiceNumberUsed",
                                    g_sWizardInvoiceNumber);
        m_Order.m_sPaymentMethod =
            registry.ReadString(RegKeyOrderProcessing, kLastDetailsKey, "LastPaymentType", "Credit Card");
    });
    g_bOrderLinesPageChanged = false;

    for (int id : {IDC_DO_PURCHASE_ORDER, IDC_DO_PAYMENT_METHOD})
        On(EN_CHANGE, id, [this] { OnFieldChanged(); });
    // Typing in these two boxes only updates the displayed sums; m_Order takes the amounts when
    // the focus leaves the box, in OnAmountLeft.
    for (int id : {IDC_DO_INSURANCE, IDC_DO_PNP})
        On(EN_CHANGE, id, [this] {
            OnFieldChanged();
            OnAmountTyped();
        });
    for (int id : {IDC_DO_ORDER_DATE, IDC_DO_ORDER_TIME})
        On(DTN_DATETIMECHANGE, id, [this] { OnFieldChanged(); });
    On(CBN_SELCHANGE, IDC_DO_COLOUR, [this] {
        m_bColourChosen = true;
        OnFieldChanged();
    });
    for (int id : {IDC_DO_INSURANCE, IDC_DO_PNP})
        On(EN_KILLFOCUS, id, [this] { OnAmountLeft(); });
    On(EN_CHANGE, IDC_DO_CURRENCY, [this] { OnCurrencyChanged(); });
    On(BN_CLICKED, IDC_DO_ADD_LINE, [this] { OnAddLine(); });
    On(BN_CLICKED, IDC_DO_BULK_ADD, [this] { OnBulkAdd(); });
    On(BN_CLICKED, IDC_DO_EDIT_LINE, [this] { OnEditLine(); });
    On(NM_DBLCLK, IDC_DO_LINES, [this] { OnEditLine(); });
    On(BN_CLICKED, IDC_DO_REMOVE_LINE, [this] { OnRemoveLine(); });
    On(BN_CLICKED, IDC_DO_MARK_PAID, [this] { OnMarkPaid(); });
    // Only a row that becomes selected moves m_nSelectedLine. A row that loses its selection
    // leaves it alone, so the last selected row remains the one the buttons work on.
    On(LVN_ITEMCHANGED, IDC_DO_LINES, [this](const CNotify& notify) {
        if (notify.item >= 0 && (notify.newState & LVIS_SELECTED))
            m_nSelectedLine = notify.item;
        UpdateControls();
    });
}

// Most texts are bound directly to members of m_Order, so UpdateData(TRUE) overwrites them with
// what is typed. Insurance and P&P count in the order only after ApplyAmountEdits has been called.
// The invoice number, the two pickers and the colour live outside m_Order until the order is
// saved.
void CDetailsOrdersPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_DO_LINES, m_LineList);
    DDX_Text(pDX, IDC_DO_GRAND_TOTAL, m_Order.m_sGrandTotalText);
    DDX_Text(pDX, IDC_DO_PNP, m_Order.m_sPnPText);
    DDX_Text(pDX, IDC_DO_NET_TOTAL, m_Order.m_sNetTotalText);
    DDX_Text(pDX, IDC_DO_TAX, m_Order.m_sTaxText);
    DDX_Text(pDX, IDC_DO_SUBTOTAL, m_Order.m_sSubTotalText);
    DDX_Text(pDX, IDC_DO_PAYMENT_STATUS, m_Order.m_sPaymentStatusText);
    DDX_Text(pDX, IDC_DO_PURCHASE_ORDER, m_Order.m_sPurchaseOrderNum);
    DDV_MaxChars(pDX, m_Order.m_sPurchaseOrderNum, 49);
    DDX_Text(pDX, IDC_DO_INSURANCE, m_Order.m_sInsuranceText);
    DDX_Text(pDX, IDC_DO_ORDER_DATE_TEXT, m_Order.m_sOrderDateText);
    DDX_Text(pDX, IDC_DO_PAYMENT_METHOD, m_Order.m_sPaymentMethod);
    DDX_Text(pDX, IDC_DO_OUTSTANDING, m_Order.m_sOutstandingText);
    DDX_Text(pDX, IDC_DO_CURRENCY, m_Order.m_sCurrency);
    DDX_Text(pDX, IDC_DO_INVOICE_NUMBER, g_sWizardInvoiceNumber);
    DDX_DateTimeCtrl(pDX, IDC_DO_ORDER_DATE, m_dtOrderDate);
    DDX_DateTimeCtrl(pDX, IDC_DO_ORDER_TIME, m_dtOrderTime);
    DDX_Control(pDX, IDC_DO_COLOUR, m_cbColour);
    DDX_CBIndex(pDX, IDC_DO_COLOUR, m_nColourChoice);
}

void CDetailsOrdersPage::Show() {
    // The earlier value is put back instead of false, because Show also runs inside OnInitDialog,
    // where the flag has to stay on until the whole page is filled.
    const bool wasShowing = m_bShowing;
    m_bShowing = true;
    UpdateData(FALSE);
    ShowOutstanding(m_Order.OutstandingAmount());
    m_bShowing = wasShowing;
}

BOOL CDetailsOrdersPage::OnSetActive() {
    // The frame puts the members into the controls again: that is no edit.
    const bool wasShowing = m_bShowing;
    m_bShowing = true;
    const BOOL active = COrderDetailsPage::OnSetActive();
    m_bShowing = wasShowing;
    return active;
}

// The date pickers, the colour and the currency are not in this list; OnPageActive and
// UpdateControls switch those.
std::vector<int> CDetailsOrdersPage::LockedTextIds() const {
    return {IDC_DO_PURCHASE_ORDER, IDC_DO_INSURANCE, IDC_DO_PNP, IDC_DO_INVOICE_NUMBER,
            IDC_DO_PAYMENT_METHOD};
}

// The order of the steps matters: the columns must exist before LoadOrderLines adds rows, the
// wizard's number must be allocated before Show displays it, and FillColours needs the loaded
// colour to find its entry. m_bShowing covers all of it, so filling the page does not mark it as
// changed.
BOOL CDetailsOrdersPage::OnInitDialog() {
    m_bShowing = true;
    COrderDetailsPage::OnInitDialog();
    RunReported(kDetailsTitle, [&] {
        m_lblOutstanding.SubclassDlgItem(IDC_DO_OUTSTANDING, this);
        m_LineList.SetExtendedStyle(m_LineList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        CRegistryKey registry;
        for (int column = 0; column < static_cast<int>(std::size(kLineColumns)); ++column)
            m_LineList.InsertColumn(column, kLineColumns[column].heading, kLineColumns[column].format,
                                    registry.ReadLong(RegKeyOrderProcessing, "", ColumnWidthName(column),
                                                      kLineColumns[column].width));
        LoadOrderLines();
        OnSetActive();
        if (m_bWizard)
            g_sWizardInvoiceNumber = AllocateNextId(nullptr, g_sWizardInvoiceNumber, true, m_bCentralisedIDs,
                                                    m_sDataFolder, false);
        Show();
        FillColours();
        UpdateControls();
    });
    m_bShowing = false;
    return TRUE;
}

// Entry 0 is the fixed "None", and m_nFirstListedColour is the index of the site colour behind
// entry 1. With the site colours None, red and blue it is 1, so red becomes entry 1 and blue entry
// 2. Without an orders window only "None" is listed.
void CDetailsOrdersPage::FillColours() {
    m_cbColour.ResetContent();
    m_cbColour.AddItem("None", ColourSwatch(0xFFFFFF));
    m_nColourChoice = 0;
    m_nFirstListedColour = 0;
    if (!m_pOrdersWnd)
        return;
    const std::vector<ColourEntry>& colours = m_pOrdersWnd->GetColours();
    // The site's first colour is normally its "no highlight" row: the entry "None" stands for it.
    if (!colours.empty() && (colours[0].nRGB == -1 || colours[0].strName.CompareNoCase("None") == 0))
        m_nFirstListedColour = 1;
    for (size_t i = static_cast<size_t>(m_nFirstListedColour); i < colours.size(); ++i) {
        const int entry = m_cbColour.AddItem(colours[i].strName, ColourSwatch(colours[i].nRGB));
        // Several colours of one value: the last of them.
        if (m_Order.m_nColourSeq != -1 && colours[i].nRGB == m_Order.m_nColourSeq)
            m_nColourChoice = entry;
    }
    m_cbColour.SetCurSel(m_nColourChoice);
}

// Until the user picks an entry, the stored colour is returned unchanged, so a colour that is
// missing from the list survives a save. After a pick the entry is turned back into an index:
// entry 2 with m_nFirstListedColour 1 gives 2 - 1 + 1 = 2. "None" gives -1.
long CDetailsOrdersPage::ChosenColour() const {
    if (!m_bColourChosen)
        return m_Order.m_nColourSeq;
    const int choice = m_cbColour.GetCurSel();
    if (!m_pOrdersWnd || choice < 1)
        return -1;
    const size_t colour = static_cast<size_t>(choice - 1 + m_nFirstListedColour);
    const std::vector<ColourEntry>& colours = m_pOrdersWnd->GetColours();
    return colour < colours.size() ? colours[colour].nRGB : -1;
}

// Serves both the first fill and the reload after OnMarkPaid.
void CDetailsOrdersPage::LoadOrderLines() {
    RunReported(kDetailsTitle, [&] {
        const bool newOrder = m_sOrderCondition == COrderLinesEditor::kNewOrderCondition;
        CDBAccess database;
        m_Order.Load(database, m_sOrderCondition, m_nOrderSeq);
        // A new order keeps the number and time set by the constructor, and so does an order for
        // which no lines were read. Both pickers get the same stored value, since StoredOrderDate
        // takes only the day from one and the hour and minute from the other.
        if (!newOrder && m_Order.GetLineCount() > 0) {
            g_sWizardInvoiceNumber = m_Order.m_sInvoiceNumber;
            m_dtOrderDate = m_dtOrderTime = COleDateTime(ParseStoredDate(m_Order.m_sOrderDate));
            SetSheetTitle(m_Order.m_sSalesNum);
        }
        FillLineList();
        Show();
    });
}

// An amount still owed is shown bold on red. Zero or a negative amount goes back to the plain
// button colour.
void CDetailsOrdersPage::ShowOutstanding(double outstanding) {
    const bool owing = outstanding > 0;
    m_lblOutstanding.SetBold(owing ? TRUE : FALSE, FALSE);
    m_lblOutstanding.SetBkColour(owing ? RGB(255, 0, 0) : kButtonFace, TRUE);
}

// Slots with a negative key, or with the mark for added and then removed, get no row, so row and
// slot numbers can differ: if slot 1 of three is skipped, row 1 shows slot 2.
void CDetailsOrdersPage::FillLineList() {
    m_LineList.DeleteAllItems();
    for (int slot = 0; slot < m_Order.GetLineCount(); ++slot) {
        const long key = m_Order.Line(slot).nOrderLineSeq;
        if (key >= 0 && key != COrderLinesEditor::kAddedThenRemoved)
            AppendLineRow(slot);
    }
    // Keeps the selection inside the rebuilt list; an empty list gives -1, which means no
    // selection.
    if (m_nSelectedLine >= m_LineList.GetItemCount())
        m_nSelectedLine = m_LineList.GetItemCount() - 1;
    if (m_nSelectedLine >= 0)
        SelectRow(m_nSelectedLine);
}

void CDetailsOrdersPage::SetLineRow(int row, int slot) {
    const OrderLineSlot& line = m_Order.Line(slot);
    m_LineList.SetItemText(row, 0, line.sItemID);
    m_LineList.SetItemText(row, 1, line.sSKU);
    m_LineList.SetItemText(row, 2, line.sItemTitle);
    m_LineList.SetItemText(row, 3, LongToText(line.nQty));
    m_LineList.SetItemText(row, 4, m_Order.Money(line.dPrice));
    m_LineList.SetItemText(row, 5, m_Order.Money(line.dTotal));
    m_LineList.SetItemText(row, 6, LongToText(line.nShipped));
    // This number is how SelectedSlot finds the line again; the row index cannot stand in for it
    // once a slot has no row.
    m_LineList.SetItemData(row, static_cast<DWORD_PTR>(slot));
}

int CDetailsOrdersPage::AppendLineRow(int slot) {
    const int row = m_LineList.InsertItem(m_LineList.GetItemCount(), m_Order.Line(slot).sItemID);
    SetLineRow(row, slot);
    return row;
}

// Passing -1 clears the remembered selection without touching the list.
void CDetailsOrdersPage::SelectRow(int row) {
    m_nSelectedLine = row;
    if (row < 0)
        return;
    m_LineList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_LineList.EnsureVisible(row);
}

// Gives -1 when no row is current or when the row's slot is no longer within m_Order. Callers test
// for this before they use the slot.
int CDetailsOrdersPage::SelectedSlot() const {
    if (m_nSelectedLine < 0 || m_nSelectedLine >= m_LineList.GetItemCount())
        return -1;
    const auto slot = static_cast<int>(m_LineList.GetItemData(m_nSelectedLine));
    return slot < m_Order.GetLineCount() ? slot : -1;
}

void CDetailsOrdersPage::OnPageActive() {
    RunReported(kDetailsTitle, [&] {
        if (!m_pSheet)
            return;
        // The pickers and the read-only date text take each other's place: the pickers show while
        // the date can be edited, the text otherwise.
        const bool writable = (m_bEditFeature && IsOrderTaken()) || m_bWizard;
        for (int id : {IDC_DO_ORDER_DATE, IDC_DO_ORDER_TIME})
            if (CWnd* picker = GetDlgItem(id))
                picker->ShowWindow(writable ? SW_SHOW : SW_HIDE);
        if (CWnd* text = GetDlgItem(IDC_DO_ORDER_DATE_TEXT))
            text->ShowWindow(writable ? SW_HIDE : SW_SHOW);
        UpdateControls();
        if (CWnd* invoice = GetDlgItem(IDC_DO_INVOICE_NUMBER))
            invoice->SetFocus();
        if (m_bWizard)
            m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    });
}

// The first line is selected after a takeover, so that Edit and Remove have a line to work on
// right away.
void CDetailsOrdersPage::OnOrderTaken(bool takenOver) {
    COrderDetailsPage::OnOrderTaken(takenOver);
    if (takenOver && m_LineList.GetItemCount() > 0) {
        SelectRow(0);
        UpdateControls();
    }
}

// Recomputes the state of the buttons from the selection, the lines and whether the order is
// taken. It has to be called after changes to these, as the handlers below do.
void CDetailsOrdersPage::UpdateControls() {
    RunReported(kDetailsTitle, [&] {
        const bool editable = IsPageEditable();
        const bool current = SelectedSlot() >= 0;
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        enable(IDC_DO_EDIT_LINE, current && editable);
        enable(IDC_DO_ADD_LINE, editable && m_Order.CanAddLines());
        enable(IDC_DO_BULK_ADD, editable && m_Order.CanAddLines());
        // Needs more than one row, so the last remaining line cannot be removed with this button.
        enable(IDC_DO_REMOVE_LINE, current && editable && m_LineList.GetItemCount() > 1);
        if (CWnd* change = GetDlgItem(IDC_ORDER_DETAILS_CHANGE))
            change->ShowWindow(m_bWizard ? SW_HIDE : SW_SHOW);
        const bool ownFields = (m_bEditFeature && IsOrderTaken()) || m_bWizard;
        enable(IDC_DO_COLOUR, ownFields);
        enable(IDC_DO_CURRENCY, ownFields);
        // Unlike the other buttons this one wants an order that is not taken, since OnMarkPaid
        // writes to the database at once and then reads the order again.
        enable(IDC_DO_MARK_PAID, m_bEditFeature && !m_bWizard && !IsOrderTaken());
    });
}

void CDetailsOrdersPage::OnFieldChanged() {
    if (!m_bShowing)
        g_bOrderLinesPageChanged = true;
}

// Runs at every keystroke and works out the sums on a copy, so m_Order keeps its accepted amounts
// while a number is half typed. The two boxes being typed in are not rewritten, only the results
// that depend on them.
void CDetailsOrdersPage::OnAmountTyped() {
    if (m_bShowing)
        return;
    RunReported(kDetailsTitle, [&] {
        m_Order.m_sInsuranceText = GetDlgItemText(IDC_DO_INSURANCE);
        m_Order.m_sPnPText = GetDlgItemText(IDC_DO_PNP);
        // The sums follow the typing; the amounts themselves are taken when the box is left.
        const COrderLinesEditor typed = m_Order.WithAmountsTyped();
        const bool wasShowing = m_bShowing;
        m_bShowing = true;
        SetDlgItemText(IDC_DO_GRAND_TOTAL, typed.m_sGrandTotalText);
        SetDlgItemText(IDC_DO_NET_TOTAL, typed.m_sNetTotalText);
        SetDlgItemText(IDC_DO_TAX, typed.m_sTaxText);
        SetDlgItemText(IDC_DO_OUTSTANDING, typed.m_sOutstandingText);
        SetDlgItemText(IDC_DO_PAYMENT_STATUS, typed.m_sPaymentStatusText);
        ShowOutstanding(typed.OutstandingAmount());
        m_bShowing = wasShowing;
    });
}

// Called before a step that relies on the amounts, so that a value still being typed is counted
// in. The controls are written again only if ApplyAmountEdits reports a change.
void CDetailsOrdersPage::TakeTypedAmounts() {
    UpdateData(TRUE);
    if (m_Order.ApplyAmountEdits())
        Show();
}

void CDetailsOrdersPage::OnAmountLeft() {
    if (m_bShowing)
        return;
    RunReported(kDetailsTitle, [&] {
        UpdateData(TRUE);
        if (m_Order.ApplyAmountEdits())
            Show();
    });
}

// UpdateData has already put the typed currency into m_sCurrency, which is then passed to
// ChangeCurrency. The page is marked as changed only when that accepts it, so a text it turns down
// does not lead to a save by itself.
void CDetailsOrdersPage::OnCurrencyChanged() {
    if (m_bShowing)
        return;
    RunReported(kDetailsTitle, [&] {
        UpdateData(TRUE);
        if (m_Order.ChangeCurrency(m_Order.m_sCurrency)) {
            Show();
            g_bOrderLinesPageChanged = true;
        }
    });
}

void CDetailsOrdersPage::OnAddLine() {
    // Checked here as well as in UpdateControls, because OnWizardNext calls this method without
    // going through the button.
    if (!IsPageEditable() || !m_Order.CanAddLines())
        return;
    RunReported(kDetailsTitle, [&] {
        TakeTypedAmounts();
        COrderItemDlg dialog(true, m_Order.m_Formatter.GetSymbol(), m_bProductFeature, nullptr);
        if (dialog.DoModal() != IDOK)
            return;
        // The symbol from the dialog goes along with the values, as the line was entered in the
        // dialog's currency.
        const int slot =
            m_Order.AddLine(LineFromItemValues(dialog.m_Line), dialog.m_Line.m_Currency.GetSymbol());
        g_bOrderLinesPageChanged = true;
        SelectRow(AppendLineRow(slot));
        Show();
        UpdateControls();
    });
}

// A double click gets here on a locked page too. The dialog then opens for reading, and its OK is
// ignored by the editable test after DoModal.
void CDetailsOrdersPage::OnEditLine() {
    const int slot = SelectedSlot();
    if (slot < 0)
        return;
    RunReported(kDetailsTitle, [&] {
        const bool editable = IsPageEditable();
        if (editable)
            TakeTypedAmounts();
        COrderItemDlg dialog(editable, m_Order.m_Formatter.GetSymbol(), m_bProductFeature, nullptr);
        ItemValuesFromLine(m_Order.Line(slot), m_Order.m_Formatter, dialog.m_Line);
        if (dialog.DoModal() != IDOK || !editable)
            return;
        m_Order.EditLine(slot, LineFromItemValues(dialog.m_Line));
        g_bOrderLinesPageChanged = true;
        // The row shows the same slot as before, so it is rewritten in place and the list keeps
        // its order.
        SetLineRow(m_nSelectedLine, slot);
        SelectRow(m_nSelectedLine);
        Show();
        UpdateControls();
    });
}

void CDetailsOrdersPage::OnRemoveLine() {
    const int slot = SelectedSlot();
    if (!IsPageEditable() || slot < 0)
        return;
    RunReported(kDetailsTitle, [&] {
        TakeTypedAmounts();
        CString question = "Are you sure that you want to remove this item from the order?";
        // The line that takes over the P&P of the removed one, or a negative number if there is
        // none. It is asked for before the removal so that the question can name the amount and
        // the receiving line.
        const int heir = m_Order.PostageHeir(slot);
        if (heir >= 0) {
            const OrderLineSlot& line = m_Order.Line(slot);
            const OrderLineSlot& kept = m_Order.Line(heir);
            CString moved;
            moved.Format("\n\nIts P&P of %s stays with the order: it moves to the line %s.",
                         m_Order.Money(line.dPnP), kept.sSKU.IsEmpty() ? kept.sItemTitle : kept.sSKU);
            question += moved;
        }
        if (MessageBoxA(GetSafeHwnd(), question, AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        m_Order.RemoveLine(slot);
        m_LineList.DeleteItem(m_nSelectedLine);
        g_bOrderLinesPageChanged = true;
        // The following line moves up into the removed row and becomes the current one. Only
        // removing the bottom row needs a correction: with three rows and row 2 removed, the
        // selection goes to row 1.
        if (m_nSelectedLine >= m_LineList.GetItemCount())
            m_nSelectedLine = m_LineList.GetItemCount() - 1;
        SelectRow(m_nSelectedLine);
        Show();
        UpdateControls();
    });
}

void CDetailsOrdersPage::OnBulkAdd() {
    if (!IsPageEditable() || !m_Order.CanAddLines())
        return;
    RunReported(kDetailsTitle, [&] {
        TakeTypedAmounts();
        CBulkAddDlg dialog(m_Order.m_Formatter.GetSymbol(), nullptr);
        if (dialog.DoModal() != IDOK)
            return;
        // Only the rows marked as filled are passed on, in the order of the dialog.
        std::vector<OrderLineSlot> rows;
        for (int row = 0; row < CBulkAddRows::kRows; ++row)
            if (dialog.m_Rows.m_bRowFilled[static_cast<size_t>(row)])
                rows.push_back(LineFromBulkRow(dialog.m_Rows, row));
        // New lines get the slots from the old count upwards: with 3 slots before and 2 rows
        // accepted, slots 3 and 4 are appended to the list. Each is selected in turn, so the last
        // one stays selected.
        const int first = m_Order.GetLineCount();
        const int leftOut = m_Order.BulkAdd(rows);
        for (int slot = first; slot < m_Order.GetLineCount(); ++slot)
            SelectRow(AppendLineRow(slot));
        // Rows can all be left out at the line limit; then nothing was added and the page is not
        // marked as changed.
        if (m_Order.GetLineCount() > first)
            g_bOrderLinesPageChanged = true;
        Show();
        UpdateControls();
        if (leftOut > 0) {
            CString message;
            message.Format("An order can have at most %d lines, so %d of the rows were not added.",
                           COrderLinesEditor::kMaxLinesToAdd, leftOut);
            MessageBoxA(GetSafeHwnd(), message, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
        }
    });
}

void CDetailsOrdersPage::OnMarkPaid() {
    RunReported(kDetailsTitle, [&] {
        UpdateData(TRUE);
        const CString now = COleDateTime::GetCurrentTime().Format("%Y/%m/%d %H:%M");
        CDBAccess database;
        // Without an orders window there are no settings to ask, and the stock option counts as
        // off.
        const bool stockOnPaid = m_pOrdersWnd && m_pOrdersWnd->GetOtherSettings().bUpdateStockOnPaid;
        if (MarkOrderPaid(database, m_nOrderSeq, now, stockOnPaid, m_Order.OutstandingAmount()))
            m_bStoredAtOnce = true;
        Sleep(750);
        LoadOrderLines();
        UpdateControls();
        m_bMarkedPaid = true;
    });
}

// The constructor offers this value as the payment method of the next new order. OnKillActive
// stores it too, so it is remembered even if this order is never saved.
void CDetailsOrdersPage::SaveLastPaymentType() {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kLastDetailsKey, "LastPaymentType",
                               m_Order.m_sPaymentMethod);
}

// Called only once OnWizardNext has found the number unused, so a number that was turned down is
// not remembered.
void CDetailsOrdersPage::SaveLastInvoiceNumber() {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kLastDetailsKey,
                               UseOfflineInvoiceNumbers() ? "LastOfflineInvoiceNumberUsed"
                                                          : "LastInvoiceNumberUsed",
                               g_sWizardInvoiceNumber);
}

BOOL CDetailsOrdersPage::OnKillActive() {
    RunReported(kDetailsTitle, [&] {
        UpdateData(TRUE);
        SaveLastPaymentType();
    });
    return COrderDetailsPage::OnKillActive();
}

// The result starts as -1, which keeps the wizard on this page; only the branch for an unused
// number sets it to 0.
LRESULT CDetailsOrdersPage::OnWizardNext() {
    LRESULT result = -1;
    RunReported(kDetailsTitle, [&] {
        TakeTypedAmounts();
        SaveLastPaymentType();
        if (m_Order.m_nTotalItems < 1) {
            MessageBoxA(GetSafeHwnd(), "You must add at least 1 item to the order", AfxGetAppName(), MB_OK);
            // Opens the add dialog straight away. The wizard stays here even if a line is added,
            // and the user presses Next again.
            OnAddLine();
            return;
        }
        CDBAccess database;
        // The number must be unused both as an invoice number and as a sales number. A result of
        // -1 is taken as no such order.
        const long used =
            database.QueryLong("select nOrderSeq from [TOrder] where sInvoiceNumber = ? or sSalesNum = ?",
                               {g_sWizardInvoiceNumber.str(), g_sWizardInvoiceNumber.str()});
        if (used == -1) {
            SaveLastInvoiceNumber();
            // Hands the choice to m_Order before the page is left, since the combo box is
            // otherwise read only in OnOK.
            m_Order.m_nColourSeq = ChosenColour();
            result = 0;
            return;
        }
        if (MessageBoxA(GetSafeHwnd(),
                        "The invoice number is currently being used. Do you want to use the next available "
                        "sequential invoice number?",
                        AfxGetAppName(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // The new number is only shown; the result stays -1, so the user sees it first and the
            // next press of Next checks it again.
            g_sWizardInvoiceNumber = AllocateNextId(&database, g_sWizardInvoiceNumber, true,
                                                    m_bCentralisedIDs, m_sDataFolder, false);
            Show();
        }
    });
    return result;
}

// Column widths are stored even when the order itself has nothing to save. m_bSaved is set first
// and cleared again if the write fails.
void CDetailsOrdersPage::OnOK() {
    m_bSaved = true;
    RunReported(kDetailsTitle, [&] {
        CRegistryKey registry;
        for (int column = 0; column < m_LineList.GetColumnCount(); ++column)
            registry.WriteLong(RegKeyOrderProcessing, "", ColumnWidthName(column),
                               m_LineList.GetColumnWidth(column));
        // Amounts typed and not yet taken (Enter pressed in the box) are saved as shown.
        TakeTypedAmounts();
        if (!m_bEditFeature || !g_bOrderLinesPageChanged)
            return;
        const long colour = ChosenColour();
        bool written = false;
        CString outOfStock;
        const bool held = SaveWhileHeld([&] {
            CDBAccess database;
            // These values are kept outside m_Order while the page is open and must be copied in
            // before Save.
            m_Order.m_sInvoiceNumber = g_sWizardInvoiceNumber;
            m_Order.m_sOrderDate = StoredOrderDate(m_dtOrderDate, m_dtOrderTime);
            m_Order.m_nColourSeq = colour;
            written = m_Order.Save(database, colour, outOfStock);
        });
        if (!held)
            return;
        if (!written) {
            m_bSaved = false;
            MessageBoxA(GetSafeHwnd(), kOrderNotSaved, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // After a successful save the rows are built again from the slots as m_Order now holds
        // them.
        FillLineList();
        OfferOutOfStockProducts(outOfStock, this, AfxGetAppName());
    });
}
