/*
 * Holds an order's invoice and delivery customers as two arrays of texts indexed by column, either
 * for an existing order or for a new one in the wizard. For an existing order LoadCustomer reads
 * both, DoDataExchange moves them to and from the controls, and OnOK writes them if the user typed
 * something and the read had succeeded. The wizard neither loads nor saves the order here:
 * OnWizardNext checks the buyer IDs and leaves the texts in the members. Handlers that use the
 * members call UpdateData(TRUE) first, so that they work on what is on screen.
 */
#include "Main/Ui/orders/DetailsCustomerPage.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/orders/OrderCustomerMail.h"
#include "Main/orders/OrderServices.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

bool g_bCustomerPageChanged = false;

namespace {

const ErrorTitle kCustomerTitle("Fennick Order Processing Details Customer");
constexpr char kLastCustomerKey[] = "\\LastOrderCustomer";
// The country a new order starts with: the last one given to a new order. The customer window
// keeps "Country" for its own entries, and an order looked at in its details keeps its own.
constexpr char kNewOrderCountry[] = "NewOrderCountry";
constexpr char kCustomerNotSaved[] =
    "The customer details could not be saved. None of the changes were written.";
constexpr char kNoMatchingCustomer[] = "There are no matching customers found";

constexpr int kCustomerColumns = COrderCustomerDetails::kColumnCount;

// The position in the table is the column number, shared with kDeliveryIds and CustomerFromRecord:
// index 9 is the country in all three. Reordering one of them alone would put texts into the wrong
// fields.
constexpr int kInvoiceIds[kCustomerColumns] = {
    IDC_CUST_INV_BUYER_ID,  IDC_CUST_INV_NAME,       IDC_CUST_INV_COMPANY,  IDC_CUST_INV_ADDRESS1,
    IDC_CUST_INV_ADDRESS2,  IDC_CUST_INV_ADDRESS3,   IDC_CUST_INV_ADDRESS4, IDC_CUST_INV_COUNTY,
    IDC_CUST_INV_POST_CODE, IDC_CUST_INV_COUNTRY,    IDC_CUST_INV_TEL,      IDC_CUST_INV_FAX,
    IDC_CUST_INV_EMAIL,     IDC_CUST_INV_VAT_NUMBER,
};
constexpr int kDeliveryIds[kCustomerColumns] = {
    IDC_CUST_DEL_BUYER_ID,  IDC_CUST_DEL_NAME,       IDC_CUST_DEL_COMPANY,  IDC_CUST_DEL_ADDRESS1,
    IDC_CUST_DEL_ADDRESS2,  IDC_CUST_DEL_ADDRESS3,   IDC_CUST_DEL_ADDRESS4, IDC_CUST_DEL_COUNTY,
    IDC_CUST_DEL_POST_CODE, IDC_CUST_DEL_COUNTRY,    IDC_CUST_DEL_TEL,      IDC_CUST_DEL_FAX,
    IDC_CUST_DEL_EMAIL,     IDC_CUST_DEL_VAT_NUMBER,
};
constexpr int kWizardIds[] = {IDC_CUST_SAME_AS_INVOICE,  IDC_CUST_INV_SEARCH,      IDC_CUST_DEL_SEARCH,
                              IDC_CUST_FIND_INVOICE,     IDC_CUST_FIND_DELIVERY,   IDC_CUST_COPY_TO_DELIVERY,
                              IDC_CUST_INV_SEARCH_LABEL, IDC_CUST_DEL_SEARCH_LABEL};
// Wizard controls that only make sense while the delivery customer is a customer of its own.
constexpr int kOwnDeliveryIds[] = {IDC_CUST_COPY_TO_DELIVERY, IDC_CUST_DEL_SEARCH_LABEL, IDC_CUST_DEL_SEARCH,
                                   IDC_CUST_FIND_DELIVERY};
constexpr int kMailIds[] = {IDC_CUST_EMAIL_INVOICE, IDC_CUST_EMAIL_DELIVERY, IDC_CUST_INV_TEMPLATE,
                            IDC_CUST_DEL_TEMPLATE};

// Brings the record that the selection list stands on into the same form as the texts from Find,
// so both ways of picking a customer end alike.
CDetailsCustomerPage::Customer CustomerFromRecord(const CFNKDAddress& r) {
    return {r.m_sBuyerID,  r.m_sName,     r.m_sCompany, r.m_sAddress1, r.m_sAddress2,
            r.m_sAddress3, r.m_sAddress4, r.m_sCounty,  r.m_sPostCode, r.m_sCountry,
            r.m_sTel,      r.m_sFax,      r.m_sEmail,   r.m_sVATNumber};
}

} // namespace

