/*
 * Turns a tab-separated Amazon order report into customers, an order, its lines and its totals,
 * through steps that override those of CChannelFileImport. PrepareWorkFile settles which of two
 * layouts the file has, and the later steps branch on that. ReadRowField collects one line at a
 * time, and PlaceLine turns the collected line into an entry of m_Items once the next line starts
 * or CleanFields runs. FillCustomer for the delivery address decides m_bSplit and FillOrder resets
 * the totals, so both must come before WriteLines, which writes the lines and adds up the pence
 * that FillTotals then puts into the order.
 */
#include "Main/channels/AmazonSCImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/FileGen.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/FileImportSteps.h"
#include "Main/import/NativeImportOptions.h"
#include "Platform/Afx/CRuntime.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// The order here is the contract: ImportParameters joins the names into the expected header, and
// Col turns a name into its index. Adding a name means raising kColumns too, and the names must
// stay string literals because data() is later read as zero-terminated text.
constexpr std::string_view kColumnNames[CAmazonSCImport::kColumns] = {
    "order-id",
    "order-item-id",
    "purchase-date",
    "payments-date",
    "buyer-email",
    "buyer-name",
    "buyer-phone-number",
    "sku",
    "product-name",
    "quantity-purchased",
    "currency",
    "item-price",
    "item-tax",
    "shipping-price",
    "shipping-tax",
    "gift-wrap-price",
    "gift-wrap-tax",
    "ship-service-level",
    "recipient-name",
    "ship-address-1",
    "ship-address-2",
    "ship-address-3",
    "ship-city",
    "ship-state",
    "ship-postal-code",
    "ship-country",
    "ship-phone-number",
    "bill-address-1",
    "bill-address-2",
    "bill-address-3",
    "bill-city",
    "bill-state",
    "bill-postal-code",
    "bill-country",
    "tax-location-code",
    "tax-location-city",
    "tax-location-county",
    "tax-location-state",
    "per-unit-item-taxable-district",
    "per-unit-item-taxable-city",
    "per-unit-item-taxable-county",
    "per-unit-item-taxable-state",
    "per-unit-item-non-taxable-district",
    "per-unit-item-non-taxable-city",
    "per-unit-item-non-taxable-county",
    "per-unit-item-non-taxable-state",
    "per-unit-item-zero-rated-district",
    "per-unit-item-zero-rated-city",
    "per-unit-item-zero-rated-county",
    "per-unit-item-zero-rated-state",
    "per-unit-item-tax-collected-district",
    "per-unit-item-tax-collected-city",
    "per-unit-item-tax-collected-county",
    "per-unit-item-tax-collected-state",
    "per-unit-shipping-taxable-district",
    "per-unit-shipping-taxable-city",
    "per-unit-shipping-taxable-county",
    "per-unit-shipping-taxable-state",
    "per-unit-shipping-non-taxable-district",
    "per-unit-shipping-non-taxable-city",
    "per-unit-shipping-non-taxable-county",
    "per-unit-shipping-non-taxable-state",
    "per-unit-shipping-zero-rated-district",
    "per-unit-shipping-zero-rated-city",
    "per-unit-shipping-zero-rated-county",
    "per-unit-shipping-zero-rated-state",
    "per-unit-shipping-tax-collected-district",
    "per-unit-shipping-tax-collected-city",
    "per-unit-shipping-tax-collected-county",
    "per-unit-shipping-tax-collected-state",
    "per-unit-giftwrap-taxable-district",
    "per-unit-giftwrap-taxable-city",
    "per-unit-giftwrap-taxable-county",
    "per-unit-giftwrap-taxable-state",
    "per-unit-giftwrap-non-taxable-district",
    "per-unit-giftwrap-non-taxable-city",
    "per-unit-giftwrap-non-taxable-county",
    "per-unit-giftwrap-non-taxable-state",
    "per-unit-giftwrap-zero-rated-district",
    "per-unit-giftwrap-zero-rated-city",
    "per-unit-giftwrap-zero-rated-county",
    "per-unit-giftwrap-zero-rated-state",
    "per-unit-giftwrap-tax-collected-district",
    "per-unit-giftwrap-tax-collected-city",
    "per-unit-giftwrap-tax-collected-county",
    "per-unit-giftwrap-tax-collected-state",
    "gift-wrap-type",
    "gift-message-text",
    "delivery-start-date",
    "delivery-end-date",
    "delivery-time-zone",
    "delivery-Instructions",
    "item-promotion-discount",
    "item-promotion-id",
    "ship-promotion-discount",
    "ship-promotion-id",
    "end-column",
    "amazon-order-id",
    "merchant-order-id",
    "amazon-order-item-id",
    "merchant-order-item-id",
    "fulfillment-channel",
    "order-status",
    "sales-channel",
};

