#pragma once
// The order details sheet of one order as the order-list window opens it: the customer, order
// lines, shipping, memo and custom values pages in that order, sharing the sheet's order-taken
// flag. The pages that work together are put together here: the customer page's e-mail saves the
// memo page first and reads it again after, and the custom values page shows a default value's
// field references by their column names.
#include "Main/Ui/orders/OrderDetailsSheet.h"

#include <memory>

class CDetailsCustomPage;
class CDetailsCustomerPage;
class CDetailsMemoPage;
class CDetailsOrdersPage;
class CDetailsShippingPage;
class CWendleOrdersDlg;

class COrderDetailsPages {
public:
    // The pages over order orderSeq with the window's features, site and field table.
    COrderDetailsPages(CWendleOrdersDlg& orders, long orderSeq, bool refund);
    ~COrderDetailsPages();
    COrderDetailsPages(const COrderDetailsPages&) = delete;
    COrderDetailsPages& operator=(const COrderDetailsPages&) = delete;

    // Runs the sheet on the page shown last; after OK the page it closed on is the next start.
    INT_PTR DoModal();

    COrderDetailsSheet& Sheet() { return m_Sheet; }
    CDetailsOrdersPage& Lines() { return *m_pLines; }
    // A page wrote the order before the sheet closed, by OK or Cancel.
    bool StoredAtOnce() const;
    // " [TOrder].[nOrderSeq] = %ld" with the order number.
    const CString& OrderCondition() const { return m_sOrderCondition; }

private:
    CWendleOrdersDlg& m_Orders;
    CString m_sOrderCondition;
    // Before the pages: they go first.
    COrderDetailsSheet m_Sheet;
    std::unique_ptr<CDetailsCustomerPage> m_pCustomer;
    std::unique_ptr<CDetailsOrdersPage> m_pLines;
    std::unique_ptr<CDetailsShippingPage> m_pShipping;
    std::unique_ptr<CDetailsMemoPage> m_pMemo;
    std::unique_ptr<CDetailsCustomPage> m_pCustom;
};
