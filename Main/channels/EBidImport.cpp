/*
 * Turns tab-separated eBid sales rows into the customer, order and line slots of the base
 * importer. ImportParameters gives the base class the header, separator and key column to expect,
 * and the overrides read the current row through Field. FillOrder works the amounts out in pence
 * and leaves them in m_Amounts; WriteLines and FillTotals only read them, so FillOrder must have
 * run for the same row before either.
 */
#include "Main/channels/EBidImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Platform/Afx/CRuntime.h"

namespace {

// The values are positions in the row and must follow the order of the names in expectedHeader.
// kColumns stands last and so comes out as the count, 21, that the layout is given.
enum Column : int {
    kId,
    kTitle,
    kBuyer,
    kDate,
    kQuantity,
    kUnitPrice,
    kShippingPrice,
    kSku,
    kName,
    kAddress,
    kAddress2,
    kCity,
    kState,
    kZip,
    kCountry,
    kEmail,
    kInvoiced,
    kPaid,
    kShipped,
    kFeedbackLeft,
    kFeedbackReceived,
    kColumns,
};

} // namespace

ChannelImportParameters CEBidImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("EBid Import Base");
    parameters.separator = '\t';
    parameters.expectedHeader =
        "ID#\tTITLE\tBUYER\tDATE\tQUANTITY\tUNIT PRICE\tSHIPPING PRICE\tSKU\tNAME\tADDRESS\t"
        "ADDRESS2\tCITY\tSTATE\tZIP\tCOUNTRY\tEMAIL\tI\tP\tS\tFL\tFR";
    parameters.keyColumn = "ID#";
    parameters.keepQuotesInRewrite = false;
    parameters.layouts = {{kColumns, CString()}};
    return parameters;
}

CEBidImport::CEBidImport(const OrderImporterValues& values)
    : CChannelFileImport(ImportParameters(), values) {}

// Only an N, in either letter case, means unpaid. An empty field counts as paid and gives the
// order payment status 10 and a payment date.
bool CEBidImport::IsPaid() {
    CString paid = Field(kPaid);
    paid.MakeUpper();
    return paid != "N";
}

// S and I keep their letter case: a lower-case y is not shipped.
bool CEBidImport::IsShipped() const {
    return Field(kShipped) == "Y";
}

// Compared as it stands: a capital N alone means not invoiced, and an empty field still gives the
// order an invoice date.
bool CEBidImport::IsInvoiced() const {
    return Field(kInvoiced) != "N";
}

void CEBidImport::FillCustomer(long /*type*/) {
    CStringArray& slot = m_arrCustomer;
    slot[kCustName] = Field(kName);
    slot[kCustEmail] = Field(kEmail);
    slot[kCustAddress1] = Field(kAddress);
    slot[kCustAddress2] = Field(kAddress2);
    slot[kCustAddress3] = Field(kCity);
    slot[kCustCounty] = Field(kState);
    slot[kCustPostCode] = Field(kZip);
    slot[kCustCountry] = Field(kCountry);
    // A row without a buyer falls back to the customer's name, so the ID is empty only when both
    // fields are.
    slot[kCustBuyerID] = Field(kBuyer).IsEmpty() ? Field(kName) : Field(kBuyer);
}

