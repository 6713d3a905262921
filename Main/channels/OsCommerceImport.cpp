/*
 * Turns the rows of one order from a comma-separated shop export into customer, order and line
 * slots, with amounts split in whole pence. ReadSettings fixes the tax model and date layout the
 * later steps depend on. FillOrder clears m_Totals and stores the subtotal, tax and first VAT
 * rate; WriteLines adds up goods, VAT and items line by line; FillTotals then divides the grand
 * total between goods, postage and the VAT on each. These three must run in that order for every
 * order, since each reads what the earlier ones left in m_Totals. The ExportRules given to the
 * constructor switch the steps in which export kinds differ.
 */
#include "Main/channels/OsCommerceImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Platform/Afx/CRuntime.h"

namespace {

// The positions are those in the file, counted from zero, and kColumns, standing last, is their
// number. Moving or inserting an entry needs the same change in kColumnNames.
enum Column : int {
    kColOrderNo,
    kColOrderDate,
    kColOrderCurrency,
    kColOrderPaymentMethod,
    kColOrderShippingMethod,
    kColOrderStatus,
    kColDeliveryName,
    kColDeliveryCompany,
    kColDeliveryStreetAddress,
    kColDeliverySuburb,
    kColDeliveryCity,
    kColDeliveryPostcode,
    kColDeliveryState,
    kColDeliveryCountry,
    kColDeliveryEmail,
    kColBillingName,
    kColBillingCompany,
    kColBillingStreetAddress,
    kColBillingSuburb,
    kColBillingCity,
    kColBillingPostcode,
    kColBillingState,
    kColBillingCountry,
    kColBillingEmail,
    kColSubtotal,
    kColTax,
    kColShipping,
    kColTotal,
    kColDiscount,
    kColProductRef,
    kColProductModel,
    kColProductName,
    kColProductPrice,
    kColProductTax,
    kColProductQty,
    kColDeliveryTelephone,
    kColAttributes,
    kColDummy,
    kColumns,
};

// Matched to Column by position alone. One name too many does not compile, but one too few leaves
// a null pointer at the end, which ExportHeader would append.
constexpr const char* kColumnNames[kColumns] = {"OrderNo",
                                                "OrderDate",
                                                "OrderCurrency",
                                                "OrderPaymentMethod",
                                                "OrderShippingMethod",
                                                "OrderStatus",
                                                "DeliveryName",
                                                "DeliveryCompany",
                                                "DeliveryStreetAddress",
                                                "DeliverySuburb",
                                                "DeliveryCity",
                                                "DeliveryPostcode",
                                                "DeliveryState",
                                                "DeliveryCountry",
                                                "DeliveryEmail",
                                                "BillingName",
                                                "BillingCompany",
                                                "BillingStreetAddress",
                                                "BillingSuburb",
                                                "BillingCity",
                                                "BillingPostcode",
                                                "BillingState",
                                                "BillingCountry",
                                                "BillingEmail",
                                                "Subtotal",
                                                "Tax",
                                                "Shipping",
                                                "Total",
                                                "Discount",
                                                "ProductRef",
                                                "ProductModel",
                                                "ProductName",
                                                "ProductPrice",
                                                "ProductTax",
                                                "ProductQty",
                                                "DeliveryTelephone",
                                                "Attributes",
                                                "Dummy"};

// The item values of one row, in the order the item columns are read.
enum Item : int { kItemRef, kItemModel, kItemName, kItemPrice, kItemTax, kItemQty, kItemAttributes };

// Expects upper-cased text and finds the words anywhere in it, so "PAYMENT PENDING" counts. Both
// spellings are needed because "CANCELED" does not occur inside "CANCELLED".
bool StatusSaysUnpaid(const CString& status) {
    return status.Find("CANCELLED") >= 0 || status.Find("CANCELED") >= 0 || status.Find("PENDING") >= 0;
}

} // namespace

// Stops at the smaller of the requested count and kColumns; a count of zero or less gives an empty
// string.
CString COsCommerceImport::ExportHeader(int columns) {
    CString header;
    for (int i = 0; i < columns && i < kColumns; ++i) {
        if (i > 0)
            header += ",";
        header += kColumnNames[i];
    }
    return header;
}