// The position (from 0) of a column; the build fails for a name not in the list.
consteval int Col(std::string_view name) {
    for (int i = 0; i < CAmazonSCImport::kColumns; ++i)
        if (kColumnNames[i] == name)
            return i;
    // A throw cannot be part of a constant expression, so reaching it during compilation is what
    // stops the build.
    throw "no such column";
}

// Positions count from 0, so order-id is 0, order-item-id is 1 and item-price, the twelfth name,
// is 11.
constexpr int kOrderId = Col("order-id");
constexpr int kOrderItemId = Col("order-item-id");
constexpr int kPurchaseDate = Col("purchase-date");
constexpr int kPaymentsDate = Col("payments-date");
constexpr int kBuyerEmail = Col("buyer-email");
constexpr int kBuyerName = Col("buyer-name");
constexpr int kBuyerPhone = Col("buyer-phone-number");
constexpr int kCurrency = Col("currency");
constexpr int kItemPrice = Col("item-price");
constexpr int kItemTax = Col("item-tax");
constexpr int kShipServiceLevel = Col("ship-service-level");
constexpr int kRecipientName = Col("recipient-name");
constexpr int kShipAddress1 = Col("ship-address-1");
constexpr int kShipAddress2 = Col("ship-address-2");
constexpr int kShipAddress3 = Col("ship-address-3");
constexpr int kShipCity = Col("ship-city");
constexpr int kShipState = Col("ship-state");
constexpr int kShipPostalCode = Col("ship-postal-code");
constexpr int kShipCountry = Col("ship-country");
constexpr int kShipPhone = Col("ship-phone-number");
constexpr int kBillAddress1 = Col("bill-address-1");
constexpr int kBillAddress2 = Col("bill-address-2");
constexpr int kBillAddress3 = Col("bill-address-3");
constexpr int kBillCity = Col("bill-city");
constexpr int kBillState = Col("bill-state");
constexpr int kBillPostalCode = Col("bill-postal-code");
constexpr int kBillCountry = Col("bill-country");
constexpr int kDeliveryStartDate = Col("delivery-start-date");
constexpr int kDeliveryInstructions = Col("delivery-Instructions");
constexpr int kAmazonOrderId = Col("amazon-order-id");
constexpr int kMerchantOrderId = Col("merchant-order-id");
constexpr int kFulfillmentChannel = Col("fulfillment-channel");
constexpr int kOrderStatus = Col("order-status");
constexpr int kSalesChannel = Col("sales-channel");