void CEBidImport::FillOrder() {
    Amounts& a = m_Amounts;
    // Cleared first because the VAT amounts and the divisor are set only under the conditions
    // below and would otherwise keep an earlier row's values.
    a = Amounts();
    a.quantity = QuantityOf(Field(kQuantity), ColumnName(kQuantity));
    a.unit = AmountPence(Field(kUnitPrice), ColumnName(kUnitPrice));
    a.postage = AmountPence(Field(kShippingPrice), ColumnName(kShippingPrice));
    a.goods = a.quantity * a.unit;
    a.goodsNet = a.goods;
    a.postageNet = a.postage;
    // The file's prices include VAT. With a divisor of 12000, goods of 1200 pence are 1000 net;
    // the VAT is taken as the remainder, 200, so net and VAT add up to the gross whatever the
    // rounding.
    if (m_dVatPercentage > 0) {
        a.divisor = VatDivisor(m_dVatPercentage);
        a.goodsNet = NetOf(a.goods, a.divisor);
        a.goodsVat = a.goods - a.goodsNet;
        // Without this flag the whole postage stays in postageNet and postageVat stays 0.
        if (m_bSplitVatPostage) {
            a.postageNet = NetOf(a.postage, a.divisor);
            a.postageVat = a.postage - a.postageNet;
        }
    }

    const bool paid = IsPaid();
    const bool shipped = IsShipped();
    const CString date = NormaliseDate(Field(kDate), kDateLayout);
    const CString typeName = OrderTypeName();
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = typeName;
    slot[kOrderPaymentMethod] = typeName;
    slot[kOrderListedOn] = typeName;
    slot[kOrderSalesNum] = Field(kId);
    slot[kOrderTransactionID] = Field(kId);
    slot[kOrderOrderID] = Field(kId);
    slot[kOrderSubTotalTax] = PenceText(a.goodsVat);
    slot[kOrderTotalPnP] = PenceText(a.postageNet);
    slot[kOrderTotalPnPTax] = PenceText(a.postageVat);
    slot[kOrderInsurance] = "0.00";
    slot[kOrderInsuranceTax] = "0.00";
    slot[kOrderFees] = "0.00";
    slot[kOrderGrandTotal] = PenceText(a.goods + a.postage);
    slot[kOrderSubTotal] = PenceText(a.goodsNet);
    slot[kOrderTotalTax] = PenceText(a.goodsVat + a.postageVat);
    slot[kOrderOrderDate] = date;
    slot[kOrderCheckoutDate] = date;
    // The file has one date a sale, so payment, dispatch and invoice take that date when their
    // flag says it happened and stay empty otherwise.
    slot[kOrderPaymentDate] = paid ? date : CString();
    slot[kOrderDispatchDate] = shipped ? date : CString();
    slot[kOrderInvoiceDate] = IsInvoiced() ? date : CString();
    slot[kOrderFeedbackLeft] = Field(kFeedbackLeft);
    slot[kOrderFeedbackReceived] = Field(kFeedbackReceived);
    slot[kOrderCurrency] = m_strImportCurrency;
    slot[kOrderPaymentStatus] = paid ? "10" : "6";
    slot[kOrderShippedStatus] = shipped ? "1" : "0";
    slot[kOrderTotalItems] = FormatLongText(a.quantity);
}

bool CEBidImport::WriteLines(long orderSeq) {
    const Amounts& a = m_Amounts;
    long long unitNet = a.unit;
    long long unitVat = 0;
    long long postageNet = a.postage;
    long long postageVat = 0;
    CString rate;
    // This must be the same test as in FillOrder: the divisor is 0 when there is no VAT
    // percentage, and the divisions below rely on it.
    if (m_dVatPercentage > 0) {
        // A unit price of 1000 pence with a divisor of 12000 gives 833 net and, as the remainder,
        // 167 VAT.
        unitNet = RoundNearest(static_cast<double>(a.unit) * 10000.0 / static_cast<double>(a.divisor));
        unitVat = a.unit - unitNet;
        rate = RateText(m_dVatPercentage);
        // The line's postage is always split; the order's only with the postage-VAT flag, and the
        // reconciliation settles the difference on the line.
        postageNet = RoundNearest(static_cast<double>(a.postage) * 10000.0 / static_cast<double>(a.divisor));
        postageVat = a.postage - postageNet;
    }
    // The unit values carry the whole difference to the order's goods, so the line adds up.
    if (a.quantity * unitNet != a.goodsNet)
        unitNet += a.goodsNet - a.quantity * unitNet;
    if (a.quantity * unitVat != a.goodsVat)
        unitVat += a.goodsVat - a.quantity * unitVat;

    ClearLineSlots();
    CStringArray& slot = m_arrOrderLine;
    slot[kLineItemID] = Field(kId);
    slot[kLineItemTitle] = Field(kTitle);
    slot[kLineSKU] = Field(kSku);
    slot[kLineQty] = Field(kQuantity);
    slot[kLinePrice] = PenceText(unitNet);
    slot[kLineVAT] = rate;
    slot[kLineTax] = PenceText(unitVat);
    slot[kLinePnP] = PenceText(postageNet);
    slot[kLinePnPTax] = PenceText(postageVat);
    slot[kLineTotal] = PenceText(a.quantity * unitNet);
    slot[kLineOrderSeq] = FormatLongText(orderSeq);
    // A sale is shipped whole or not at all: the line shows its full quantity or 0.
    slot[kLineShipped] = IsShipped() ? Field(kQuantity) : CString("0");
    return WriteProductLine();
}

// WriteLines leaves m_Amounts unchanged, so the count is the one FillOrder wrote and no other
// total needs another pass.
void CEBidImport::FillTotals() {
    m_arrOrder[kOrderTotalItems] = FormatLongText(m_Amounts.quantity);
}
