/*
 * Builds a new order from three property pages run as a wizard and hands it on as one value.
 * NewOrderContext prepares the setup a page starts from, the constructor creates the pages and
 * adds them in the order customer, order lines, shipping, and Values gathers what they hold.
 * AddOrder calls Values itself, so a caller needs just that one call once the wizard has finished.
 * The pages are given raw pointers to the wizard's two taken flags, so they must not outlive it.
 */
#include "Main/Ui/orders/AddOrderWizard.h"

#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/DetailsShippingPage.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Main/orders/OrderServices.h"

namespace {

// What the sheet hands every page of a new order: editable at once, a condition that matches no
// order, and no order of its own to lock.
OrderPageContext NewOrderContext(CMessageFile* notices, const CString& siteName, const CString& dataFolder,
                                 bool* taken) {
    OrderPageContext context;
    context.nOrderSeq = -1;
    context.sOrderCondition = COrderLinesEditor::kNewOrderCondition;
    context.sDataFolder = dataFolder;
    context.sSiteName = siteName;
    context.bAllowTakeOver = true;
    context.bEditFeature = true;
    context.bWizard = true;
    context.pMessageFile = notices;
    context.pbOrderTaken = taken;
    return context;
}

// Picks each text by its column name, so a reordered Column enum leaves this mapping right. A new
// column reaches the order only once it gets a line here. The invoice and the delivery address
// both go through it.
AddedOrderCustomer ToAdded(const COrderCustomerDetails::Customer& texts) {
    using C = COrderCustomerDetails;
    auto text = [&](C::Column column) { return texts[static_cast<size_t>(column)]; };
    AddedOrderCustomer customer;
    customer.name = text(C::kName);
    customer.tel = text(C::kTel);
    customer.email = text(C::kEmail);
    customer.address1 = text(C::kAddress1);
    customer.address2 = text(C::kAddress2);
    customer.address3 = text(C::kAddress3);
    customer.address4 = text(C::kAddress4);
    customer.county = text(C::kCounty);
    customer.postCode = text(C::kPostCode);
    customer.country = text(C::kCountry);
    customer.vatNumber = text(C::kVATNumber);
    customer.buyerID = text(C::kBuyerID);
    customer.company = text(C::kCompany);
    customer.fax = text(C::kFax);
    return customer;
}

} // namespace

CAddOrderWizard::CAddOrderWizard(CWendleOrdersDlg* ordersWnd, CMessageFile* notices, const CString& siteName,
                                 const CString& dataFolder, const CString& currency, long /*listNumber*/,
                                 DWORD features, DWORD /*features2*/, const CString& caption,
                                 bool centralisedIds, CWnd* parent, UINT startPage, const CString& watermark,
                                 const CString& header)
    : CPropertySheetEx(caption, parent, startPage, watermark, header), m_sSiteName(siteName),
      m_sCurrency(currency) {
    // The customer page gets a taken flag of its own; the order lines and shipping pages share one
    // context and so point at the same m_bOrderTaken.
    m_pCustomerPage = std::make_unique<CDetailsCustomerPage>(
        ordersWnd, NewOrderContext(notices, siteName, dataFolder, &m_bCustomerTaken));
    AddPage(m_pCustomerPage.get());
    const OrderPageContext context = NewOrderContext(notices, siteName, dataFolder, &m_bOrderTaken);
    m_pOrdersPage = std::make_unique<CDetailsOrdersPage>(ordersWnd, context, currency, (features & 2) != 0,
                                                         centralisedIds);
    AddPage(m_pOrdersPage.get());
    m_pShippingPage = std::make_unique<CDetailsShippingPage>(context, ordersWnd, centralisedIds);
    AddPage(m_pShippingPage.get());
    // Has to be set before DoModal, as the sheet takes its wizard form when it is created.
    SetWizardMode();
}

// Defined here because the header only forward-declares the page classes, and unique_ptr needs the
// complete type to delete one. The pages go in the reverse of their creation, while the flags they
// point at and the sheet itself still exist.
CAddOrderWizard::~CAddOrderWizard() {
    m_pShippingPage.reset();
    m_pOrdersPage.reset();
    m_pCustomerPage.reset();
}

// Reads the pages' data members, not their controls: text still only in an edit box is not seen
// until its page has exchanged its data.
AddedOrderValues CAddOrderWizard::Values() const {
    AddedOrderValues values;
    values.invoice = ToAdded(m_pCustomerPage->m_Invoice);
    values.delivery = ToAdded(m_pCustomerPage->m_Delivery);
    // Held in a global, not in a page, so this is whatever it contains at the moment of the call.
    values.invoiceNumber = g_sWizardInvoiceNumber;

    // The totals are copied as the editor holds them; nothing is added up from the lines here.
    const COrderLinesEditor& order = m_pOrdersPage->m_Order;
    values.subTotal = order.m_dSubTotal;
    values.subTotalTax = order.m_dSubTotalTax;
    values.postage = order.m_dTotalPnP;
    values.postageTax = order.m_dTotalPnPTax;
    values.insurance = order.m_dInsurance;
    values.grandTotal = order.m_dGrandTotal;
    values.totalTax = order.m_dTotalTax;
    values.paymentMethod = order.m_sPaymentMethod;
    values.purchaseOrderNum = order.m_sPurchaseOrderNum;
    values.weight = order.m_dWeight;
    values.totalItems = order.m_nTotalItems;
    values.currency = order.m_sCurrency;
    for (const OrderLineSlot& line : order.m_Lines) {
        AddedOrderItem item;
        item.itemID = line.sItemID;
        item.title = line.sItemTitle;
        item.sku = line.sSKU;
        item.quantity = line.nQty;
        item.price = line.dPrice;
        item.vatRate = line.dVAT;
        item.tax = line.dTax;
        item.postage = line.dPnP;
        item.postageTax = line.dPnPTax;
        item.total = line.dTotal;
        item.weight = line.dWeight;
        // A new order's lines are all added here: a removed one was never stored.
        item.deleted = line.nOrderLineSeq != 0;
        values.items.push_back(item);
    }

    const OrderShippingTexts& shipping = m_pShippingPage->m_Texts;
    values.postalService = shipping.sPostalService;
    values.shippingInstructions = shipping.sShippingInstructions;
    values.courier = shipping.sCourier;
    values.trackingID = shipping.sTrackingID;
    values.trackingInfo = shipping.sTrackingInfo;
    return values;
}

// Emptied first, so a caller's old text does not survive when no service is found. Without a
// service Values is not called at all and the result is -1.
long CAddOrderWizard::AddOrder(CString& outOfStock) const {
    outOfStock.Empty();
    COrderEntryService* entry = RequireOrderService(GetOrderEntryService(), "Adding the order");
    return entry ? entry->AddOrder(Values(), m_sCurrency, m_sSiteName, outOfStock) : -1;
}
