/*
 * Builds the five pages of one order's details sheet and runs it. The constructor works out what
 * the pages share, gives each a context with its own editing right, and adds them to the sheet.
 * DoModal opens the sheet on the remembered page and stores the new one after OK. StoredAtOnce
 * then tells the caller whether a page wrote the order without waiting for the sheet to close.
 */
#include "Main/Ui/orders/OrderDetailsPages.h"

#include "Main/Ui/orders/DetailsCustomPage.h"
#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/DetailsShippingPage.h"
#include "Main/orders/ViewCaptionText.h"
#include "Main/orders/WendleOrdersDlg.h"

COrderDetailsPages::COrderDetailsPages(CWendleOrdersDlg& orders, long orderSeq, bool refund)
    : m_Orders(orders), m_Sheet(CString(), nullptr, 0) {
    m_sOrderCondition.Format(" [TOrder].[nOrderSeq] = %ld", orderSeq);
    // Takes the Apply button off the sheet, which leaves OK and Cancel.
    m_Sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    const long features = orders.GetFeatures().nFeaturesAvailable;
    const CString dataFolder = GetDataFolder(&orders, true);
    // Only the editing right differs between pages. With features 0x9000, the order lines and
    // shipping pages (0x1000) can be edited and a held order can be taken over (0x8000), while the
    // customer page (0x800) stays read only.
    auto context = [&](long featureBit) {
        OrderPageContext page;
        page.nOrderSeq = orderSeq;
        page.sOrderCondition = m_sOrderCondition;
        page.sDataFolder = dataFolder;
        page.sSiteName = orders.SiteName();
        page.bAllowTakeOver = (features & 0x8000) != 0;
        page.bEditFeature = (features & featureBit) != 0;
        page.bRefund = refund;
        page.pMessageFile = &orders.GetPrivateNotices();
        page.pbOrderTaken = m_Sheet.OrderTakenFlag();
        return page;
    };
    CBaseWendleOrders& list = orders.GetOrderList();
    const bool centralised = orders.GetOtherSettings().bCentralisedIDs;
    m_pCustomer = std::make_unique<CDetailsCustomerPage>(&orders, context(0x800));
    m_pLines = std::make_unique<CDetailsOrdersPage>(&orders, context(0x1000), orders.GetCurrencySymbol(),
                                                    (features & 0x2) != 0, centralised);
    m_pShipping = std::make_unique<CDetailsShippingPage>(context(0x1000), &orders, centralised);
    m_pMemo = std::make_unique<CDetailsMemoPage>(context(0x2000));
    m_pCustom = std::make_unique<CDetailsCustomPage>(context(0x10000), list.m_arrViewFields,
                                                     static_cast<int>(list.m_nCurrentView), FieldRefsToNames);
    // The customer page keeps working with the memo page through a plain pointer; this object owns
    // both.
    m_pCustomer->SetMemoPage(m_pMemo.get());
    // The order of adding gives the pages their index, which DoModal uses to choose the active
    // page. Moving a page changes what a stored start page means.
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{
             m_pCustomer.get(), m_pLines.get(), m_pShipping.get(), m_pMemo.get(), m_pCustom.get()})
        m_Sheet.AddPage(page);
}

// Defined here because the header only declares the page classes, and unique_ptr needs the full
// types to delete them.
COrderDetailsPages::~COrderDetailsPages() = default;

bool COrderDetailsPages::StoredAtOnce() const {
    for (const COrderDetailsPage* page : std::initializer_list<const COrderDetailsPage*>{
             m_pCustomer.get(), m_pLines.get(), m_pShipping.get(), m_pMemo.get(), m_pCustom.get()})
        if (page->m_bStoredAtOnce)
            return true;
    return false;
}

INT_PTR COrderDetailsPages::DoModal() {
    COrderListSettings settings = m_Orders.GetListSettings();
    const long start = settings.nLastPageShown;
    // A stored index outside the sheet falls back to the first page: with five pages, 4 opens the
    // last one, while 5 or -1 opens page 0.
    m_Sheet.SetActivePage(start >= 0 && start < m_Sheet.GetPageCount() ? static_cast<int>(start) : 0);
    const INT_PTR result = m_Sheet.DoModal();
    // Cancel leaves the stored start page as it was.
    if (result == IDOK) {
        // Each page makes its own index the start page as it comes to the front.
        settings.nLastPageShown = m_Sheet.GetStartPage();
        m_Orders.SetListSettings(settings);
    }
    return result;
}