// Same-as-invoice starts ticked for a new order and clear for an existing one, whose delivery
// customer is read separately. The remembered country is likewise taken only in the wizard, while
// the two mail template choices are read in both cases.
CDetailsCustomerPage::CDetailsCustomerPage(CWendleOrdersDlg* ordersWnd, const OrderPageContext& context)
    : COrderDetailsPage(IDD_DETAILS_CUSTOMER, kPageIndex, context), m_bDeliverySameAsInvoice(context.bWizard),
      m_nInvoiceTemplate(0), m_nDeliveryTemplate(0), m_pOrdersWnd(ordersWnd) {
    RunReported(kCustomerTitle, [&] {
        CRegistryKey registry;
        if (context.bWizard)
            m_Invoice[COrderCustomerDetails::kCountry] = registry.ReadString(
                RegKeyOrderProcessing, kLastCustomerKey, kNewOrderCountry, "United Kingdom");
        m_nInvoiceTemplate = static_cast<int>(
            registry.ReadLong(RegKeyOrderProcessing, kLastCustomerKey, "InvoiceCustomerEmailTemplate", 0));
        m_nDeliveryTemplate = static_cast<int>(
            registry.ReadLong(RegKeyOrderProcessing, kLastCustomerKey, "DeliveryCustomerEmailTemplate", 0));
    });
    // Cleared for each new page: a flag left set by an earlier order would make OnOK save this one
    // without an edit.
    g_bCustomerPageChanged = false;
    for (int k = 0; k < kCustomerColumns; ++k) {
        On(EN_CHANGE, kInvoiceIds[k], [this] { OnCustomerTextChanged(); });
        On(EN_CHANGE, kDeliveryIds[k], [this] { OnCustomerTextChanged(); });
    }
    On(BN_CLICKED, IDC_CUST_COPY_INVOICE, [this] {
        UpdateData(TRUE);
        OnCopyAddress(m_Invoice);
    });
    On(BN_CLICKED, IDC_CUST_COPY_DELIVERY, [this] {
        UpdateData(TRUE);
        OnCopyAddress(m_Delivery);
    });
    On(BN_CLICKED, IDC_CUST_SAME_AS_INVOICE, [this] { OnSameAsInvoice(); });
    On(BN_CLICKED, IDC_CUST_COPY_TO_DELIVERY, [this] { OnCopyInvoiceToDelivery(); });
    On(BN_CLICKED, IDC_CUST_FIND_INVOICE, [this] { OnFindCustomer(1); });
    On(BN_CLICKED, IDC_CUST_FIND_DELIVERY, [this] { OnFindCustomer(2); });
    // The choice in the list reaches m_nInvoiceTemplate only through UpdateData, so the exchange
    // has to come before the index is handed on.
    On(BN_CLICKED, IDC_CUST_EMAIL_INVOICE, [this] {
        UpdateData(TRUE);
        EmailCustomer(m_nInvoiceTemplate);
    });
    On(BN_CLICKED, IDC_CUST_EMAIL_DELIVERY, [this] {
        UpdateData(TRUE);
        EmailCustomer(m_nDeliveryTemplate);
    });
}

