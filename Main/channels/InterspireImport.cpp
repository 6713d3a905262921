/*
 * Fills the customer, order and product line slots from one export record at a time. CleanFields
 * unpacks the product text into blocks of eight values behind the row's columns, and WriteLines
 * walks those blocks. The amounts meet in m_Totals: FillOrder resets it and settles the tax rate,
 * WriteLines adds up the goods, FillTotals adds postage and squares the sum with the order's
 * total, and AfterFinalWrite passes the postage on. The steps need that order, and the delivery
 * customer must be filled before FillOrder, which reads the m_bSplit decided there.
 */
#include "Main/channels/InterspireImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Main/channels/InterspireImportOptions.h"
#include "Platform/Afx/CRuntime.h"

namespace {

// Positions of the fields in a record, counted from 0. The order must match kColumnNames, and
// kColumns must stay last because it gives the number of columns.
enum Column : int {
    kOrderId,
    kCustomerId,
    kOrderDate,
    kOrderStatus,
    kSubtotal,
    kTaxTotal,
    kTaxRate,
    kTaxName,
    kTotalIncludesTax,
    kShippingCost,
    kShipMethod,
    kHandlingCost,
    kOrderTotal,
    kPaymentMethod,
    kTotalQuantity,
    kTotalShipped,
    kDateShipped,
    kTrackingNo,
    kOrderCurrencyCode,
    kExchangeRate,
    kNotesColumn,
    kCustomerMessage,
    kBillingFirstName,
    kBillingLastName,
    kBillingCompany,
    kBillingStreet1,
    kBillingStreet2,
    kBillingSuburb,
    kBillingState,
    kBillingZip,
    kBillingCountry,
    kBillingPhone,
    kBillingEmail,
    kShippingFirstName,
    kShippingLastName,
    kShippingCompany,
    kShippingStreet1,
    kShippingStreet2,
    kShippingSuburb,
    kShippingState,
    kShippingZip,
    kShippingCountry,
    kShippingPhone,
    kShippingEmail,
    kProductDetails,
    kSubtotalExTax,
    kCustomerName,
    kCustomerEmail,
    kCustomerPhone,
    kColumns,
};

// Indexed by Column, and also the source of the expected header. A column added or moved here must
// be added or moved in the enum too, or fields are read from the wrong place.
constexpr const char* kColumnNames[kColumns] = {"Order ID",
                                                "Customer ID",
                                                "Order Date",
                                                "Order Status",
                                                "Subtotal",
                                                "Tax Total",
                                                "Tax Rate",
                                                "Tax Name",
                                                "Total Includes Tax",
                                                "Shipping Cost",
                                                "Ship Method",
                                                "Handling Cost",
                                                "Order Total",
                                                "Payment Method",
                                                "Total Quantity",
                                                "Total Shipped",
                                                "Date Shipped",
                                                "Tracking No",
                                                "Order Currency Code",
                                                "Exchange Rate",
                                                "Order Notes",
                                                "Customer Message",
                                                "Billing First Name",
                                                "Billing Last Name",
                                                "Billing Company",
                                                "Billing Street 1",
                                                "Billing Street 2",
                                                "Billing Suburb",
                                                "Billing State",
                                                "Billing Zip",
                                                "Billing Country",
                                                "Billing Phone",
                                                "Billing Email",
                                                "Shipping First Name",
                                                "Shipping Last Name",
                                                "Shipping Company",
                                                "Shipping Street 1",
                                                "Shipping Street 2",
                                                "Shipping Suburb",
                                                "Shipping State",
                                                "Shipping Zip",
                                                "Shipping Country",
                                                "Shipping Phone",
                                                "Shipping Email",
                                                "Product Details",
                                                "Subtotal (ex tax)",
                                                "Customer Name",
                                                "Customer Email",
                                                "Customer Phone"};

// The space after the colon is part of each label, so that the value cut out behind it starts
// without one.
constexpr const char* kLabels[CInterspireImport::kProductValues] = {"Product ID: ",
                                                                    "Product Qty: ",
                                                                    "Product SKU: ",
                                                                    "Product Name: ",
                                                                    "Product Variation Details: ",
                                                                    "Product Unit Price: ",
                                                                    "Product Total Price: ",
                                                                    "Product Weight: "};
// Offsets within a product's block of eight values. They follow the order of kLabels, since
// UnpackProduct writes one value for each label in turn.
enum Product : int {
    kProductId,
    kProductQty,
    kProductSku,
    kProductName,
    kProductVariation,
    kProductUnitPrice,
    kProductTotalPrice,
    kProductWeight
};

// The columns some exports name with the tax they include, read as the plain ones.
constexpr const char* kIncTaxNames[][2] = {{"Subtotal (inc tax)", "Subtotal"},
                                           {"Shipping Cost (inc tax)", "Shipping Cost"},
                                           {"Handling Cost (inc tax)", "Handling Cost"},
                                           {"Order Total (inc tax)", "Order Total"}};

// Looks for the words anywhere in the text and minds the case, so the caller must have made the
// text upper case. An empty list gives false.
bool HasAny(const CString& upper, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (upper.Find(word) >= 0)
            return true;
    return false;
}

} // namespace

