/*
 * Stores two kinds of order that come from no import file: a refund drawn from a stored order, and
 * an order whose values were typed in. Both put customers, order and lines as text into shared
 * slot arrays and write them from there, between BeginOrder and EndOrder. Customers go first
 * because the order holds their numbers, and the order goes before its lines because they hold its
 * number. The result stays -1 until the last step is done, so an early return on the way tells
 * EndOrder not to keep the order.
 */
#include "Main/import/NativeImport.h"

#include "Common/Database/AllData.h"
#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Orders/OrderTotals.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/import/NativeImportColumns.h"
#include "Main/import/OrderImportShared.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/MessageBox.h"

#include <cstring>

namespace {

// The Sales Source of an order typed in by hand: it came through no channel or file.
constexpr char kManualSalesSource[] = "Manual";

// Local time to the minute. Each method takes it once and uses that text for order, checkout and
// invoice date, so that the three agree even if the minute turns meanwhile.
CString NowText() {
    return CTime::GetCurrentTime().Format("%Y/%m/%d %H:%M");
}

// The slot arrays outlive one record, so a slot that is not filled again would carry old text into
// the next one. The array must already hold count elements: nothing here grows it.
void ClearSlots(CStringArray& slot, int count) {
    for (int i = 0; i < count; ++i)
        slot[i].Empty();
}

// For a customer of a stored order. Invoice and delivery customer share one array, so the first
// has to be written with WriteCustomer before the second is filled in.
void FillCustomer(CStringArray& slot, const CAllData::Customer& customer) {
    ClearSlots(slot, kCustomerSlots);
    slot[kCustName] = customer.m_sName;
    slot[kCustTel] = customer.m_sTel;
    slot[kCustEmail] = customer.m_sEmail;
    slot[kCustAddress1] = customer.m_sAddress1;
    slot[kCustAddress2] = customer.m_sAddress2;
    slot[kCustAddress3] = customer.m_sAddress3;
    slot[kCustAddress4] = customer.m_sAddress4;
    slot[kCustCounty] = customer.m_sCounty;
    slot[kCustPostCode] = customer.m_sPostCode;
    slot[kCustCountry] = customer.m_sCountry;
    slot[kCustVATNumber] = customer.m_sVATNumber;
    slot[kCustBuyerID] = customer.m_sBuyerID;
    slot[kCustCompany] = customer.m_sCompany;
    slot[kCustFax] = customer.m_sFax;
}

// The same slots from typed-in values. A slot added to one overload is needed in the other too, or
// it stays empty for that kind of order.
void FillCustomer(CStringArray& slot, const AddedOrderCustomer& customer) {
    ClearSlots(slot, kCustomerSlots);
    slot[kCustName] = customer.name;
    slot[kCustTel] = customer.tel;
    slot[kCustEmail] = customer.email;
    slot[kCustAddress1] = customer.address1;
    slot[kCustAddress2] = customer.address2;
    slot[kCustAddress3] = customer.address3;
    slot[kCustAddress4] = customer.address4;
    slot[kCustCounty] = customer.county;
    slot[kCustPostCode] = customer.postCode;
    slot[kCustCountry] = customer.country;
    slot[kCustVATNumber] = customer.vatNumber;
    slot[kCustBuyerID] = customer.buyerID;
    slot[kCustCompany] = customer.company;
    slot[kCustFax] = customer.fax;
}

// The refund's net and tax: its tax at the refunded order's own rate, snapped to a standard one.
void SplitRefund(const CAllData& refunded, double amount, double& net, double& tax) {
    net = amount;
    tax = 0;
    // An order whose goods bore no tax is refunded as net alone.
    if (refunded.m_dSubTotalTax == 0)
        return;
    // With a grand total of 120 and a tax of 20 the taxable part is 100 and the rate 20 percent. A
    // refund of 10 then gives 10 * 100 / 120 = 8.33 net and, as what is left, 1.67 tax.
    const double taxable = refunded.m_dGrandTotal - refunded.m_dTotalTax;
    // A taxable part of 0 gives the rate 0 instead of a division by zero.
    const double rate = SnapVatRate(taxable == 0 ? 0 : refunded.m_dTotalTax / taxable * 100);
    // The net rounded first, so that net and tax, each written to the penny, add up to the amount.
    net = RoundTo2Decimals(amount * 100 / (rate + 100));
    tax = amount - net;
}

// Refunds of one order told apart: the second gets "-2" after its numbers, the third "-3"...
constexpr long kMaxRefundsOfAnOrder = 1000;

// The refund's number: the base cut so that the suffix always fits the column.
CString RefundNumber(const CString& base, const CString& suffix) {
    // Both the check for a free number and the slots get their text here, so the number checked is
    // the one stored, cut included. With the suffix "-12" the base keeps at most kShortText - 3
    // characters.
    return CutText(base, kShortText - suffix.GetLength()) + suffix;
}

// The wizard's boxes have no title of their own: they carry the program's.
void ShowProblem(const char* text) {
    MessageBoxA(nullptr, text, "Fennick Order Processing", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// Makes a new order with one line at negative amounts from the refunded order's customers and
// details. amount is the sum with tax, given as positive; prefix goes before the sales, invoice,
// transaction and order numbers. Returns the new order's number, or -1 when the order is not
// found, no free number turns up or a write fails.
long CNativeImport::CreateRefundOrder(long refundedSeq, double amount, const CString& lineTitle,
                                      const CString& itemText, const CString& prefix, bool shipped) {
    if (!BeginOrder())
        return -1;
    // Everything the refund holds comes from the stored order, scrambled already where asked: a
    // second scramble would give it another number than the one checked below.
    m_bEncryptOnImport = false;
    long orderSeq = -1;
    RunReported(kNativeImportTitle, [&] {
        SetErrorStep(-20);
        CAllData rs(&GetDatabase().GetDatabase());
        // An order without lines can be refunded too.
        rs.m_bOuterJoins = TRUE;
        rs.m_strFilter.Format("TOrder.nOrderSeq = %ld", refundedSeq);
        // The join gives a row for each line and the record set stays on the first, so the
        // product, VAT rate and weight read further down are those of the order's first line.
        rs.m_strSort = "TOrderLine.nOrderLineSeq";
        if (!rs.Open())
            return;
        if (rs.IsEOF()) {
            rs.Close();
            return;
        }

        FillCustomer(m_arrCustomer, rs.m_Invoice);
        const long invoiceSeq = WriteCustomer(kCustomerInvoice);
        FillCustomer(m_arrCustomer, rs.m_Delivery);
        // The delivery customer is not tried once the invoice customer has failed, so the one test
        // below covers both.
        const long deliverySeq = invoiceSeq == -1 ? -1 : WriteCustomer(kCustomerDelivery);
        if (deliverySeq == -1)
            return;

        double net = 0;
        double tax = 0;
        SplitRefund(rs, amount, net, tax);

        // Each refund is a document of its own: no order of the site, deleted ones included, may
        // hold its sales or invoice number, whatever refunds of the order went before.
        CString suffix;
        // The first round has an empty suffix, so a first refund keeps the plain prefixed number.
        // If "R100" and "R100-2" are held already, the third round settles on "R100-3". Sales and
        // invoice number share the suffix: when either is held, both move on.
        for (long count = 1;;) {
            const long salesHeld =
                OrdersHoldingNumber(GetDatabase(), RefundNumber(prefix + rs.m_sSalesNum, suffix));
            const long invoiceHeld =
                OrdersHoldingNumber(GetDatabase(), RefundNumber(prefix + rs.m_sInvoiceNumber, suffix));
            // A negative count is a failed lookup, not a free number, so the refund is given up.
            if (salesHeld < 0 || invoiceHeld < 0)
                return;
            if (salesHeld == 0 && invoiceHeld == 0)
                break;
            // The last suffix tried is "-1000"; after that no refund is made.
            if (++count > kMaxRefundsOfAnOrder)
                return;
            suffix.Format("-%ld", count);
        }

        CStringArray& slot = m_arrOrder;
        ClearSlots(slot, kOrderSlots);
        const CString now = NowText();
        slot[kOrderSalesSource] = rs.m_sSalesSource;
        slot[kOrderSalesNum] = RefundNumber(prefix + rs.m_sSalesNum, suffix);
        slot[kOrderInvoiceSeq] = FormatLongText(invoiceSeq);
        slot[kOrderDeliverySeq] = FormatLongText(deliverySeq);
        // The signs are turned here: a refund of 60 split into 50 and 10 gives a subtotal of -50,
        // a tax of -10 and a grand total of -60. The whole amount counts as goods, so postage,
        // insurance and fees are 0 and the subtotal's tax is also the total tax.
        slot[kOrderSubTotalTax] = MoneyText(-tax);
        slot[kOrderTotalTax] = MoneyText(-tax);
        for (int index : {kOrderTotalPnP, kOrderTotalPnPTax, kOrderInsurance, kOrderInsuranceTax, kOrderFees})
            slot[index] = MoneyText(0);
        slot[kOrderGrandTotal] = MoneyText(-amount);
        slot[kOrderSubTotal] = MoneyText(-net);
        slot[kOrderPaymentMethod] = rs.m_sPaymentMethod;
        for (int index : {kOrderOrderDate, kOrderCheckoutDate, kOrderInvoiceDate})
            slot[index] = now;
        // Only a shipped refund gets a dispatch date, and it is the refunded order's, not the
        // current time.
        if (shipped)
            slot[kOrderDispatchDate] = rs.m_sDispatchDate;
        slot[kOrderInvoiceNumber] = RefundNumber(prefix + rs.m_sInvoiceNumber, suffix);
        // The suffix was settled by the sales and invoice numbers alone; the transaction and order
        // numbers just follow it.
        slot[kOrderTransactionID] = RefundNumber(prefix + rs.m_sTransactionID, suffix);
        slot[kOrderOrderID] = RefundNumber(prefix + rs.m_sOrderID, suffix);
        slot[kOrderNotes] = rs.m_mNotes;
        slot[kOrderListedOn] = rs.m_sListedOn;
        slot[kOrderPostalService] = rs.m_sPostalService;
        slot[kOrderCurrency] = rs.m_sCurrency;
        slot[kOrderVATNumber] = rs.m_sVATNumber;
        slot[kOrderPaypalID] = rs.m_sPaypalID;
        slot[kOrderPurchaseOrderNum] = rs.m_sPurchaseOrderNum;
        slot[kOrderWeight] = MoneyText(rs.m_dWeight);
        slot[kOrderCourier] = rs.m_sCourier;
        slot[kOrderTrackingID] = rs.m_sTrackingID;
        slot[kOrderTrackingInfo] = rs.m_sTrackingInfo;
        slot[kOrderPaymentStatus] = "6";
        slot[kOrderShippedStatus] = shipped ? "1" : "0";
        slot[kOrderTotalItems] = "1";
        slot[kOrderColourSeq] = "-1";
        slot[kOrderInvoiceStatus] = "0";
        slot[kOrderPackingListStatus] = "0";
        const long newSeq = WriteNewOrder();
        if (newSeq == -1)
            return;
        // The refund belongs to the refunded order's channel account, whatever run set one.
        if (!GetDatabase().ExecuteBound(
                "update TOrder set nConnectID = ? where nOrderSeq = ?",
                {static_cast<long long>(rs.m_nConnectID), static_cast<long long>(newSeq)}))
            return;

        // Slot 0 holds the order's number, so custom value i sits in slot i + 1. The values are
        // written only if at least one of them is not empty.
        bool anyCustom = false;
        m_arrCustomValues[0] = FormatLongText(newSeq);
        for (int i = 0; i < kCustomValueCount; ++i) {
            m_arrCustomValues[i + 1] = rs.m_C[i];
            anyCustom = anyCustom || !rs.m_C[i].IsEmpty();
        }
        if (anyCustom && COrderImport::WriteCustomValues() == -1)
            return;

        CStringArray& line = m_arrOrderLine;
        ClearSlots(line, kLineSlots);
        line[kLineItemID] = itemText;
        line[kLineSKU] = itemText;
        // The title "Refund" and the invoice number A17 give "Refund [A17]", which ties the line
        // to the refunded invoice.
        line[kLineItemTitle].Format("%s [%s]", lineTitle.GetString(), rs.m_sInvoiceNumber.GetString());
        // A quantity of 1 lets the unit price and the line total be the same figure.
        line[kLineQty] = "1";
        line[kLinePrice] = MoneyText(-net);
        line[kLineTotal] = MoneyText(-net);
        line[kLineVAT] = MoneyText(rs.m_dVAT);
        line[kLineTax] = MoneyText(-tax);
        line[kLinePnP] = MoneyText(0);
        line[kLinePnPTax] = MoneyText(0);
        line[kLineOrderSeq] = FormatLongText(newSeq);
        line[kLineProductSeq] = FormatLongText(rs.m_nProductSeq);
        line[kLineWeight] = MoneyText(rs.m_dLineWeight);
        line[kLineShipped] = "0";
        // Closed only now, because the slots above are still filled from the record set's current
        // row.
        rs.Close();
        if (WriteOrderLine() == -1)
            return;
        UpdatePaidTotals(newSeq);
        orderSeq = newSeq;
    });
    // A fully written refund counts only once EndOrder has succeeded; otherwise the caller would
    // get the number of an order that was not kept.
    return EndOrder(orderSeq != -1) ? orderSeq : -1;
}

// Returns the new order's number, or -1. The order's totals and item count go into the slots as
// given, not summed from the items. Where a customer, the order or a line cannot be written the
// user is told in a box. If there are no items, or all are marked deleted, the order is still
// stored, without lines.
long CNativeImport::AddOrderFromFields(const AddedOrderValues& values) {
    if (!BeginOrder())
        return -1;
    long orderSeq = -1;
    RunReported(kNativeImportTitle, [&] {
        SetErrorStep(-21);
        FillCustomer(m_arrCustomer, values.invoice);
        const long invoiceSeq = WriteCustomer(kCustomerInvoice);
        FillCustomer(m_arrCustomer, values.delivery);
        const long deliverySeq = invoiceSeq == -1 ? -1 : WriteCustomer(kCustomerDelivery);
        if (deliverySeq == -1) {
            ShowProblem("There was a problem adding the invoice or delivery customer");
            return;
        }

        CStringArray& slot = m_arrOrder;
        ClearSlots(slot, kOrderSlots);
        const CString now = NowText();
        slot[kOrderSalesSource] = kManualSalesSource;
        // One typed number serves as sales, invoice, transaction and order number.
        for (int index : {kOrderSalesNum, kOrderInvoiceNumber, kOrderTransactionID, kOrderOrderID})
            slot[index] = values.invoiceNumber;
        slot[kOrderSubTotal] = MoneyText(values.subTotal);
        slot[kOrderSubTotalTax] = MoneyText(values.subTotalTax);
        slot[kOrderTotalPnP] = MoneyText(values.postage);
        slot[kOrderTotalPnPTax] = MoneyText(values.postageTax);
        slot[kOrderInsurance] = MoneyText(values.insurance);
        slot[kOrderInsuranceTax] = MoneyText(values.insurance);
        slot[kOrderGrandTotal] = MoneyText(values.grandTotal);
        slot[kOrderTotalTax] = MoneyText(values.totalTax);
        slot[kOrderPaymentMethod] = values.paymentMethod;
        slot[kOrderPostalService] = values.postalService;
        slot[kOrderPurchaseOrderNum] = values.purchaseOrderNum;
        slot[kOrderWeight] = MoneyText(values.weight);
        slot[kOrderTotalItems] = FormatLongText(values.totalItems);
        slot[kOrderShippingInstructions] = values.shippingInstructions;
        slot[kOrderCourier] = values.courier;
        slot[kOrderTrackingID] = values.trackingID;
        slot[kOrderTrackingInfo] = values.trackingInfo;
        for (int index : {kOrderOrderDate, kOrderCheckoutDate, kOrderInvoiceDate})
            slot[index] = now;
        slot[kOrderCurrency] = m_strImportCurrency;
        // The import's currency stands unless the typed one begins with one of these signs. They
        // are one to three bytes long, so each is compared over its own length: "$ US" begins with
        // "$" and is stored as "$" alone.
        for (const char* sign : {"\xC2\xA3", "$", "\xE2\x82\xAC"})
            if (values.currency.Left(static_cast<int>(strlen(sign))) == sign)
                slot[kOrderCurrency] = sign;
        slot[kOrderPaymentStatus] = "6";
        slot[kOrderShippedStatus] = "0";
        slot[kOrderInvoiceStatus] = "0";
        slot[kOrderPackingListStatus] = "0";
        slot[kOrderInvoiceSeq] = FormatLongText(invoiceSeq);
        slot[kOrderDeliverySeq] = FormatLongText(deliverySeq);
        const long newSeq = WriteNewOrder();
        if (newSeq == -1) {
            ShowProblem("There was a problem adding order details");
            return;
        }

        bool linesWritten = true;
        for (const AddedOrderItem& item : values.items) {
            if (item.deleted)
                continue;
            CStringArray& line = m_arrOrderLine;
            // The product slot is not filled from the item, so without this it could keep what an
            // earlier line left there.
            ClearSlots(line, kLineSlots);
            line[kLineItemID] = item.itemID;
            line[kLineItemTitle] = item.title;
            line[kLineSKU] = item.sku;
            line[kLineQty] = FormatLongText(item.quantity);
            line[kLinePrice] = MoneyText(item.price);
            line[kLineVAT] = MoneyText(item.vatRate);
            line[kLineTax] = MoneyText(item.tax);
            line[kLinePnP] = MoneyText(item.postage);
            line[kLinePnPTax] = MoneyText(item.postageTax);
            line[kLineTotal] = MoneyText(item.total);
            line[kLineOrderSeq] = FormatLongText(newSeq);
            line[kLineWeight] = MoneyText(item.weight);
            line[kLineShipped] = "0";
            // Products are looked up by the native code column, whatever the date layout is.
            const long dateLayout = SetChannel(4);
            LookupLineProduct(-1.0);
            UpdateStockForLine();
            // Put back for each item: otherwise the next round would take 4 for the old setting,
            // and the import's own would be lost.
            SetChannel(dateLayout);
            // Every line is tried, so that each one that fails is named; the order is then not kept.
            if (WriteOrderLine() == -1) {
                ShowProblem("There was a problem adding items ordered details");
                linesWritten = false;
            }
        }
        if (!linesWritten)
            return;
        // These passes take the order's number and work on what is stored, so they come after the
        // last line.
        RecalculateImportedLines(FormatLongText(newSeq));
        UpdateOrderWeight(newSeq);
        LinkLinesToProducts(newSeq);
        UpdatePaidTotals(newSeq);
        orderSeq = newSeq;
    });
    return EndOrder(orderSeq != -1) ? orderSeq : -1;
}
