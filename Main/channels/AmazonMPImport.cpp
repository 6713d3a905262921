/*
 * Turns tab-separated Amazon Marketplace order rows into customer, order and order-line slots.
 * ImportParameters describes the file to the base class, and ReadRowField decides whether a row
 * contributes an item. FillOrder resets m_Totals, WriteLines adds each item to it and FillTotals
 * writes the sums into the order slots, so the three have to run in that order. Amounts are whole
 * pence until they are written as text.
 */
#include "Main/channels/AmazonMPImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Platform/Afx/CRuntime.h"

namespace {

// Positions in the file, counted from 0. The order must match kColumnNames, because the same value
// picks both the field of a row and its column name.
enum Column : int {
    kPaymentsStatus,
    kOrderId,
    kOrderItemId,
    kPaymentsDate,
    kPaymentsTransactionId,
    kItemName,
    kListingId,
    kSku,
    kPrice,
    kShippingFee,
    kQuantity,
    kTotalPrice,
    kPurchaseDate,
    kBatchId,
    kBuyerEmail,
    kBuyerName,
    kRecipientName,
    kShipAddress1,
    kShipAddress2,
    kShipCity,
    kShipState,
    kShipZip,
    kShipCountry,
    kSpecialComments,
    kUpc,
    kVat,
    kColumnCount,
};

// Joined with tabs, these names form the expected header, so both their spelling and their order
// count.
const char* const kColumnNames[kColumnCount] = {"payments-status",
                                                "order-id",
                                                "order-item-id",
                                                "payments-date",
                                                "payments-transaction-id",
                                                "item-name",
                                                "listing-id",
                                                "sku",
                                                "price",
                                                "shipping-fee",
                                                "quantity-purchased",
                                                "total-price",
                                                "purchase-date",
                                                "batch-id",
                                                "buyer-email",
                                                "buyer-name",
                                                "recipient-name",
                                                "ship-address-1",
                                                "ship-address-2",
                                                "ship-city",
                                                "ship-state",
                                                "ship-zip",
                                                "ship-country",
                                                "special-comments",
                                                "upc",
                                                "VAT"};

// An item's values in the item area, in this order.
enum ItemPart : int {
    kPartId,
    kPartName,
    kPartSku,
    kPartPrice,
    kPartShipping,
    kPartQuantity,
    kPartTotal,
    // Also the step from one item to the next: with seven values per item, the quantity of the
    // third item is at 2 x 7 + 5 = 19.
    kItemValues
};
// The columns (from 1) that fill them.
const int kItemColumns[kItemValues] = {kOrderItemId + 1, kItemName + 1, kSku + 1,       kPrice + 1,
                                       kShippingFee + 1, kQuantity + 1, kTotalPrice + 1};

} // namespace

ChannelImportParameters CAmazonMPImport::ImportParameters() {
    // Stops the build when a column is added to the enum without the class's kColumns following.
    static_assert(kColumnCount == kColumns);
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("AmazonMP Import Base");
    parameters.separator = '\t';
    for (int i = 0; i < kColumnCount; ++i)
        parameters.expectedHeader += (i ? "\t" : "") + CString(kColumnNames[i]);
    parameters.keyColumn = "order-id";
    // Counted from 0, unlike the item columns below, which count from 1.
    parameters.keyField = kOrderId;
    parameters.keepQuotesInRewrite = true;
    parameters.layouts = {{kColumns, "Amazon Marketplace"}};
    parameters.grouping = true;
    parameters.itemColumns.assign(std::begin(kItemColumns), std::end(kItemColumns));
    parameters.reconcile = false;
    return parameters;
}

CAmazonMPImport::CAmazonMPImport(const OrderImporterValues& values)
    : CChannelFileImport(ImportParameters(), values) {}