// Built from the same table the columns are read by, with a comma before each name but the first
// and no quotes.
CString CInterspireImport::ExportHeader() {
    CString header;
    for (int i = 0; i < kColumns; ++i)
        header += (i > 0 ? "," : "") + CString(kColumnNames[i]);
    return header;
}

ChannelImportParameters CInterspireImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("Interspire Import Base");
    parameters.separator = ',';
    parameters.expectedHeader = ExportHeader();
    parameters.keyColumn = "Order ID";
    parameters.keepQuotesInRewrite = true;
    // One layout is accepted: the full 49 columns.
    parameters.layouts = {{kColumns, CString()}};
    parameters.replaceNbsp = true;
    return parameters;
}

// The settings are read in the body because the base must already hold the parameters: the title
// for RunReported comes from them.
CInterspireImport::CInterspireImport(const OrderImporterValues& values)
    : CChannelFileImport(ImportParameters(), values) {
    RunReported(Parameters().title, [&] {
        SetErrorStep(-1);
        ReadVatSplitSettings(InterspireSettings::VatNames());
    });
}

// The reader gives a doubled quote inside a quoted field as one quote, so the records need no
// repair; only the header's "(inc tax)" names are made the plain ones.
bool CInterspireImport::PrepareWorkFile(const CString& copy, const CString& second) {
    return CopyEditedWorkLines(copy, second, PlainHeaderNames());
}

// Each call gives a new editor with its own header flag, so an editor serves one file and must not
// be reused for a second.
WorkLineEdit CInterspireImport::PlainHeaderNames() {
    return [header = true](const WorkLineSource& next, CString& line) mutable {
        // A false result from the source ends the copy; the line is then not touched.
        if (!next(line))
            return false;
        // Blank lines ahead of the header pass through and leave the flag set. After the first
        // line with text the flag is off, so a product or note that happens to contain "Subtotal
        // (inc tax)" keeps its wording.
        if (header && !line.IsEmpty()) {
            for (const auto& names : kIncTaxNames)
                line.Replace(names[0], names[1]);
            header = false;
        }
        return true;
    };
}

// Gives eight values whatever the text holds, because the blocks in the item area are found by
// position. Each label is searched from the start of the text, so the labels may come in another
// order than in kLabels. "Product ID: 7, Product Qty: 2" gives "7", "2" and six empty values.
std::vector<CString> CInterspireImport::UnpackProduct(const CString& product) {
    std::vector<CString> values;
    for (const char* label : kLabels) {
        const int at = product.Find(label);
        if (at < 0) {
            // The empty value keeps the place of the missing label; without it the later values
            // would move up into the wrong slots.
            values.emplace_back();
            continue;
        }
        const int start = at + static_cast<int>(std::char_traits<char>::length(label));
        // The value runs to the next ", Product" and not to the next comma, so a name such as
        // "Cup, blue" stays whole. The search begins at the value, so an empty value gives an end
        // equal to its start.
        const int end = product.Find(", Product", start);
        // The last value has no label behind it and takes the rest of the text.
        values.push_back(end < 0 ? product.Mid(start) : product.Mid(start, end - start));
    }
    return values;
}

