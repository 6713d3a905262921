/*
 * Turns plain structs into the XML text of a GetOrders reply, for use as test input.
 * GetOrdersReply writes the SOAP envelope and the paging elements and calls EbayReplyOrderElement
 * for each order, which writes that order's lines, sums and optional elements. The tax helpers
 * produce fragments that a test puts into an order's salesTax and taxTable before building the
 * reply. The functions share no state, and none of them escapes the values it is given.
 */
#pragma once
// GetOrders replies made to the Trading API's documented layout (GetOrdersResponse, OrderArray,
// Order with its CheckoutStatus, ShippingDetails, ShippingAddress, TransactionArray), with the
// values a test cares about and the rest as eBay fills them. Values are written as given: tests
// keep them free of XML's special characters.
#include <cstdio>
#include <string>
#include <vector>

namespace vqtest {

// One transaction of an order. The two ids are also joined with a hyphen to form OrderLineItemID,
// so 110 and 200 give 110-200.
struct EbayReplyLine {
    std::string itemId;
    std::string transactionId;
    std::string title;
    long quantity = 1;
    // Price of one unit: TransactionPrice shows it unmultiplied, while the order's subtotal takes
    // it times the quantity.
    double price = 0;
};

struct EbayReplyOrder {
    // "24-07558-27052" since 2019, "ItemID-TransactionID" or a bare number before.
    std::string orderId;
    // Also picks CancelStatus: Cancelled gives CancelComplete, CancelPending gives
    // CancelRequested, and other texts give NotApplicable. The Status inside CheckoutStatus stays
    // Complete whatever is set here.
    std::string status = "Completed";
    // 0: the element is left out, as for orders the selling tools have not numbered.
    long salesRecord = 0;
    std::string currency = "GBP";
    std::string buyer = "buyer_1";
    std::string name = "Ann Buyer";
    std::string countryCode = "GB";
    std::string countryName = "United Kingdom";
    // Counts towards Total and AmountPaid but not Subtotal, and is written as ShippingServiceCost
    // in two places.
    double postage = 0;
    std::string created = "2024-07-04T12:00:00.000Z";
    // Empty leaves out PaidTime, but LastModifiedTime is still written, then without content.
    // AmountPaid does not depend on it.
    std::string paid = "2024-07-04T12:05:00.000Z";
    // The dispatch time under ShippingDetails, as versions up to 2016 gave it, and on the order,
    // as later ones do; empty leaves the element out.
    std::string shippedInDetails;
    std::string shippedOnOrder;
    // The contents of ShippingDetails/SalesTax and ShippingDetails/TaxTable; empty leaves the
    // element out. The table goes before the order's own tax when asked.
    std::string salesTax;
    std::string taxTable;
    bool taxTableFirst = false;
    // Replies of older API versions give no OrderLineItemID.
    bool lineItemIds = true;
    std::vector<EbayReplyLine> lines;
};

// Two decimals, so 12.5 becomes 12.50. The decimal sign comes from the C locale in force, and
// snprintf cuts a text longer than 31 characters instead of running past the buffer.
inline std::string EbayReplyAmount(double amount) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", amount);
    return text;
}

// The order's own sales tax, as ShippingDetails/SalesTax holds it.
inline std::string EbaySalesTax(const std::string& percent, const std::string& state = "") {
    std::string text;
    // An empty percent leaves its element out, while an empty state still gives an empty
    // SalesTaxState element.
    if (!percent.empty())
        text += "<SalesTaxPercent>" + percent + "</SalesTaxPercent>";
    text += "<SalesTaxState>" + state +
            "</SalesTaxState>"
            "<ShippingIncludedInTax>false</ShippingIncludedInTax>"
            "<SalesTaxAmount currencyID=\"USD\">0.0</SalesTaxAmount>";
    return text;
}

// One entry of the seller's tax table, a rate per state.
inline std::string EbayTaxJurisdiction(const std::string& state, const std::string& percent) {
    // Uses the same SalesTaxPercent name as the order's own tax, so a reader that looks only for
    // that name finds whichever block stands first.
    return "<TaxJurisdiction><JurisdictionID>" + state + "</JurisdictionID><SalesTaxPercent>" + percent +
           "</SalesTaxPercent><ShippingIncludedInTax>true</ShippingIncludedInTax></TaxJurisdiction>";
}