void CDetailsCustomerPage::DoDataExchange(CDataExchange* pDX) {
    for (int k = 0; k < kCustomerColumns; ++k) {
        DDX_Text(pDX, kInvoiceIds[k], m_Invoice[static_cast<size_t>(k)]);
        DDX_Text(pDX, kDeliveryIds[k], m_Delivery[static_cast<size_t>(k)]);
    }
    DDX_Check(pDX, IDC_CUST_SAME_AS_INVOICE, m_bDeliverySameAsInvoice);
    DDX_Text(pDX, IDC_CUST_INV_SEARCH, m_sInvoiceSearch);
    DDX_Text(pDX, IDC_CUST_DEL_SEARCH, m_sDeliverySearch);
    // The lists must be attached before their counts can be asked for below. The first exchange
    // runs in the base's OnInitDialog, before the template names are added, and the count check
    // keeps it from disturbing the stored indexes.
    DDX_Control(pDX, IDC_CUST_INV_TEMPLATE, m_cbInvoiceTemplate);
    DDX_Control(pDX, IDC_CUST_DEL_TEMPLATE, m_cbDeliveryTemplate);
    // Lists left empty (no orders window, no templates) keep the choices as they were read.
    if (m_cbInvoiceTemplate.GetCount() > 0)
        DDX_CBIndex(pDX, IDC_CUST_INV_TEMPLATE, m_nInvoiceTemplate);
    if (m_cbDeliveryTemplate.GetCount() > 0)
        DDX_CBIndex(pDX, IDC_CUST_DEL_TEMPLATE, m_nDeliveryTemplate);
}

std::vector<int> CDetailsCustomerPage::LockedTextIds() const {
    std::vector<int> ids(std::begin(kInvoiceIds), std::end(kInvoiceIds));
    ids.insert(ids.end(), std::begin(kDeliveryIds), std::end(kDeliveryIds));
    return ids;
}

void CDetailsCustomerPage::ShowMembers() {
    // Filling a box sends the same change notification as typing, so the flag stays up for the
    // whole exchange and OnCustomerTextChanged ignores it.
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
}

void CDetailsCustomerPage::LoadCustomer() {
    // The wizard's order is new: there is nothing to read.
    if (!m_bWizard) {
        RunReported(kCustomerTitle, [&] {
            CDBAccess database;
            // An order that cannot be read shows empty texts, and its save writes nothing.
            m_bRead = COrderCustomerDetails::Load(database, m_nOrderSeq, m_Invoice, m_Delivery, m_sSalesNum);
        });
        SetSheetTitle(m_sSalesNum);
    }
    ShowMembers();
}

BOOL CDetailsCustomerPage::OnInitDialog() {
    // The base shows the members first: its change notifications are not edits.
    m_bFilling = true;
    COrderDetailsPage::OnInitDialog();
    m_bFilling = false;
    LoadCustomer();
    if (m_pOrdersWnd) {
        CStringArray names;
        // Without a mail service names stays empty and both lists end up empty, the case in which
        // DoDataExchange leaves the template indexes alone.
        if (COrderMailService* mail = GetOrderMailService())
            names = mail->TemplateNames();
        for (CComboBox* list : {&m_cbInvoiceTemplate, &m_cbDeliveryTemplate}) {
            list->ResetContent();
            for (int i = 0; i < names.GetSize(); ++i)
                list->AddString(names[i]);
        }
        // Has to follow the filling: ResetContent drops the selection, and the exchange in the
        // base's OnInitDialog ran before the names were there.
        m_cbInvoiceTemplate.SetCurSel(m_nInvoiceTemplate);
        m_cbDeliveryTemplate.SetCurSel(m_nDeliveryTemplate);
    }
    OnSetActive();
    return TRUE;
}

void CDetailsCustomerPage::ReloadPageData() {
    LoadCustomer();
    if (CWnd* buyer = GetDlgItem(IDC_CUST_INV_BUYER_ID))
        buyer->SetFocus();
}

// Sets the state of every control that depends on the mode, so it must run again whenever the mode
// or the tick changes. The delivery texts have a second lock: in an editable wizard with
// same-as-invoice ticked, the invoice texts are open and the delivery texts read-only. Clearing
// the tick opens them and enables the controls of kOwnDeliveryIds.
void CDetailsCustomerPage::SetTextsReadOnly(bool readOnly) {
    for (int k = 0; k < kCustomerColumns; ++k) {
        SetTextReadOnly(kInvoiceIds[k], readOnly);
        SetTextReadOnly(kDeliveryIds[k], readOnly || m_bDeliverySameAsInvoice);
    }
    for (int id : kWizardIds)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(m_bWizard ? SW_SHOW : SW_HIDE);
    for (int id : kOwnDeliveryIds)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(m_bWizard && !m_bDeliverySameAsInvoice);
    if (CWnd* change = GetDlgItem(IDC_ORDER_DETAILS_CHANGE))
        change->ShowWindow(m_bWizard ? SW_HIDE : SW_SHOW);
    // The reverse of the wizard controls: mailing needs the edit feature and an order that already
    // exists.
    for (int id : kMailIds)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(m_bEditFeature && !m_bWizard);
}