// The products go into the item area before the fields are cleaned, so that their values are
// cleaned as the columns are. The area grows with the order: no product is left out.
void CInterspireImport::CleanFields() {
    CStringArray& row = RowFields();
    // The added "|" closes the last product, so the loop needs no extra step for it. An empty
    // field becomes one empty piece and adds eight empty values, which WriteLines takes as the end
    // of the products.
    const CString details = StripQuotes(row[kProductDetails]) + "|";
    int start = 0;
    // The start moves past the separator before the next search. For "A|B|" the pieces are "A"
    // from 0 to 1 and "B" from 2 to 3, and the search from 4 finds nothing.
    for (int end = details.Find('|'); end >= 0; start = end + 1, end = details.Find('|', start)) {
        CString piece = details.Mid(start, end - start);
        // The length test keeps a piece that is a single quote character from being cut to a
        // negative length.
        if (piece.GetLength() >= 2 && piece[0] == '"' && piece[piece.GetLength() - 1] == '"')
            piece = piece.Mid(1, piece.GetLength() - 2);
        for (const CString& value : UnpackProduct(piece))
            row.Add(value);
    }
    CChannelFileImport::CleanFields();
}

// Names the unpaid states and takes everything else as paid, an empty or unfamiliar status
// included. Both spellings of cancelled are needed, as neither contains the other.
bool CInterspireImport::IsPaid() {
    CString status = Field(kOrderStatus);
    status.MakeUpper();
    return !HasAny(status, {"CANCELLED", "CANCELED", "AWAITING PAYMENT", "DECLINED"});
}

// The word may stand anywhere in the status. "Awaiting Shipment" does not contain it and so counts
// as not shipped.
bool CInterspireImport::IsShipped() const {
    CString status = Field(kOrderStatus);
    status.MakeUpper();
    return status.Find("SHIPPED") >= 0;
}

// Called for one customer at a time: the invoice type reads the billing columns, any other type
// the shipping columns. The general customer columns step in where the chosen name, phone or email
// is empty.
void CInterspireImport::FillCustomer(long type) {
    const bool invoice = type == kCustomerInvoice;
    auto column = [&](int billing, int shipping) -> const CString& {
        return Field(invoice ? billing : shipping);
    };
    const CString& first = column(kBillingFirstName, kShippingFirstName);
    const CString& last = column(kBillingLastName, kShippingLastName);
    // The space is added only behind a first name, so a last name alone does not begin with one.
    // With both empty, the single "Customer Name" column is used.
    CString name = first.IsEmpty() ? last : first + " " + last;
    if (first.IsEmpty() && last.IsEmpty())
        name = Field(kCustomerName);
    const CString& phone = column(kBillingPhone, kShippingPhone);
    const CString& email = column(kBillingEmail, kShippingEmail);

    CStringArray& slot = m_arrCustomer;
    slot[kCustName] = name;
    slot[kCustTel] = phone.IsEmpty() ? Field(kCustomerPhone) : phone;
    slot[kCustEmail] = email.IsEmpty() ? Field(kCustomerEmail) : email;
    // The export has no separate buyer name, so the email serves as the buyer's ID, including one
    // taken from the general column.
    slot[kCustBuyerID] = slot[kCustEmail];
    slot[kCustCompany] = column(kBillingCompany, kShippingCompany);
    slot[kCustAddress1] = column(kBillingStreet1, kShippingStreet1);
    slot[kCustAddress2] = column(kBillingStreet2, kShippingStreet2);
    slot[kCustAddress3] = column(kBillingSuburb, kShippingSuburb);
    slot[kCustCounty] = column(kBillingState, kShippingState);
    slot[kCustPostCode] = column(kBillingZip, kShippingZip);
    slot[kCustCountry] = column(kBillingCountry, kShippingCountry);
    // Decided with the delivery customer in the slots. The value stays until the next delivery
    // customer, so FillOrder must follow this call for the same order.
    if (!invoice)
        m_bSplit = ShouldSplitVat(1);
}