// A line without an order-item-id gives no item, so that the items of the order stay whole.
void CAmazonMPImport::ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) {
    // The flag holds for one row: it is set at the first field, cleared at an empty order-item-id
    // and left alone until the next row begins. The fields before the id have therefore already
    // gone through the base class.
    if (fieldNumber == 0)
        m_bLineHasItem = true;
    if (fieldNumber == kOrderItemId && StripQuotes(field).IsEmpty())
        m_bLineHasItem = false;
    if (m_bLineHasItem) {
        CChannelFileImport::ReadRowField(field, storeAtOwnPosition, fieldNumber);
        return;
    }
    SetErrorStep(-4);
    // This path bypasses the base class, so it has to advance the caller's field number itself.
    // The number then counts from 1: order-item-id comes in as 2, becomes 3 and is stored at index
    // 2. Fields beyond the last column are counted but not stored.
    ++fieldNumber;
    if (storeAtOwnPosition && fieldNumber <= ColumnCount())
        RowFields()[fieldNumber - 1] = field;
}

// Compares the exact texts, so a difference in letter case alone makes buyer and recipient two
// people.
bool CAmazonMPImport::BuyerIsRecipient() const {
    return Field(kBuyerName) == Field(kRecipientName);
}

// The file has one address, the shipping one. It goes to the recipient, and to the invoice
// customer only when both names are equal.
void CAmazonMPImport::FillCustomer(long type) {
    CStringArray& slot = m_arrCustomer;
    const bool same = BuyerIsRecipient();
    slot[kCustEmail] = Field(kBuyerEmail);
    if (type == kCustomerInvoice) {
        slot[kCustName] = Field(kBuyerName);
        slot[kCustBuyerID] = Field(kBuyerEmail);
        // The buyer's own address is unknown here, so the invoice customer ends with name, e-mail
        // and buyer ID, and no address slot is written.
        if (!same)
            return;
    } else {
        slot[kCustName] = Field(kRecipientName);
        // A recipient other than the buyer is identified by name, which keeps the two records from
        // sharing the buyer's e-mail as their ID.
        slot[kCustBuyerID] = same ? Field(kBuyerEmail) : Field(kRecipientName);
    }
    slot[kCustAddress1] = Field(kShipAddress1);
    slot[kCustAddress2] = Field(kShipAddress2);
    slot[kCustAddress3] = Field(kShipCity);
    slot[kCustCounty] = Field(kShipState);
    slot[kCustPostCode] = Field(kShipZip);
    slot[kCustCountry] = CountryNameFromCode(Field(kShipCountry));
}

CString CAmazonMPImport::FallbackInvoiceNumber() {
    return Field(kOrderId);
}

void CAmazonMPImport::FillOrder() {
    // WriteLines only adds, so without this reset the order would include the amounts of the one
    // before.
    m_Totals = Totals();
    // The payment date serves as order, checkout, payment and invoice date alike; the
    // purchase-date column is not used for them.
    const CString paid = NormaliseDate(Field(kPaymentsDate));
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = OrderTypeName();
    slot[kOrderSalesNum] = Field(kOrderId);
    // The order number is used here too; the payments-transaction-id column is not copied.
    slot[kOrderTransactionID] = Field(kOrderId);
    slot[kOrderOrderID] = Field(kOrderId);
    slot[kOrderInsurance] = "0.0";
    slot[kOrderInsuranceTax] = "0.0";
    slot[kOrderFees] = "0.0";
    slot[kOrderPaymentMethod] = "Amazon";
    slot[kOrderOrderDate] = paid;
    slot[kOrderCheckoutDate] = paid;
    slot[kOrderPaymentDate] = paid;
    slot[kOrderInvoiceDate] = paid;
    slot[kOrderListedOn] = kListedOn;
    slot[kOrderCurrency] = m_strImportCurrency;
    slot[kOrderPaymentStatus] = "10";
    slot[kOrderShippedStatus] = "0";
    // A starting value, replaced by FillTotals with the summed quantities.
    slot[kOrderTotalItems] = "0";
}