ChannelImportParameters COsCommerceImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("OsCommerce Import Base");
    parameters.separator = ',';
    parameters.expectedHeader = ExportHeader(kColumns);
    parameters.keyColumn = "OrderNo";
    parameters.keepQuotesInRewrite = true;
    parameters.layouts = {{kColumns, CString()}};
    parameters.grouping = true;
    // Positions count from 1 here, so kColProductRef, 29 from zero, goes in as 30. The sequence
    // must stay that of Item, because WriteLines picks a row's values by those entries.
    parameters.itemColumns = {kColProductRef + 1,   kColProductModel + 1, kColProductName + 1,
                              kColProductPrice + 1, kColProductTax + 1,   kColProductQty + 1,
                              kColAttributes + 1};
    parameters.replaceNbsp = true;
    parameters.validationLoggedAlways = true;
    return parameters;
}

// A default ExportRules has every switch on, so this export gets all the optional behaviour.
COsCommerceImport::COsCommerceImport(const OrderImporterValues& values)
    : COsCommerceImport(ImportParameters(), values, ExportRules()) {}

// The rules are copied into m_Rules, so the caller may pass a temporary, as the constructor above
// does.
COsCommerceImport::COsCommerceImport(const ChannelImportParameters& parameters,
                                     const OrderImporterValues& values, const ExportRules& rules)
    : CChannelFileImport(parameters, values), m_Rules(rules) {}

// Has to run before FillOrder, which hands m_nDateLayout to NormaliseDate and, like WriteLines and
// FillTotals, branches on m_nModel. Date format 0 becomes layout 1, any other value layout 7.
void COsCommerceImport::ReadSettings() {
    m_Settings = OsCommerceSettings::Load(m_nSettingsNumber);
    m_nModel = m_Settings.taxModel == 0 || m_Settings.taxModel == 2 ? m_Settings.taxModel : 1;
    m_nDateLayout = m_Settings.dateFormat == 0 ? 1 : 7;
}

// Used for the discount, the item prices and the final totals. The balance test in FillOrder calls
// TruncatedPence itself and so ignores the rule.
long long COsCommerceImport::Pence(const CString& text) {
    return m_Rules.nearestPence ? NearestPence(text) : TruncatedPence(text);
}

// A match with the configured paid status wins over the unpaid words: with "Pending" configured, a
// pending order is paid. Any other status is paid unless it contains one of those words, so an
// empty one is paid too.
bool COsCommerceImport::IsPaid() {
    CString status = Field(kColOrderStatus);
    status.MakeUpper();
    if (m_Rules.paidStatus) {
        CString paid = m_Settings.paidStatus;
        paid.MakeUpper();
        if (status == paid)
            return true;
    }
    return !StatusSaysUnpaid(status);
}

// Any type other than kCustomerInvoice gets the delivery columns. The buyer ID is the billing name
// for both customers, and the one telephone column of the export also serves both.
void COsCommerceImport::FillCustomer(long type) {
    CStringArray& slot = m_arrCustomer;
    const bool invoice = type == kCustomerInvoice;
    slot[kCustName] = Field(invoice ? kColBillingName : kColDeliveryName);
    slot[kCustTel] = m_Rules.telephoneAndAttributes ? Field(kColDeliveryTelephone) : CString();
    slot[kCustEmail] = Field(invoice ? kColBillingEmail : kColDeliveryEmail);
    slot[kCustAddress1] = Field(invoice ? kColBillingStreetAddress : kColDeliveryStreetAddress);
    slot[kCustAddress2] = Field(invoice ? kColBillingSuburb : kColDeliverySuburb);
    slot[kCustAddress3] = Field(invoice ? kColBillingCity : kColDeliveryCity);
    slot[kCustCounty] = Field(invoice ? kColBillingState : kColDeliveryState);
    slot[kCustPostCode] = Field(invoice ? kColBillingPostcode : kColDeliveryPostcode);
    slot[kCustCountry] = Field(invoice ? kColBillingCountry : kColDeliveryCountry);
    slot[kCustBuyerID] = Field(kColBillingName);
    slot[kCustCompany] = Field(invoice ? kColBillingCompany : kColDeliveryCompany);
}

