/*
 * Shows an order's shipping texts and dispatch date, tracks what the user edits, and writes the
 * edits back on OK while the order is held. LoadShipping fills the members and ShowMembers puts
 * them into the controls with m_bFilling raised, which is how the change handlers tell the page's
 * own writes from typing. Edits raise g_bShippingPageChanged, and without it OnOK writes nothing
 * to the order. Mark shipped acts at once instead of waiting for OK. In the wizard no order is
 * read or saved here, and finishing depends on the invoice number check.
 */
#include "Main/Ui/orders/DetailsShippingPage.h"

#include "Common/Database/DBAccess.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertySheet.h"

bool g_bShippingPageChanged = false;

namespace {
const ErrorTitle kShippingTitle("Fennick Order Order Shipping Error");
// One list feeds both the change handlers and LockedTextIds, so an id added here is tracked for
// edits and reported for locking together.
constexpr int kTextIds[] = {IDC_SHIP_POSTAL_SERVICE, IDC_SHIP_INSTRUCTIONS, IDC_SHIP_COURIER,
                            IDC_SHIP_TRACKING_ID, IDC_SHIP_TRACKING_INFO};
} // namespace

// Both pickers start at the current time, so they hold a valid date even when the order has no
// stored one.
CDetailsShippingPage::CDetailsShippingPage(const OrderPageContext& context, CWendleOrdersDlg* window,
                                           bool centralisedIds)
    : COrderDetailsPage(IDD_DETAILS_SHIPPING, kPageIndex, context), m_pWindow(window),
      m_bCentralisedIDs(centralisedIds) {
    m_Texts.sPostalService = COrderShippingDetails::LastPostageType();
    m_dtDispatchDate = m_dtDispatchTime = COleDateTime::GetCurrentTime();
    // The flag is global and outlives a page, so edits left over from an earlier page must not
    // count for this one.
    g_bShippingPageChanged = false;
    for (int id : kTextIds)
        On(EN_CHANGE, id, [this] { OnTextChanged(); });
    On(DTN_DATETIMECHANGE, IDC_SHIP_DISPATCH_DATE, [this](const CNotify&) { OnDateChanged(); });
    On(DTN_DATETIMECHANGE, IDC_SHIP_DISPATCH_TIME, [this](const CNotify&) { OnDateChanged(); });
    On(BN_CLICKED, IDC_SHIP_MARK_SHIPPED, [this] { OnMarkShipped(); });
}

// Each length check directly follows the exchange of its own control, because in MFC a DDV call
// refers to the control exchanged last.
void CDetailsShippingPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_SHIP_POSTAL_SERVICE, m_Texts.sPostalService);
    DDX_Text(pDX, IDC_SHIP_DISPATCH_TEXT, m_sDispatchDateText);
    DDX_Text(pDX, IDC_SHIP_INSTRUCTIONS, m_Texts.sShippingInstructions);
    DDV_MaxChars(pDX, m_Texts.sShippingInstructions, 255);
    DDX_DateTimeCtrl(pDX, IDC_SHIP_DISPATCH_DATE, m_dtDispatchDate);
    DDX_DateTimeCtrl(pDX, IDC_SHIP_DISPATCH_TIME, m_dtDispatchTime);
    DDX_Text(pDX, IDC_SHIP_COURIER, m_Texts.sCourier);
    DDV_MaxChars(pDX, m_Texts.sCourier, 50);
    DDX_Text(pDX, IDC_SHIP_TRACKING_ID, m_Texts.sTrackingID);
    DDV_MaxChars(pDX, m_Texts.sTrackingID, 100);
    DDX_Text(pDX, IDC_SHIP_TRACKING_INFO, m_Texts.sTrackingInfo);
    DDV_MaxChars(pDX, m_Texts.sTrackingInfo, 100);
}

std::vector<int> CDetailsShippingPage::LockedTextIds() const {
    return {std::begin(kTextIds), std::end(kTextIds)};
}

// Filling an edit control raises EN_CHANGE just as typing does; without the flag, merely showing
// an order would mark it as changed.
void CDetailsShippingPage::ShowMembers() {
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
}

// An empty date clears the display text, which UpdateControls reads as "not dispatched", and
// leaves the pickers as they were. Otherwise both pickers get the same full date and time.
void CDetailsShippingPage::SetDispatchDate(const CString& stored) {
    m_Texts.sDispatchDate = stored;
    m_sDispatchDateText = stored.IsEmpty() ? CString() : FormatStoredDate(stored, true);
    if (!stored.IsEmpty())
        m_dtDispatchDate = m_dtDispatchTime = COleDateTime(ParseStoredDate(stored));
}

void CDetailsShippingPage::LoadShipping() {
    if (m_bWizard) {
        m_Texts.sCourier = g_sDefaultCourier;
    } else {
        RunReported(kShippingTitle, [&] {
            CDBAccess database;
            // Loading goes into a copy, so a read that fails part way leaves m_Texts untouched.
            OrderShippingTexts texts = m_Texts;
            // An order that cannot be read keeps the page's values, and a save of them writes
            // nothing of its own: it can only rewrite what was shown.
            if (COrderShippingDetails::Load(database, m_nOrderSeq, texts)) {
                m_Texts = texts;
                SetDispatchDate(texts.sDispatchDate);
                SetSheetTitle(texts.sSalesNum);
            }
        });
    }
    ShowMembers();
}