inline std::string EbayReplyOrderElement(const EbayReplyOrder& order) {
    const std::string currency = " currencyID=\"" + order.currency + "\"";
    // Writes an amount with the order's currency as its currencyID. The tax fragments do not pass
    // through here and keep what they were given.
    auto money = [&](const char* element, double amount) {
        return std::string("<") + element + currency + ">" + EbayReplyAmount(amount) + "</" + element + ">";
    };
    double subtotal = 0;
    // Two units at 3.50 and one at 1.25 make 8.25; with postage of 2.80 the total is 11.05. An
    // order without lines has a subtotal of 0.
    for (const EbayReplyLine& line : order.lines)
        subtotal += line.price * static_cast<double>(line.quantity);
    const double total = subtotal + order.postage;
    const std::string service = "UK_RoyalMailSecondClassStandard";

    std::string details = "<ShippingDetails>";
    details += money("InsuranceFee", 0) + "<InsuranceOption>NotOffered</InsuranceOption>"
                                          "<InsuranceWanted>false</InsuranceWanted>";
    const std::string table = order.taxTable.empty() ? "" : "<TaxTable>" + order.taxTable + "</TaxTable>";
    // This check and its opposite after the record number see to it that the table is written
    // once, either ahead of SalesTax or behind it.
    if (order.taxTableFirst)
        details += table;
    if (!order.salesTax.empty())
        details += "<SalesTax>" + order.salesTax + "</SalesTax>";
    details += "<ShippingServiceOptions><ShippingService>" + service + "</ShippingService>" +
               money("ShippingServiceCost", order.postage) +
               "<ShippingServicePriority>1</ShippingServicePriority><ExpeditedService>false"
               "</ExpeditedService><ShippingTimeMin>2</ShippingTimeMin><ShippingTimeMax>3</ShippingTimeMax>"
               "</ShippingServiceOptions>";
    if (order.salesRecord != 0)
        details += "<SellingManagerSalesRecordNumber>" + std::to_string(order.salesRecord) +
                   "</SellingManagerSalesRecordNumber>";
    if (!order.taxTableFirst)
        details += table;
    if (!order.shippedInDetails.empty())
        details += "<ShippedTime>" + order.shippedInDetails + "</ShippedTime>";
    details += "<GetItFast>false</GetItFast></ShippingDetails>";

    std::string lines = "<TransactionArray>";
    for (const EbayReplyLine& line : order.lines) {
        lines += "<Transaction><Buyer><Email>" + order.buyer + "@example.com</Email></Buyer>";
        // The order's record number is repeated in each transaction under a ShippingDetails of its
        // own, so an order with two lines holds the element three times.
        if (order.salesRecord != 0)
            lines += "<ShippingDetails><SellingManagerSalesRecordNumber>" +
                     std::to_string(order.salesRecord) +
                     "</SellingManagerSalesRecordNumber></ShippingDetails>";
        lines += "<CreatedDate>" + order.created + "</CreatedDate><Item><ItemID>" + line.itemId +
                 "</ItemID><Site>UK</Site><Title>" + line.title + "</Title></Item><QuantityPurchased>" +
                 std::to_string(line.quantity) +
                 "</QuantityPurchased><Status><PaymentHoldStatus>None</PaymentHoldStatus></Status>"
                 "<TransactionID>" +
                 line.transactionId + "</TransactionID>" + money("TransactionPrice", line.price);
        if (order.lineItemIds)
            lines += "<OrderLineItemID>" + line.itemId + "-" + line.transactionId + "</OrderLineItemID>";
        lines += "<Platform>eBay</Platform></Transaction>";
    }
    lines += "</TransactionArray>";

    // The sequence matters to a reader that takes the first match of a name: the order's own
    // ShippingDetails must come before those inside the transactions.
    std::string text =
        "<Order><OrderID>" + order.orderId + "</OrderID><OrderStatus>" + order.status + "</OrderStatus>" +
        money("AdjustmentAmount", 0) + money("AmountPaid", total) + money("AmountSaved", 0) +
        "<CheckoutStatus><eBayPaymentStatus>NoPaymentFailure</eBayPaymentStatus>"
        "<LastModifiedTime>" +
        order.paid +
        "</LastModifiedTime><PaymentMethod>PayPal</PaymentMethod><Status>Complete</Status>"
        "<IntegratedMerchantCreditCardEnabled>false</IntegratedMerchantCreditCardEnabled>"
        "</CheckoutStatus>" +
        details + "<CreatingUserRole>Buyer</CreatingUserRole><CreatedTime>" + order.created +
        "</CreatedTime><PaymentMethods>PayPal</PaymentMethods><ShippingAddress><Name>" + order.name +
        "</Name><Street1>1 High Street</Street1><Street2></Street2><CityName>Leeds</CityName>"
        "<StateOrProvince>West Yorkshire</StateOrProvince><Country>" +
        order.countryCode + "</Country><CountryName>" + order.countryName +
        "</CountryName><Phone>0113 496 0000</Phone><PostalCode>LS1 1AA</PostalCode>"
        "<AddressID>7001</AddressID><AddressOwner>eBay</AddressOwner></ShippingAddress>"
        "<ShippingServiceSelected><ShippingService>" +
        service + "</ShippingService>" + money("ShippingServiceCost", order.postage) +
        "</ShippingServiceSelected>" + money("Subtotal", subtotal) + money("Total", total) + lines +
        "<BuyerUserID>" + order.buyer + "</BuyerUserID>";
    if (!order.paid.empty())
        text += "<PaidTime>" + order.paid + "</PaidTime>";
    if (!order.shippedOnOrder.empty())
        text += "<ShippedTime>" + order.shippedOnOrder + "</ShippedTime>";
    // The std::string around the choice is needed because + cannot join two character pointers.
    text += "<PaymentHoldStatus>None</PaymentHoldStatus><SellerUserID>teashop_uk</SellerUserID>"
            "<CancelStatus>" +
            std::string(order.status == "Cancelled"       ? "CancelComplete"
                        : order.status == "CancelPending" ? "CancelRequested"
                                                          : "NotApplicable") +
            "</CancelStatus></Order>";
    return text;
}