// An item's fields, in this order, and the columns they come from.
enum ItemPart : int {
    // These values index both kItemColumns and the array that holds an item, so a new part needs
    // its column at the same place in kItemColumns.
    kPartItemId,
    kPartSku,
    kPartName,
    kPartQuantity,
    kPartPrice,
    kPartTax,
    kPartShipping,
    kPartShippingTax,
    kPartGiftWrapPrice,
    kPartGiftWrapType,
    kPartGiftMessage,
    kPartItemPromotion,
    kPartItemPromotionId,
    kPartShipPromotion,
    kPartShipPromotionId,
    kPartMerchantOrderId,
    kPartAmazonOrderItemId,
    kPartCount,
};
// Ties the enum to the array size declared in the header, so neither can change alone.
static_assert(kPartCount == CAmazonSCImport::kItemFields);
// Entry n is the report column of part n: kPartQuantity is 3, and entry 3 is quantity-purchased.
// An entry left out at the end would become 0 without an error and read the order id.
constexpr int kItemColumns[kPartCount] = {kOrderItemId,
                                          Col("sku"),
                                          Col("product-name"),
                                          Col("quantity-purchased"),
                                          kItemPrice,
                                          kItemTax,
                                          Col("shipping-price"),
                                          Col("shipping-tax"),
                                          Col("gift-wrap-price"),
                                          Col("gift-wrap-type"),
                                          Col("gift-message-text"),
                                          Col("item-promotion-discount"),
                                          Col("item-promotion-id"),
                                          Col("ship-promotion-discount"),
                                          Col("ship-promotion-id"),
                                          kMerchantOrderId,
                                          Col("amazon-order-item-id")};

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr long kLastCustomColumn = 50;
constexpr int kCutLength = 250;

// Covers both the amounts and the ids of promotions, the parts that PlaceLine fills from a
// supplement only when the item has none yet.
bool IsPromotion(int part) {
    return part == kPartItemPromotion || part == kPartItemPromotionId || part == kPartShipPromotion ||
           part == kPartShipPromotionId;
}

// A number as the report's first line gives it for the order's rate: a text that does not begin
// with a digit reads as 0.
double PlainNumber(const CString& text) {
    // A minus sign, a decimal point or a space in front therefore gives 0 as well. The cast is
    // needed because isdigit is undefined for negative char values, which bytes above 127 can be.
    return !text.IsEmpty() && std::isdigit(static_cast<unsigned char>(text[0])) ? AfxAtof(text) : 0.0;
}

} // namespace

ChannelImportParameters CAmazonSCImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("AmazonSC Import Base");
    parameters.separator = '\t';
    // The tab goes in front of each name but the first, so the header neither starts nor ends with
    // one.
    for (int i = 0; i < kColumns; ++i)
        parameters.expectedHeader += (i ? "\t" : "") + CString(kColumnNames[i].data());
    parameters.keyColumn = "order-id";
    parameters.keepQuotesInRewrite = true;
    // The single layout is told by its number of columns.
    parameters.layouts = {{kColumns, "Amazon Seller Central"}};
    parameters.grouping = true;
    parameters.reconcile = false;
    return parameters;
}

CAmazonSCImport::CAmazonSCImport(const OrderImporterValues& values)
    : CChannelFileImport(ImportParameters(), values) {}

// The fulfilment layout names its shipped quantity "quantity-shipped": read as the quantity.
bool CAmazonSCImport::PrepareWorkFile(const CString& copy, const CString& second) {
    // Reset for each file, so that an ordinary report read after a fulfilment one is not treated
    // as the latter.
    m_bFulfilment = false;
    CString header;
    {
        CFileGen input;
        if (input.Open(copy, 1)) {
            // Skips blank lines at the top and stops at the first line with text, or at the end of
            // the file. A file that cannot be opened leaves header empty and so takes the ordinary
            // path below.
            for (bool atEnd = false; header.IsEmpty() && !atEnd;)
                atEnd = input.ReadLine(header);
            input.Close();
        }
    }
    // The column name in the header alone decides the layout. The search is case-sensitive.
    if (header.Find("fulfillment-channel") < 0)
        return CChannelFileImport::PrepareWorkFile(copy, second);
    m_bFulfilment = true;
    // With the name changed, the header uses the name that kColumnNames and kItemColumns know.
    // Only the header passed on to the copy is altered here, not the data lines.
    header.Replace("quantity-shipped", "quantity-purchased");
    return CopyWithoutBlankLines(copy, second, &header);
}