BOOL CDetailsShippingPage::OnInitDialog() {
    // The base shows the members first: its change notifications are not edits.
    m_bFilling = true;
    COrderDetailsPage::OnInitDialog();
    m_bFilling = false;
    LoadShipping();
    OnSetActive();
    return TRUE;
}

void CDetailsShippingPage::ReloadPageData() {
    LoadShipping();
}

// An order without a dispatch date can be marked shipped, outside the wizard and with the edit
// feature on. While editing, the date text gives way to the pickers.
void CDetailsShippingPage::UpdateControls() {
    if (CWnd* change = GetDlgItem(IDC_ORDER_DETAILS_CHANGE))
        change->ShowWindow(m_bWizard ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_SHIP_MARK_SHIPPED)
        ->EnableWindow(m_bEditFeature && !m_bWizard && m_sDispatchDateText.IsEmpty());
    const bool editing = m_bEditFeature && IsOrderTaken();
    GetDlgItem(IDC_SHIP_DISPATCH_TEXT)->ShowWindow(editing ? SW_HIDE : SW_SHOW);
    // Pickers appear only for a date that already exists: editing an undispatched order shows
    // neither text nor pickers.
    const int pickers = editing && !m_sDispatchDateText.IsEmpty() ? SW_SHOW : SW_HIDE;
    GetDlgItem(IDC_SHIP_DISPATCH_DATE)->ShowWindow(pickers);
    GetDlgItem(IDC_SHIP_DISPATCH_TIME)->ShowWindow(pickers);
}

void CDetailsShippingPage::OnPageActive() {
    UpdateControls();
    if (CWnd* postal = GetDlgItem(IDC_SHIP_POSTAL_SERVICE))
        postal->SetFocus();
    if (m_bWizard && m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

void CDetailsShippingPage::OnTextChanged() {
    if (!m_bFilling)
        g_bShippingPageChanged = true;
}

// Date edits get a flag of their own as well, because OnOK passes a new stamp only if a picker was
// moved.
void CDetailsShippingPage::OnDateChanged() {
    if (m_bFilling)
        return;
    g_bShippingPageChanged = true;
    m_bDateChanged = true;
}

void CDetailsShippingPage::OnMarkShipped() {
    // Takes in what has been typed first, since ShowMembers below writes the members back over the
    // controls.
    UpdateData(TRUE);
    if (!m_pWindow)
        return;
    CString stored;
    RunReported(kShippingTitle, [&] {
        m_bStoredAtOnce = true;
        stored = COrderShippingDetails::MarkShipped(*m_pWindow, m_nOrderSeq);
    });
    // Only a date the ship action stored is shown: an order shipped before keeps showing none.
    if (!stored.IsEmpty())
        SetDispatchDate(stored);
    ShowMembers();
    UpdateControls();
}

// m_bSaved turns false only if SaveWhileHeld returns true and written is still false, either
// because Save reported failure or because the work stopped before its result came back.
void CDetailsShippingPage::OnOK() {
    m_bSaved = true;
    UpdateData(TRUE);
    if (m_bEditFeature && g_bShippingPageChanged && !m_bWizard) {
        // The day comes from one picker and the time from the other: 5 March 2024 in the first and
        // 14:30 in the second give 2024, 3, 5, 14, 30.
        const CString stamp = COrderShippingDetails::DispatchStamp(
            m_dtDispatchDate.GetYear(), m_dtDispatchDate.GetMonth(), m_dtDispatchDate.GetDay(),
            m_dtDispatchTime.GetHour(), m_dtDispatchTime.GetMinute());
        bool written = false;
        if (SaveWhileHeld([&] {
                RunReported(kShippingTitle, [&] {
                    CDBAccess database;
                    written = COrderShippingDetails::Save(database, m_nOrderSeq, m_Texts,
                                                          m_bDateChanged ? &stamp : nullptr);
                });
            }) &&
            !written)
            m_bSaved = false;
    }
    COrderShippingDetails::StoreLastPostageType(m_Texts.sPostalService);
    COrderDetailsPage::OnOK();
}

BOOL CDetailsShippingPage::OnKillActive() {
    UpdateData(TRUE);
    COrderShippingDetails::StoreLastPostageType(m_Texts.sPostalService);
    return COrderDetailsPage::OnKillActive();
}

// Returning FALSE keeps the wizard open. If number 1041 is taken and 1042 is allocated, this
// Finish is refused with 1042 put in, and the next Finish checks 1042.
BOOL CDetailsShippingPage::OnWizardFinish() {
    UpdateData(TRUE);
    COrderShippingDetails::StoreLastPostageType(m_Texts.sPostalService);
    bool used = false;
    RunReported(kShippingTitle, [&] {
        CDBAccess database;
        used = COrderShippingDetails::IsInvoiceNumberUsed(database, g_sWizardInvoiceNumber);
        if (used)
            g_sWizardInvoiceNumber = AllocateNextId(&database, g_sWizardInvoiceNumber, true,
                                                    m_bCentralisedIDs, m_sDataFolder, false);
    });
    return used ? FALSE : TRUE;
}