// Writes one order line per collected item and adds its amounts to m_Totals. It stops with false
// at the first line that cannot be written, and by then the totals already include that line.
bool CAmazonMPImport::WriteLines(long orderSeq) {
    Totals& t = m_Totals;
    const double rate = m_dVatPercentage;
    // The first empty item ID ends the list, so an item stored without one would hide those after
    // it. ReadRowField keeps such rows out of the item area.
    for (int at = 0; !ItemValue(at + kPartId).IsEmpty(); at += kItemValues) {
        auto value = [&](int part) -> const CString& { return ItemValue(at + part); };
        const long quantity = QuantityOf(value(kPartQuantity), kColumnNames[kQuantity]);
        long long price = AmountPence(value(kPartPrice), kColumnNames[kPrice]);
        long long shipping = AmountPence(value(kPartShipping), kColumnNames[kShippingFee]);
        long long total = AmountPence(value(kPartTotal), kColumnNames[kTotalPrice]);
        // Price and shipping both count per unit: 1000 and 200 pence at quantity 3 give 3600.
        if (total == 0)
            total = (price + shipping) * quantity;
        long long priceTax = 0, shippingTax = 0;
        if (rate > 0) {
            const double divisor = static_cast<double>(VatDivisor(rate));
            const long long net = RoundNearest(static_cast<double>(price) * 10000.0 / divisor);
            // Tax is the difference, not a second rounding, so net and tax add up to the original
            // price. With a divisor of 12000, 1000 pence split into 833 and 167.
            priceTax = price - net;
            price = net;
            // Without this option the postage stays whole and carries no tax of its own.
            if (m_bSplitVatPostage) {
                const long long shippingNet = RoundNearest(static_cast<double>(shipping) * 10000.0 / divisor);
                shippingTax = shipping - shippingNet;
                shipping = shippingNet;
            }
        }
        // What the line's total holds beyond price and shipping counts as its tax.
        const long long rest = total - (price + priceTax + shipping + shippingTax) * quantity;
        const long long lineNet = quantity * price;
        // The remainder may be negative. Price 1000, no shipping, quantity 2 and total 1900 leave
        // -100; with the split 833 and 167 the tax is 334 - 100 = 234, and 1666 + 234 meets the
        // total of 1900.
        const long long lineTax = quantity * priceTax + rest;
        const long long lineShipping = quantity * shipping;
        const long long lineShippingTax = quantity * shippingTax;
        t.goods += lineNet;
        t.goodsTax += lineTax;
        t.shipping += lineShipping;
        t.shippingTax += lineShippingTax;
        t.items += quantity;

        // The array is reused for every item, so slots not set below must not keep values of the
        // previous line.
        ClearLineSlots();
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = value(kPartId);
        slot[kLineItemTitle] = value(kPartName);
        slot[kLineSKU] = value(kPartSku);
        slot[kLineQty] = value(kPartQuantity);
        // The net price of one unit, whereas the tax, postage and total slots cover the whole
        // quantity.
        slot[kLinePrice] = PenceText(price);
        // Left empty without a VAT rate, although the tax slot can still hold the remainder of the
        // line's total.
        slot[kLineVAT] = rate > 0 ? RateText(rate) : CString();
        slot[kLineTax] = PenceText(lineTax);
        slot[kLinePnP] = PenceText(lineShipping);
        slot[kLinePnPTax] = PenceText(lineShippingTax);
        // Net goods only; tax and postage are in their own slots.
        slot[kLineTotal] = PenceText(lineNet);
        slot[kLineOrderSeq] = FormatLongText(orderSeq);
        slot[kLineShipped] = "0";
        if (!WriteProductLine())
            return false;
    }
    return true;
}

void CAmazonMPImport::FillTotals() {
    const Totals& t = m_Totals;
    CStringArray& slot = m_arrOrder;
    slot[kOrderSubTotal] = PenceText(t.goods);
    slot[kOrderSubTotalTax] = PenceText(t.goodsTax);
    slot[kOrderTotalPnP] = PenceText(t.shipping);
    slot[kOrderTotalPnPTax] = PenceText(t.shippingTax);
    // The four parts of each line add up to its total, so this equals the sum of the line totals,
    // whether read from the file or worked out.
    slot[kOrderGrandTotal] = PenceText(t.goods + t.goodsTax + t.shipping + t.shippingTax);
    slot[kOrderTotalTax] = PenceText(t.goodsTax + t.shippingTax);
    slot[kOrderTotalItems] = FormatLongText(t.items);
}