// One page of a GetOrders reply; more says whether another page follows. counted: the
// TotalNumberOfEntries given, -1 for the number of orders the page holds.
inline std::string GetOrdersReply(const std::vector<EbayReplyOrder>& orders, bool more, int page = 1,
                                  long counted = -1) {
    // With more set, the page count is one past the current page: page 1 gives 2 pages, and
    // without it 1. A counted value changes TotalNumberOfEntries alone, so a test can make it
    // disagree with the orders present.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
        "<soapenv:Header/>\n<soapenv:Body>\n"
        "<GetOrdersResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
        "<Timestamp>2024-07-06T09:00:00.000Z</Timestamp><Ack>Success</Ack><Version>1193</Version>"
        "<Build>E1193_CORE_APIXO_19220561_R1</Build><PaginationResult><TotalNumberOfPages>" +
        std::to_string(more ? page + 1 : page) + "</TotalNumberOfPages><TotalNumberOfEntries>" +
        std::to_string(counted < 0 ? static_cast<long>(orders.size()) : counted) +
        "</TotalNumberOfEntries></PaginationResult><HasMoreOrders>" + (more ? "true" : "false") +
        "</HasMoreOrders><OrderArray>\n";
    for (const EbayReplyOrder& order : orders)
        text += EbayReplyOrderElement(order) + "\n";
    // This count comes from the vector even when counted is given: 2 orders with counted at 5
    // report 5 entries but 2 returned.
    text += "</OrderArray><OrdersPerPage>100</OrdersPerPage><PageNumber>" + std::to_string(page) +
            "</PageNumber><ReturnedOrderCountActual>" + std::to_string(orders.size()) +
            "</ReturnedOrderCountActual></GetOrdersResponse>\n</soapenv:Body>\n</soapenv:Envelope>\n";
    return text;
}

} // namespace vqtest