void COsCommerceImport::FillOrder() {
    for (int column : {kColSubtotal, kColTax, kColShipping, kColTotal, kColDiscount, kColProductTax})
        CheckNumberField(Field(column), ColumnName(column));
    Totals& t = m_Totals;
    // Clears the previous order's tallies. WriteLines adds to goods, vat and items, and
    // WriteDiscountLine leaves them alone when there is no discount, so they must start at zero
    // here.
    t = Totals();
    t.subTotal = Field(kColSubtotal);
    t.tax = Field(kColTax);
    t.firstRate = AfxAtof(Field(kColProductTax));
    const double subTotal = AfxAtof(t.subTotal);
    const double shipping = AfxAtof(Field(kColShipping));
    const double total = AfxAtof(Field(kColTotal));
    // A missing subtotal is rebuilt only when the total exceeds the shipping, so an order worth
    // nothing keeps its values. With total 120.00, shipping 6.00 and a first rate of 20, the
    // subtotal becomes 114.00 and the tax 120 - 120 * 100 / 120 = 20.00, which includes the VAT on
    // the postage.
    if ((subTotal == 0 && total > shipping) || (m_Rules.recomputeForModel2 && m_nModel == 2)) {
        t.subTotal.Format("%.02f", total - shipping);
        t.tax.Format("%.02f", total - total * 100 / (t.firstRate + 100));
        t.recomputed = true;
    }

    const CString typeName = OrderTypeName();
    const CString date = NormaliseDate(Field(kColOrderDate), m_nDateLayout);
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = typeName;
    slot[kOrderListedOn] = typeName;
    slot[kOrderSalesNum] = Field(kColOrderNo);
    slot[kOrderTransactionID] = Field(kColOrderNo);
    slot[kOrderOrderID] = Field(kColOrderNo);
    slot[kOrderCurrency] = GetCurrencySymbol(Field(kColOrderCurrency), m_strImportCurrency);
    slot[kOrderPaymentMethod] = Field(kColOrderPaymentMethod);
    slot[kOrderPostalService] = Field(kColOrderShippingMethod);
    slot[kOrderOrderDate] = date;
    slot[kOrderCheckoutDate] = date;
    slot[kOrderInvoiceDate] = date;
    // The export can hold the word "Pending" in place of a date; the payment date then stays
    // empty. The comparison is exact, capitals included.
    slot[kOrderPaymentDate] = Field(kColOrderDate) == "Pending" ? CString() : date;
    slot[kOrderInsurance] = "0.0";
    slot[kOrderInsuranceTax] = "0.0";
    slot[kOrderFees] = "0.0";
    slot[kOrderGrandTotal] = Field(kColTotal);
    slot[kOrderSubTotal] = t.subTotal;
    slot[kOrderTotalTax] = t.tax;
    slot[kOrderPaymentStatus] = "10";
    slot[kOrderShippedStatus] = "0";
    // Only a starting value: FillTotals replaces it, and also the subtotal and total tax set
    // above, once the lines have been counted.
    slot[kOrderTotalItems] = "0";

    // The postage without VAT at the first row's rate.
    const long long postageNet = static_cast<long long>(
        static_cast<double>(TruncatedPence(Field(kColShipping))) * 100 / (t.firstRate + 100));
    // Tests whether the subtotal is already net. Subtotal 100.00, tax 21.00 and shipping 6.00 at
    // 20% give 10000 + 2100 + 500 = 12600 pence, which balances with a total of 126.00. A subtotal
    // that still contains VAT makes the sum too large, and FillTotals then takes the line VAT out
    // of it.
    const bool differs =
        TruncatedPence(t.subTotal) + TruncatedPence(t.tax) + postageNet != TruncatedPence(Field(kColTotal));
    t.unbalanced = differs && (!m_Rules.balanceByModel || m_nModel == 0 || m_nModel == 2);
}