void CDetailsCustomerPage::OnPageActive() {
    SetTextsReadOnly(!IsEditable());
    // PSWIZB_NEXT alone offers neither Back nor Finish from this page.
    if (m_bWizard && m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_NEXT);
}

void CDetailsCustomerPage::OnCustomerTextChanged() {
    // Only what the user types counts: the page's own filling would make a mere look at an order
    // run the save, which refuses an order this PC has not taken, and the sheet could not close.
    if (!m_bFilling)
        g_bCustomerPageChanged = true;
}

void CDetailsCustomerPage::OnSameAsInvoice() {
    // The tick must be in the member before SetTextsReadOnly looks at it. Ticking only locks the
    // delivery fields; the texts are copied over when the user presses Next.
    UpdateData(TRUE);
    SetTextsReadOnly(!IsEditable());
}

void CDetailsCustomerPage::OnCopyInvoiceToDelivery() {
    UpdateData(TRUE);
    // The whole array is replaced, buyer ID included, so delivery texts typed before are gone.
    m_Delivery = m_Invoice;
    ShowMembers();
}

void CDetailsCustomerPage::OnCopyAddress(const Customer& customer) {
    // Read at each copy, so a changed setting counts from the next click; with nothing stored, all
    // details are included.
    const bool allDetails = CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\Format Address",
                                                    "Include all customer details", true);
    CopyTextToClipboard(COrderCustomerDetails::AddressText(customer, allDetails));
}

void CDetailsCustomerPage::OnFindCustomer(int kind) {
    UpdateData(TRUE);
    // The buttons pass 1 for invoice and 2 for delivery, and the search wants 0 and 1. The list
    // dialog further down takes kind unchanged.
    const int type = kind == 1 ? 0 : 1;
    const CString& text = kind == 1 ? m_sInvoiceSearch : m_sDeliverySearch;
    bool picked = false;
    Customer chosen;
    // When ran is false the handler ends before the message about no matches, so a failed search
    // is not passed off as an empty one, and the customer on the page stays as it was.
    const bool ran = RunReported(kCustomerTitle, [&] {
        CDBAccess database;
        std::vector<COrderCustomerDetails::Found> found;
        if (!COrderCustomerDetails::Find(database, type, text, found) || found.empty())
            return;
        // A single match is taken without asking; two or more go on to the list.
        if (found.size() == 1) {
            chosen = found.front().texts;
            picked = true;
            return;
        }
        // The list shows the same customers, the search text bound as it was typed.
        CFNKDAddress customers(&database.GetDatabase());
        // Filter and parameters must be in place before Open runs the query. They use the same
        // type and text as Find, or the list could offer other customers than those just counted.
        customers.m_strFilter = COrderCustomerDetails::FindFilter();
        customers.SetParameters(COrderCustomerDetails::FindParameters(type, text));
        customers.Open();
        CSelectCustomerDlg list(kind, "Customer", &customers, &database, false, this);
        if (list.DoModal() == IDOK && !customers.IsEOF()) {
            // The choice is whatever record the recordset stands on when the dialog ends, so its
            // texts have to be copied out before Close.
            chosen = CustomerFromRecord(customers);
            picked = true;
        }
        customers.Close();
    });
    if (!ran)
        return;
    if (!picked) {
        ShowAssistantMessage(kNoMatchingCustomer);
        return;
    }
    (kind == 1 ? m_Invoice : m_Delivery) = chosen;
    ShowMembers();
}