// Fills what the record itself tells and prepares m_Totals for the lines. The item count and
// subtotal set here are provisional: FillTotals overwrites them with the sums from the products.
void CInterspireImport::FillOrder() {
    const bool paid = IsPaid();
    const bool shipped = IsShipped();
    const CString date = NormaliseDate(Field(kOrderDate));
    const CString typeName = OrderTypeName();
    // A rate of 0 or 1 is taken as no conversion.
    const double exchangeRate = AfxAtof(Field(kExchangeRate));
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = typeName;
    slot[kOrderListedOn] = typeName;
    slot[kOrderSalesNum] = Field(kOrderId);
    slot[kOrderTransactionID] = Field(kOrderId);
    slot[kOrderOrderID] = Field(kOrderId);
    slot[kOrderGrandTotal] = Field(kOrderTotal);
    slot[kOrderInsurance] = "0.0";
    slot[kOrderInsuranceTax] = "0.0";
    slot[kOrderFees] = "0.0";
    slot[kOrderPaymentMethod] = Field(kPaymentMethod);
    slot[kOrderPostalService] = Field(kShipMethod);
    slot[kOrderFeedbackLeft] = Field(kNotesColumn);
    slot[kOrderFeedbackReceived] = Field(kCustomerMessage);
    slot[kOrderNotes] = Field(kCustomerMessage);
    slot[kOrderOrderDate] = date;
    slot[kOrderCheckoutDate] = date;
    slot[kOrderInvoiceDate] = date;
    // The export's order date stands in for the payment date, and below for the dispatch date; an
    // order not yet paid or shipped gets an empty one.
    slot[kOrderPaymentDate] = paid ? date : CString();
    slot[kOrderDispatchDate] = shipped ? date : CString();
    slot[kOrderPaymentStatus] = paid ? "10" : "6";
    slot[kOrderShippedStatus] = shipped ? "1" : "0";
    slot[kOrderTotalItems] = "0";
    slot[kOrderSubTotal] = Field(kSubtotal);
    // An order in another currency at a rate is stored in the import's own.
    slot[kOrderCurrency] = exchangeRate != 0 && exchangeRate != 1
                               ? m_strImportCurrency
                               : GetCurrencySymbol(Field(kOrderCurrencyCode), m_strImportCurrency);

    Totals& t = m_Totals;
    // Clears the sums of the order before, which WriteLines would otherwise go on adding to.
    t = Totals();
    const double subtotalExTax = AfxAtof(Field(kSubtotalExTax));
    // With a subtotal without tax above zero, the two subtotals are compared as text: "12.00"
    // against "10.00" means that prices include tax, equal texts that they do not. Otherwise the
    // "Total Includes Tax" column decides, with 1 for yes.
    t.pricesIncludeTax = subtotalExTax > 0 ? Field(kSubtotal) != Field(kSubtotalExTax)
                                           : AfxAtol(Field(kTotalIncludesTax)) == 1;
    t.rate = AfxAtof(StripCurrencySymbol(Field(kTaxRate)));
    // A rate in the file wins. The VAT percentage of the settings is used when the file gives none
    // and the order is to be split; a rate still 0 means that no VAT is worked out for the goods.
    if (t.rate == 0)
        t.rate = m_bSplit ? m_dVatPercentage : 0;
}