// Writes the discount as an order line of quantity 1 with negative amounts. A zero discount writes
// nothing and still counts as success; false means the line could not be written.
bool COsCommerceImport::WriteDiscountLine(long orderSeq) {
    Totals& t = m_Totals;
    t.discount = Pence(Field(kColDiscount));
    if (t.discount == 0)
        return true;
    long long discountVat = 0;
    CString rate;
    const double vat = m_dVatPercentage;
    // With no VAT percentage of the import, the export's own rate: the first row's.
    const double discountRate = vat > 0 ? vat : vat == 0 ? t.firstRate : 0;
    if (discountRate > 0) {
        // The rate is cut to hundredths of a percent before use. A discount of 10.00 at 20% gives
        // 2000 * 1000 * 0.0001 = 200 pence of VAT.
        discountVat = RoundNearest(static_cast<double>(static_cast<long long>(discountRate * 100)) *
                                   static_cast<double>(t.discount) * 0.0001);
        rate = RateText(discountRate);
    }
    ClearLineSlots();
    CStringArray& slot = m_arrOrderLine;
    slot[kLineItemID] = "DSCNT";
    slot[kLineSKU] = "DSCNT";
    slot[kLineItemTitle] = "Discount";
    slot[kLineQty] = "1";
    slot[kLinePrice] = PenceText(-t.discount);
    slot[kLineTotal] = PenceText(-t.discount);
    slot[kLineTax] = PenceText(-discountVat);
    slot[kLineVAT] = rate;
    slot[kLinePnP] = "0.00";
    slot[kLinePnPTax] = "0.00";
    slot[kLineShipped] = "0";
    slot[kLineOrderSeq] = FormatLongText(orderSeq);
    // Assigned, not added, so this has to come before any product line is tallied. A discount of
    // 10.00 at 20% starts goods at -1000 and vat at -200.
    t.goods = -t.discount;
    t.vat = -discountVat;
    return WriteOrderLine() != -1;
}

// Writes the discount line first, then one line for each group of ItemColumnCount() collected
// values. An incomplete group at the end is left out, and the first group without a product
// reference ends the loop. Returns false as soon as a line fails to be written.
bool COsCommerceImport::WriteLines(long orderSeq) {
    if (!WriteDiscountLine(orderSeq))
        return false;
    Totals& t = m_Totals;
    const int perRow = ItemColumnCount();
    for (int first = 0; first + perRow <= ItemValueCount(); first += perRow) {
        auto item = [&](int entry) -> const CString& { return ItemValue(first + entry); };
        if (item(kItemRef).IsEmpty())
            break;
        CString title = item(kItemName);
        // The rule is tested first, so the attributes entry is not read for an export without that
        // column. "Shirt" with the attribute "Large" becomes "Shirt-Large".
        if (m_Rules.telephoneAndAttributes && !item(kItemAttributes).IsEmpty())
            title += "-" + item(kItemAttributes);
        const long quantity = QuantityOf(item(kItemQty), ItemColumnName(kItemQty));
        t.items += quantity;

        CheckNumberField(item(kItemPrice), ItemColumnName(kItemPrice));
        CheckNumberField(item(kItemTax), ItemColumnName(kItemTax));
        long long price = Pence(item(kItemPrice));
        const double rate = AfxAtof(item(kItemTax));
        long long unitVat = 0;
        CString rateText;
        // Treats the price as including VAT and changes it in place to the net price. The VAT is
        // the difference, so the two add up to the original penny for penny: with a divisor of
        // 12000, 1200 pence split into 1000 and 200.
        auto takeOut = [&](double at) {
            const long long net =
                RoundNearest(static_cast<double>(price) * 10000.0 / static_cast<double>(VatDivisor(at)));
            unitVat = price - net;
            price = net;
        };
        // The import's own percentage steps in only when the row has no rate, and is then taken
        // out of the price. If neither applies, the line has no VAT and an empty rate.
        if (m_dVatPercentage > 0 && rate == 0) {
            takeOut(m_dVatPercentage);
            rateText = RateText(m_dVatPercentage);
        } else if (rate > 0) {
            // With the file's own subtotal kept, VAT is added on top of the price and truncated:
            // 9.99 at 20% gives 199 pence. After a recomputation, models 0 and 1 take the VAT out
            // of the price, while model 2 adds it on top, rounded, which gives 200.
            if (!t.recomputed)
                unitVat = static_cast<long long>(static_cast<double>(price) * rate * 0.01);
            else if (m_nModel != 2)
                takeOut(rate);
            else
                unitVat = RoundNearest(static_cast<double>(price) * rate * 0.01);
            rateText = RateText(rate);
        }
        // Uses the price after any VAT has been taken out. The line's price and tax slots are per
        // unit, while its total and the order's tallies are multiplied by the quantity.
        const long long net = quantity * price;
        t.goods += net;
        t.vat += quantity * unitVat;

        ClearLineSlots();
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = item(kItemRef);
        slot[kLineSKU] = item(kItemModel);
        slot[kLineItemTitle] = title;
        slot[kLineQty] = item(kItemQty);
        slot[kLinePrice] = PenceText(price);
        slot[kLineVAT] = rateText;
        slot[kLineTax] = PenceText(unitVat);
        slot[kLineTotal] = PenceText(net);
        slot[kLinePnP] = "0.00";
        slot[kLinePnPTax] = "0.00";
        slot[kLineShipped] = "0";
        slot[kLineOrderSeq] = FormatLongText(orderSeq);
        if (!WriteProductLine())
            return false;
    }
    return true;
}