void CDetailsCustomerPage::EmailCustomer(int templateIndex) {
    if (!m_pOrdersWnd)
        return;
    RunReported(kCustomerTitle, [&] {
        // The mail may note itself in the memo and mark the order e-mailed.
        m_bStoredAtOnce = true;
        // The first callback lets the mail code save the memo and gives false when there is no
        // memo page. The second brings that page up to date: fully loaded after a saved memo,
        // otherwise refreshed only while nothing unsaved is typed there.
        COrderCustomerMail::Send(
            *m_pOrdersWnd, m_nOrderSeq, templateIndex, g_bMemoPageChanged,
            [this] { return m_pMemoPage && m_pMemoPage->SaveMemo(); },
            [this](bool saved) {
                if (!m_pMemoPage)
                    return;
                // A memo typed but not saved stays on the page: reading it again would drop the
                // typing without a word.
                if (saved)
                    m_pMemoPage->LoadMemo();
                else if (!g_bMemoPageChanged)
                    m_pMemoPage->RefreshMemo();
            });
    });
}

// Shared by OnOK and OnWizardNext. The value names must match those the constructor reads, or the
// choices would not come back on the next page.
void CDetailsCustomerPage::StoreLastCustomer() {
    RunReported(kCustomerTitle, [&] {
        CRegistryKey registry;
        if (m_bWizard)
            registry.WriteString(RegKeyOrderProcessing, kLastCustomerKey, kNewOrderCountry,
                                 m_Invoice[COrderCustomerDetails::kCountry]);
        registry.WriteLong(RegKeyOrderProcessing, kLastCustomerKey, "InvoiceCustomerEmailTemplate",
                           m_nInvoiceTemplate);
        registry.WriteLong(RegKeyOrderProcessing, kLastCustomerKey, "DeliveryCustomerEmailTemplate",
                           m_nDeliveryTemplate);
    });
}

void CDetailsCustomerPage::OnOK() {
    m_bSaved = true;
    UpdateData(TRUE);
    // All four conditions are needed. m_bRead matters most: an order that could not be read shows
    // empty texts, and saving them would wipe the stored customer. In the wizard there is no
    // stored order to write to yet.
    if (m_bEditFeature && g_bCustomerPageChanged && !m_bWizard && m_bRead) {
        // Stays false when Save reports failure or an error cuts it short, and both cases lead to
        // the message. The message is skipped when SaveWhileHeld itself returns false.
        bool written = false;
        // The texts go to the database bound, so the members keep what the user sees and a
        // second save stores the same text again.
        if (SaveWhileHeld([&] {
                RunReported(kCustomerTitle, [&] {
                    CDBAccess database;
                    written = COrderCustomerDetails::Save(database, m_nOrderSeq, m_Invoice, m_Delivery);
                });
            }) &&
            !written) {
            MessageBoxA(GetSafeHwnd(), kCustomerNotSaved, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            m_bSaved = false;
        }
    }
    // Runs even after a failed save, since the template choices do not belong to the order. The
    // base's OnOK follows in either case, with m_bSaved holding the outcome.
    StoreLastCustomer();
    COrderDetailsPage::OnOK();
}

LRESULT CDetailsCustomerPage::OnWizardNext() {
    UpdateData(TRUE);
    // Returning -1 keeps the wizard on this page and 0 lets it move on. The focus is set after the
    // message, so the user lands in the field to be filled.
    if (m_Invoice[COrderCustomerDetails::kBuyerID].IsEmpty()) {
        MessageBoxA(GetSafeHwnd(),
                    "You must enter an invoice Buyer ID (you can use the Company or Person's name)",
                    AfxGetAppName(), MB_OK);
        GetDlgItem(IDC_CUST_INV_BUYER_ID)->SetFocus();
        return -1;
    }
    // The delivery ID is asked for only when the delivery customer is one of its own. With the
    // tick set, invoice ID B100 and an empty delivery ID pass, and the copy below makes the
    // delivery ID B100 too.
    if (!m_bDeliverySameAsInvoice && m_Delivery[COrderCustomerDetails::kBuyerID].IsEmpty()) {
        MessageBoxA(GetSafeHwnd(),
                    "You must enter a delivery Buyer ID (you can use the Company or Person's name)",
                    AfxGetAppName(), MB_OK);
        GetDlgItem(IDC_CUST_DEL_BUYER_ID)->SetFocus();
        return -1;
    }
    // The delivery fields were locked while ticked and may hold old or empty texts, so the copy is
    // made here, after the checks, to leave both customers complete for the new order.
    if (m_bDeliverySameAsInvoice)
        OnCopyInvoiceToDelivery();
    // Kept on every Next, not only with the same customer twice: the next new order starts from it.
    StoreLastCustomer();
    return 0;
}