// Besides the VAT values set here, m_Settings itself is kept: FillCustomer reads
// defaultAddressLine3 from it, FillOrder customNum and WriteLines addInShipping.
void CAmazonSCImport::ReadSettings() {
    m_Settings = AmazonSCImportSettings::Load(m_nSettingsNumber);
    m_bSplitVat = m_Settings.splitVat;
    m_strVatCountries = CommaWrappedList(m_Settings.splitCountryCodes, kNativeDefaultVatCountries);
    m_bDontSplitVat = m_Settings.noSplitVat;
    m_strDontSplitVatLocations =
        CommaWrappedList(m_Settings.noSplitLocations, kNativeDefaultDontSplitLocations);
}

// The header of a further report joined to the first one.
bool CAmazonSCImport::IsSkippedRecord(const CStringArray& fields) {
    // Both of the first two fields are checked below, so a shorter record cannot be a header and
    // must not be indexed.
    if (fields.GetSize() < 2)
        return false;
    // Names may be quoted, and a report joined on behind another may still carry its own UTF-8
    // byte order mark in front of the first name, hence the two spellings tested.
    const CString key = StripQuotes(fields[0]);
    return (key == "order-id" || key == CString(kByteOrderMark) + "order-id") &&
           StripQuotes(fields[1]) == "order-item-id";
}

// Called once per field, with fieldNumber 0 marking the start of a line. Each field is added to
// m_Line, while RowFields receives only those of a line read with storeAtOwnPosition, which also
// starts a new list of items.
void CAmazonSCImport::ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) {
    SetErrorStep(-4);
    if (fieldNumber == 0) {
        // The line before is complete only now. It has to be placed before m_Items is cleared, or
        // a line still pending would end up among the items of the new order, and before m_Line is
        // emptied, or its fields would be lost.
        PlaceLine();
        if (storeAtOwnPosition)
            m_Items.clear();
        m_Line.clear();
        m_bLinePending = true;
    }
    // From here fieldNumber counts from 1, which is why the store below subtracts 1. It is a
    // reference, so the caller sees the advance.
    ++fieldNumber;
    if (storeAtOwnPosition && fieldNumber <= ColumnCount())
        RowFields()[fieldNumber - 1] = field;
    m_Line.push_back(field);
}

// Does nothing unless a line is pending, so both ReadRowField and CleanFields may call it without
// placing a line twice.
void CAmazonSCImport::PlaceLine() {
    if (!m_bLinePending)
        return;
    m_bLinePending = false;
    // A line may have fewer fields than the layout has columns; those absent read as empty instead
    // of running past the end of m_Line.
    auto field = [&](int column) {
        return column < static_cast<int>(m_Line.size()) ? m_Line[column] : CString();
    };
    CString itemId = field(kOrderItemId);
    if (StripQuotes(itemId).IsEmpty()) {
        // The fulfilment layout leaves the id out of items of its own; the ordinary layout's line
        // without one has no item, so that the items that follow stay whole.
        if (!m_bFulfilment)
            return;
        // A placeholder that keeps the item from being skipped as one without an id. WriteLines
        // replaces it with the merchant order id or, if that is empty, the Amazon order item id.
        itemId = "XXX";
    }
    if (StripQuotes(field(kPurchaseDate)).IsEmpty()) {
        // A supplement of the item before: its promotions where that item has none, and its ids.
        if (m_Items.empty())
            return;
        // A reference into m_Items, so the changes below go straight into the item placed last.
        std::array<CString, kItemFields>& item = m_Items.back();
        for (int part = 0; part < kPartCount; ++part) {
            const CString value = field(kItemColumns[part]);
            // The ids are taken from the supplement whatever the item held, unlike the promotions.
            if (part == kPartMerchantOrderId || part == kPartAmazonOrderItemId) {
                item[part] = value;
            } else if (IsPromotion(part)) {
                // A zero amount counts as no promotion: a held "0.00" is replaced by "-1.50",
                // while a held "-2.00" stays.
                const CString held = StripQuotes(item[part]);
                if (held.IsEmpty() || held == "0.00" || held == "0")
                    item[part] = value;
            }
        }
        return;
    }
    // The values go in as read, quotes included; CleanFields strips them once the order's lines
    // are all placed.
    std::array<CString, kItemFields>& item = m_Items.emplace_back();
    for (int part = 0; part < kPartCount; ++part)
        item[part] = field(kItemColumns[part]);
    // Written after the loop, which has just copied the line's own id, so that the placeholder is
    // not overwritten.
    item[kPartItemId] = itemId;
}