// Splits the grand total into goods, goods VAT, postage and postage VAT so that the four add up to
// it exactly. Needs the tallies of WriteLines and the subtotal, tax and balance result of
// FillOrder.
void COsCommerceImport::FillTotals() {
    Totals& t = m_Totals;
    const bool taxInclusive = m_nModel == 0 || m_nModel == 2;
    const long long grand = Pence(Field(kColTotal));
    long long tax = Pence(t.tax);
    long long vat = t.vat;
    // Tax that the lines do not account for is taken to be the VAT on the postage. An order tax of
    // 20.00 with line VAT of 19.00 leaves 1.00.
    const long long postageVat = tax - vat;
    long long postage = Pence(Field(kColShipping));
    // In models 0 and 2 the shipping column includes VAT, so 6.00 with 1.00 of postage VAT leaves
    // 5.00. Postage that would fall below zero is set to zero, and the remainder below takes up
    // the difference.
    if (taxInclusive)
        postage -= postageVat;
    if (postage < 0)
        postage = 0;
    long long goods = t.goods;
    // Starts from the order's subtotal instead of the line tally. A subtotal of 114.00 with no
    // discount and line VAT of 19.00 gives goods of 95.00 when the order was unbalanced; a
    // balanced subtotal is already net and keeps its VAT-free value.
    if (taxInclusive)
        goods = Pence(t.subTotal) - t.discount - (t.unbalanced ? vat : 0);
    // What rounding or odd figures in the file leave over. Adding it to a single part keeps the
    // sum equal to the grand total. On the VAT side the total tax must change with it, or the tax
    // would no longer equal goods VAT plus postage VAT.
    const long long remainder = grand - postageVat - postage - vat - goods;
    const bool remainderToVat = m_Rules.remainderBySettings ? m_nModel == 1 : m_nTaxModel != 0;
    if (remainderToVat) {
        vat += remainder;
        tax += remainder;
    } else {
        goods += remainder;
    }

    CStringArray& slot = m_arrOrder;
    slot[kOrderTotalItems] = FormatLongText(t.items);
    slot[kOrderSubTotalTax] = PenceText(vat);
    slot[kOrderTotalPnPTax] = PenceText(postageVat);
    // Without this rule the grand total keeps the file's own text, put there by FillOrder.
    if (m_Rules.rewriteGrandTotal)
        slot[kOrderGrandTotal] = PenceText(grand);
    slot[kOrderTotalTax] = PenceText(tax);
    slot[kOrderTotalPnP] = PenceText(postage);
    slot[kOrderSubTotal] = PenceText(goods);
}
