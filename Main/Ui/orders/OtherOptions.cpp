/*
 * Moves the customer, stock and purging settings between the page's controls and the
 * COtherOptionValues its constructor was given. That object is held by reference, so each save
 * exchange writes straight into it and it must outlive the page.
 */
#include "Main/Ui/orders/OtherOptions.h"

#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

COtherOptions::COtherOptions(COtherOptionValues& values)
    : CPropertyPage(OrdersDialogTemplate(IDD_OTHER_OPTIONS)), m_values(values) {}

void COtherOptions::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_OTHER_SAME_ADDRESS, m_values.bCustomersSameAddress);
    DDX_Check(pDX, IDC_OTHER_UNIQUE_CUSTOMER, m_values.bUniqueCustomer);
    DDX_Check(pDX, IDC_OTHER_PURGE_ORDERS, m_values.bAutoPurgeOrders);
    DDX_Check(pDX, IDC_OTHER_PURGE_PRODUCTS, m_values.bAutoPurgeProducts);
    DDX_Check(pDX, IDC_OTHER_DELETE_STOCK_UPDATE, m_values.bDeleteOrdersStockUpdate);
    // The radio group is exchanged as an int counted from its first button, so the setting goes
    // through a local and is stored back afterwards.
    int holder = static_cast<int>(m_values.nProductHoldsStock);
    DDX_Radio(pDX, IDC_OTHER_HOLDS_STOCK0, holder);
    m_values.nProductHoldsStock = holder;
    DDX_Check(pDX, IDC_OTHER_STOCK_ON_PAID, m_values.bUpdateStockOnPaid);
    DDX_Check(pDX, IDC_OTHER_STOCK_IN_BATCHES, m_values.bStockInBatchesOnReport);
}

BOOL COtherOptions::OnInitDialog() {
    m_label.SubclassDlgItem(IDC_OTHER_LABEL2, this);
    m_label.SetBkColour(RGB(255, 255, 151), FALSE);
    CPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL COtherOptions::OnSetActive() {
    g_nOptionsSheetStartPage = m_values.nSheetPosition;
    return CPropertyPage::OnSetActive();
}
