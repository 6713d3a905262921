#pragma once
// CDetailsCustomerPage: the invoice and the delivery customer of one order, fourteen TCustomer
// columns each, written through the order's links (which never change). Either address goes to
// the clipboard, and the customer gets an e-mail from a chosen template. In the add-order wizard it
// is the first page: customers are found by a search text, the delivery customer can be the
// invoice one, and Next wants the buyer ids.
#include "Main/Ui/orders/OrderDetailsPage.h"
#include "Main/orders/OrderCustomerDetails.h"
#include "Platform/Ui/ComboBox.h"

class CDetailsMemoPage;
class CWendleOrdersDlg;

// Set by every edit the user makes in the 28 customer texts; cleared when a page is made.
extern bool g_bCustomerPageChanged;

class CDetailsCustomerPage : public COrderDetailsPage {
public:
    static constexpr int kPageIndex = 0;
    using Customer = COrderCustomerDetails::Customer;

    // ordersWnd: the orders window that built the page, for its e-mail templates and the e-mail
    // (none: no templates and no e-mail). The context's feature is bit 11.
    CDetailsCustomerPage(CWendleOrdersDlg* ordersWnd, const OrderPageContext& context);

    // The memo page of the same sheet: an e-mail may save it first and reads it again after.
    void SetMemoPage(CDetailsMemoPage* memoPage) { m_pMemoPage = memoPage; }

    void LoadCustomer();
    // Wants the buyer ids; the same delivery customer is the invoice one copied.
    LRESULT OnWizardNext() override;

    Customer m_Invoice;
    Customer m_Delivery;
    CString m_sSalesNum;
    bool m_bDeliverySameAsInvoice;
    CString m_sInvoiceSearch;
    CString m_sDeliverySearch;
    int m_nInvoiceTemplate;
    int m_nDeliveryTemplate;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPageActive() override;
    void ReloadPageData() override;
    std::vector<int> LockedTextIds() const override;

private:
    void SetTextsReadOnly(bool readOnly);
    void ShowMembers();
    void OnCustomerTextChanged();
    void OnSameAsInvoice();
    void OnCopyInvoiceToDelivery();
    void OnCopyAddress(const Customer& customer);
    // kind 1 finds an invoice customer, 2 a delivery customer.
    void OnFindCustomer(int kind);
    void EmailCustomer(int templateIndex);
    void StoreLastCustomer();

    CWendleOrdersDlg* m_pOrdersWnd;
    CDetailsMemoPage* m_pMemoPage = nullptr;
    CComboBox m_cbInvoiceTemplate;
    CComboBox m_cbDeliveryTemplate;
    // The customers were read: a save may write them back.
    bool m_bRead = false;
    // The page is putting texts into the controls itself: not an edit.
    bool m_bFilling = false;
};