// The last line of an order has no following line to place it, so it is placed here. This has to
// happen before the quotes are stripped from the items, or that last item would keep them.
void CAmazonSCImport::CleanFields() {
    PlaceLine();
    CChannelFileImport::CleanFields();
    for (auto& item : m_Items)
        for (CString& value : item)
            value = StripQuotes(value);
}

// Ordinary reports count as paid throughout. In the fulfilment layout the status must contain
// "completed" in any case, or be empty while there is a payment date; a status such as "Pending"
// is not paid even with a date.
bool CAmazonSCImport::IsPaid() {
    if (!m_bFulfilment)
        return true;
    CString status = Field(kOrderStatus);
    status.MakeUpper();
    return status.Find("COMPLETED") >= 0 || (!Field(kPaymentsDate).IsEmpty() && status.IsEmpty());
}

// Fills m_arrCustomer for one of two roles: kCustomerInvoice takes the buyer and the billing
// address, any other type the recipient and the delivery address. Only the latter call sets
// m_bSplit, which WriteLines relies on.
void CAmazonSCImport::FillCustomer(long type) {
    CStringArray& slot = m_arrCustomer;
    slot[kCustEmail] = Field(kBuyerEmail);
    slot[kCustBuyerID] = Field(kBuyerEmail);
    auto address = [&](int first, int second, int third, int town, int county, int postCode, int country) {
        slot[kCustAddress1] = Field(first);
        slot[kCustAddress2] = Field(second);
        slot[kCustAddress3] = Field(third);
        slot[kCustAddress4] = Field(town);
        slot[kCustCounty] = Field(county);
        slot[kCustPostCode] = Field(postCode);
        slot[kCustCountry] = CountryNameFromCode(Field(country));
    };
    auto shipAddress = [&] {
        address(kShipAddress1, kShipAddress2, kShipAddress3, kShipCity, kShipState, kShipPostalCode,
                kShipCountry);
    };
    if (type == kCustomerInvoice) {
        slot[kCustName] = Field(kBuyerName);
        slot[kCustTel] = Field(kBuyerPhone);
        // The delivery address stands in only when both of the first two billing lines are empty,
        // and then as a whole, so the two addresses are never mixed.
        if (Field(kBillAddress1).IsEmpty() && Field(kBillAddress2).IsEmpty())
            shipAddress();
        else
            address(kBillAddress1, kBillAddress2, kBillAddress3, kBillCity, kBillState, kBillPostalCode,
                    kBillCountry);
    } else {
        slot[kCustName] = Field(kRecipientName);
        slot[kCustTel] = Field(kShipPhone);
        shipAddress();
        // The town, the county and the country of the delivery address decide, before the town
        // is copied into address line 3.
        m_bSplit = ShouldSplitVat(0);
    }
    if (slot[kCustAddress3].IsEmpty() && m_Settings.defaultAddressLine3)
        slot[kCustAddress3] = slot[kCustAddress4];
}

// The fulfilment layout prefers the merchant's order id, then Amazon's, then the plain order-id
// column. The ordinary layout uses order-id alone.
CString CAmazonSCImport::SalesNumber() const {
    if (!m_bFulfilment)
        return Field(kOrderId);
    if (!Field(kMerchantOrderId).IsEmpty())
        return Field(kMerchantOrderId);
    if (!Field(kAmazonOrderId).IsEmpty())
        return Field(kAmazonOrderId);
    return Field(kOrderId);
}

CString CAmazonSCImport::FallbackInvoiceNumber() {
    return SalesNumber();
}