// Works in whole pence, writes one line for each product and adds it to m_Totals. FillOrder must
// have set the rate and pricesIncludeTax before.
bool CInterspireImport::WriteLines(long orderSeq) {
    Totals& t = m_Totals;
    const long long divisor = VatDivisor(t.rate);
    const bool shipped = IsShipped();
    // Takes whole blocks of eight, so values left over at the end are not read as a product.
    for (int first = 0; first + kProductValues <= ItemValueCount(); first += kProductValues) {
        auto value = [&](int entry) -> const CString& { return ItemValue(first + entry); };
        // A product without an ID ends the list, such as the empty block that an empty details
        // field leaves.
        if (value(kProductId).IsEmpty())
            break;
        const long quantity = QuantityOf(value(kProductQty), ItemColumnName(kProductQty));
        const long long unit = AmountPence(value(kProductUnitPrice), ItemColumnName(kProductUnitPrice));
        long long unitNet = unit;
        long long unitVat = 0;
        if (t.rate != 0 && t.pricesIncludeTax) {
            // The price holds the VAT, so the net part is divided out: with a divisor of 12000,
            // 1200 pence give 1200 * 10000 / 12000 = 1000 net. The VAT is the difference, so both
            // parts always add up to the price.
            unitNet = RoundNearest(static_cast<double>(unit) * 10000.0 / static_cast<double>(divisor));
            unitVat = unit - unitNet;
        } else if (t.rate != 0) {
            // The price is net here and VAT comes on top. The cast drops the fraction: 999 pence
            // at 20 percent give 199.8, stored as 199.
            unitVat = static_cast<long long>(static_cast<double>(unit) * t.rate * 0.01);
        }
        t.goodsNet += quantity * unitNet;
        t.goodsVat += quantity * unitVat;
        t.items += quantity;
        // Lines with no quantity are still written, but they are left out of the count that goes
        // to DistributePostage.
        if (quantity > 0)
            ++t.lines;

        CString title = value(kProductName);
        if (!value(kProductVariation).IsEmpty())
            title += " - " + value(kProductVariation);
        // The slots are shared by all lines, so they are cleared before each product.
        ClearLineSlots();
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = value(kProductId);
        slot[kLineQty] = value(kProductQty);
        slot[kLineSKU] = value(kProductSku);
        slot[kLineItemTitle] = title;
        slot[kLinePrice] = PenceText(unitNet);
        // The total covers the whole quantity, while the price above and the tax below are for one
        // unit.
        slot[kLineTotal] = PenceText(quantity * unitNet);
        slot[kLineTax] = PenceText(unitVat);
        slot[kLineVAT] = RateText(t.rate);
        // Postage is not known per product. It starts at zero here and is handed out in
        // AfterFinalWrite.
        slot[kLinePnP] = "0.00";
        slot[kLinePnPTax] = "0.00";
        slot[kLineShipped] = shipped ? value(kProductQty) : CString("0");
        slot[kLineOrderSeq] = FormatLongText(orderSeq);
        slot[kLineWeight] = value(kProductWeight);
        // A failed write stops the order at this product; the ones behind it are not tried.
        if (!WriteProductLine())
            return false;
    }
    return true;
}

// Needs the goods sums of WriteLines. Afterwards goods, postage and both VAT amounts add up to the
// file's "Order Total", whatever the single columns said.
void CInterspireImport::FillTotals() {
    Totals& t = m_Totals;
    const long long shipping = AmountPence(Field(kShippingCost), ColumnName(kShippingCost));
    long long postageNet = shipping;
    // Without all three conditions the whole shipping cost counts as net and the postage VAT stays
    // 0.
    if (t.pricesIncludeTax && t.rate != 0 && m_bSplitVatPostage) {
        postageNet =
            RoundNearest(static_cast<double>(shipping) * 10000.0 / static_cast<double>(VatDivisor(t.rate)));
        t.postageVat = shipping - postageNet;
    }
    // Negative postage is stored as 0, and the difference then falls into the remainder below.
    t.postage = postageNet < 0 ? 0 : postageNet;
    // Handling costs, discounts and rounding: on the goods, or on their VAT.
    const long long remainder = AmountPence(Field(kOrderTotal), ColumnName(kOrderTotal)) - t.postageVat -
                                t.postage - t.goodsVat - t.goodsNet;
    // Say the order total is 1850, with goods of 1000 and VAT 200, postage of 500 and VAT 100. The
    // remainder is 50, making the goods 1050 under tax model 0, or their VAT 250 under another. A
    // discount gives a negative remainder and lowers the same amount.
    if (m_nTaxModel == 0)
        t.goodsNet += remainder;
    else
        t.goodsVat += remainder;

    // These replace the provisional values of FillOrder. The grand total stays as the file gave
    // it.
    CStringArray& slot = m_arrOrder;
    slot[kOrderTotalItems] = FormatLongText(t.items);
    slot[kOrderSubTotal] = PenceText(t.goodsNet);
    slot[kOrderSubTotalTax] = PenceText(t.goodsVat);
    slot[kOrderTotalPnP] = PenceText(t.postage);
    slot[kOrderTotalPnPTax] = PenceText(t.postageVat);
    slot[kOrderTotalTax] = PenceText(t.postageVat + t.goodsVat);
}

// Runs after FillTotals, whose postage amounts it turns from pence into pounds: 500 becomes 5.00.
bool CInterspireImport::AfterFinalWrite(long orderSeq) {
    DistributePostage(orderSeq, static_cast<double>(m_Totals.postage) * 0.01,
                      static_cast<double>(m_Totals.postageVat) * 0.01, m_Totals.lines);
    return true;
}