void CAmazonSCImport::FillOrder() {
    // Totals and gift column belong to one order. Without this reset, amounts of the order before
    // would be added to this one and its gift messages would start in a later column.
    m_Totals = Totals();
    m_nGiftColumn = m_Settings.customNum;
    const CString salesNumber = SalesNumber();
    const CString purchased = NormaliseDate(Field(kPurchaseDate));
    // The fulfilment layout uses the purchase date for checkout, payment and invoice, and below
    // for dispatch as well.
    const CString paid = m_bFulfilment ? purchased : NormaliseDate(Field(kPaymentsDate));
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = OrderTypeName();
    slot[kOrderSalesNum] = salesNumber;
    slot[kOrderTransactionID] = salesNumber;
    slot[kOrderOrderID] = salesNumber;
    slot[kOrderInsurance] = "0.0";
    slot[kOrderInsuranceTax] = "0.0";
    slot[kOrderFees] = "0.0";
    slot[kOrderPaymentMethod] = "Amazon";
    slot[kOrderOrderDate] = purchased;
    slot[kOrderCheckoutDate] = paid;
    slot[kOrderPaymentDate] = paid;
    slot[kOrderInvoiceDate] = paid;
    slot[kOrderDispatchDate] = m_bFulfilment ? purchased : NormaliseDate(Field(kDeliveryStartDate));
    if (m_bFulfilment) {
        slot[kOrderListedOn] = Field(kSalesChannel) + "-" + Field(kFulfillmentChannel);
    } else {
        // The Amazon site the order came from, as the sales channel (or the buyer's address at
        // Amazon) names it.
        CString source = Field(kSalesChannel).IsEmpty() ? Field(kBuyerEmail) : Field(kSalesChannel);
        source.MakeLower();
        // The text from "amazon" to the end is kept, so "Amazon.de" gives "amazon.de".
        // Lower-casing first makes the search independent of case; with no match kListedOn is
        // used.
        const int at = source.Find("amazon");
        slot[kOrderListedOn] = at >= 0 ? source.Mid(at) : CString(kListedOn);
    }
    slot[kOrderPostalService] = Field(kShipServiceLevel);
    slot[kOrderCurrency] = GetCurrencySymbol(Field(kCurrency), m_strImportCurrency);
    slot[kOrderPaymentStatus] = "10";
    slot[kOrderShippedStatus] = m_bFulfilment ? "1" : "0";
    // Holds until FillTotals puts in the count that WriteLines has made.
    slot[kOrderTotalItems] = "0";
    slot[kOrderShippingInstructions] = Field(kDeliveryInstructions);
}

// The message goes into one column of the order's custom values, the others left as they are.
void CAmazonSCImport::StoreGiftMessage(long orderSeq, const CString& message) {
    if (m_nGiftColumn < 1 || m_nGiftColumn > kLastCustomColumn) {
        // The table has C1 to C50 only.
        CString line;
        line.Format("Custom value column C%ld does not exist: %s not stored", m_nGiftColumn,
                    message.GetString());
        g_Log.AddLine(line);
        return;
    }
    CDBAccess& db = GetDatabase();
    const CRecordset::Cell key = static_cast<long long>(orderSeq);
    // A column name cannot be a bound parameter, so it is built into the statement, 3 giving "C3".
    // The range check above limits it to columns that exist; the message itself is always bound.
    const CString column = AppendNumber("C", static_cast<int>(m_nGiftColumn));
    // A result of -1 is taken as no row for this order. The first message of an order may insert
    // the row, and later ones then update it.
    const bool exists = db.QueryLong("select nOrderSeq from TCustomValues where nOrderSeq = ?", {key}) != -1;
    if (exists)
        db.ExecuteBound("update TCustomValues set " + column + " = ? where nOrderSeq = ?",
                        {message.str(), key});
    else
        db.ExecuteBound("insert into TCustomValues (nOrderSeq, " + column + ") values (?, ?)",
                        {key, message.str()});
}

// Writes one line per item, plus one for its gift wrap, and adds each amount to m_Totals in whole
// pence. It returns false as soon as a line cannot be written, leaving the totals incomplete.
bool CAmazonSCImport::WriteLines(long orderSeq) {
    Totals& t = m_Totals;
    double rate = m_dVatPercentage;
    // Without a set percentage the rate comes from the order's own fields: a tax of 4.00 on a
    // price of 20.00 gives 4 * 100 / 20 = 20. The test for a price above 0 prevents a division by
    // zero.
    if (rate == 0 && PlainNumber(Field(kItemPrice)) > 0)
        rate = PlainNumber(Field(kItemTax)) * 100 / PlainNumber(Field(kItemPrice));
    const bool split = rate > 0 && m_bSplit;
    const double divisor = static_cast<double>(VatDivisor(rate));
    const CString order = FormatLongText(orderSeq);
    for (const auto& item : m_Items) {
        if (item[kPartItemId].IsEmpty())
            continue;
        // All lines share one set of slots, so values of the line before must go first.
        ClearLineSlots();
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = item[kPartItemId];
        slot[kLineSKU] = item[kPartSku];
        slot[kLineItemTitle] = item[kPartName];
        slot[kLineQty] = item[kPartQuantity];
        const auto column = [](int part) { return CString(kColumnNames[kItemColumns[part]]); };
        // The work file's header was renamed for the fulfilment layout, so the name passed here is
        // the one the report itself uses.
        const long quantity = QuantityOf(item[kPartQuantity],
                                         m_bFulfilment ? CString("quantity-shipped") : column(kPartQuantity));
        t.items += quantity;

        long long itemTax = TruncatedPence(item[kPartTax]);
        // The report's price is without tax, so the tax is added to get the gross; shipping is
        // treated likewise.
        long long itemGross = AmountPence(item[kPartPrice], column(kPartPrice)) + itemTax;
        long long shipTax = TruncatedPence(item[kPartShippingTax]);
        long long shipGross = AmountPence(item[kPartShipping], column(kPartShipping)) + shipTax;
        const long long giftWrap = TruncatedPence(item[kPartGiftWrapPrice]);
        const CString giftWrapType = CutText(item[kPartGiftWrapType], kCutLength);
        const CString message = CutText(item[kPartGiftMessage], kCutLength);
        if (!message.IsEmpty())
            StoreGiftMessage(orderSeq, message);
        // Moves on for each item, with or without a message, so the column tells the item's place:
        // starting at 3, the second item uses C4 even if the first had no message. It stops at 50.
        m_nGiftColumn = std::min(m_nGiftColumn + 1, kLastCustomColumn);

        // Promotions come as negative amounts.
        itemGross += TruncatedPence(item[kPartItemPromotion]);
        shipGross += TruncatedPence(item[kPartShipPromotion]);
        if (slot[kLineItemID] == "XXX")
            slot[kLineItemID] = item[kPartMerchantOrderId];
        if (slot[kLineItemID].IsEmpty())
            slot[kLineItemID] = item[kPartAmazonOrderItemId];
        // Has to come before the net amounts are worked out: the shipping then counts as goods in
        // both the line and the totals, and the shipping split below has only 0 left to divide.
        if (m_Settings.addInShipping) {
            itemGross += shipGross;
            itemTax += shipTax;
            shipGross = 0;
            shipTax = 0;
        }
        // With a price of 10.00, a tax of 2.00 and a promotion of -1.00, the gross is 1100 pence
        // and the net 900.
        long long itemNet = itemGross - itemTax;
        long long shipNet = shipGross - shipTax;
        const double productRate = GetProductVatRate(slot[kLineSKU], rate);
        // Only an item without tax of its own is split; its amount is then taken to include VAT.
        // With a divisor of 12000, 1200 pence becomes 1000 net, and the tax is the remainder of
        // 200, so that rounding never changes the sum of the two.
        if (split && itemTax == 0) {
            const long long net = RoundNearest(static_cast<double>(itemNet) * 10000.0 /
                                               static_cast<double>(VatDivisor(productRate)));
            itemTax = itemNet - net;
            itemNet = net;
        }
        // Postage needs its own setting as well, and uses the divisor of the order's rate, not of
        // the product's.
        if (split && shipTax == 0 && m_bSplitVatPostage) {
            const long long net = RoundNearest(static_cast<double>(shipNet) * 10000.0 / divisor);
            shipTax = shipNet - net;
            shipNet = net;
        }
        // Added after the split, so that the totals agree with the amounts written on the lines.
        t.goods += itemNet;
        t.shipping += shipNet;
        t.goodsTax += itemTax;
        t.shippingTax += shipTax;

        slot[kLineVAT] = rate > 0 ? RateText(productRate) : CString();
        slot[kLinePrice] = UnitPriceText(itemNet, quantity);
        slot[kLineTotal] = PenceText(itemNet);
        slot[kLineTax] = PenceText(itemTax);
        slot[kLinePnP] = PenceText(shipNet);
        slot[kLinePnPTax] = PenceText(shipTax);
        slot[kLineOrderSeq] = order;
        slot[kLineShipped] = m_bFulfilment ? item[kPartQuantity] : CString("0");
        if (!WriteProductLine())
            return false;

        // From here on the same slots are reused for a second line, so whatever differs from the
        // item's line has to be overwritten or emptied.
        if (giftWrap == 0)
            continue;
        // The SKU as the item line was written with it.
        const CString sku = slot[kLineSKU];
        long long wrapNet = giftWrap;
        long long wrapTax = 0;
        // The wrap has no product rate, so the order's rate is used. Without a split the whole
        // amount counts as net, with no tax.
        if (split) {
            wrapNet = RoundNearest(static_cast<double>(giftWrap) * 10000.0 / divisor);
            wrapTax = giftWrap - wrapNet;
        }
        t.goods += wrapNet;
        t.goodsTax += wrapTax;
        // The wrap line counts as one piece in the order's number of items.
        t.items += 1;
        slot[kLineItemID] += "-GW";
        CString title;
        title.Format("Gift Wrap : [%s] for %s", giftWrapType.GetString(), sku.GetString());
        slot[kLineItemTitle] = title;
        slot[kLineSKU] = sku + "-GW";
        slot[kLineQty] = "1";
        slot[kLineVAT] = rate > 0 ? RateText(rate) : CString();
        slot[kLinePrice] = PenceText(wrapNet);
        slot[kLineTotal] = PenceText(wrapNet);
        slot[kLineTax] = PenceText(wrapTax);
        slot[kLinePnP] = "0.00";
        slot[kLinePnPTax] = "0.00";
        slot[kLineOrderSeq] = order;
        // Emptied because the slots are not cleared between the two lines, and the product's
        // reference and weight must not carry over to the wrap.
        slot[kLineProductSeq].Empty();
        slot[kLineWeight].Empty();
        slot[kLineShipped] = m_bFulfilment ? "1" : "0";
        if (WriteOrderLine() == -1)
            return false;
    }
    return true;
}

// Only turns the sums of WriteLines into text, so it must run after it. Goods and shipping are net
// here: 1000 and 300 pence with taxes of 200 and 60 give a grand total of 1560, of which 260 is
// tax.
void CAmazonSCImport::FillTotals() {
    const Totals& t = m_Totals;
    CStringArray& slot = m_arrOrder;
    slot[kOrderSubTotal] = PenceText(t.goods);
    slot[kOrderSubTotalTax] = PenceText(t.goodsTax);
    slot[kOrderTotalPnP] = PenceText(t.shipping);
    slot[kOrderTotalPnPTax] = PenceText(t.shippingTax);
    slot[kOrderGrandTotal] = PenceText(t.goods + t.goodsTax + t.shipping + t.shippingTax);
    slot[kOrderTotalTax] = PenceText(t.goodsTax + t.shippingTax);
    slot[kOrderTotalItems] = FormatLongText(t.items);
}
