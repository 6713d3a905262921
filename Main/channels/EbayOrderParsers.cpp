// The order parsers of the Trading API client. Each single read takes its element out of the text
// it reads, so the order of the reads below is part of what they mean: a parent read first keeps
// its children out of later reads of the rest. Lists are walked in one pass and left in place.
// Values are decoded as they are stored, never a text that is read again.
#include "Main/channels/EbayTradingApi.h"
#include "Main/channels/EbayXmlText.h"

#include <cstdlib>

namespace {

// A value without the white space a reply may lay out around it (a line break and tabs before a
// name would otherwise be stored with it).
std::string Trimmed(const std::string& value) {
    constexpr const char* kXmlSpace = " \t\r\n";
    const size_t first = value.find_first_not_of(kXmlSpace);
    // White space alone counts as empty. Without this test substr would be given npos as its start
    // and throw.
    if (first == std::string::npos)
        return std::string();
    // For "\n\tAnna " the first kept character is at 2 and the last at 5, so 5 - 2 + 1 = 4
    // characters are copied.
    return value.substr(first, value.find_last_not_of(kXmlSpace) - first + 1);
}

// Trimming comes after decoding, so white space written as a character reference at either end
// goes too.
std::string Text(std::string& source, const char* name) {
    return Trimmed(DecodeXmlEntities(CEbayHttpClient::ReadElement(source, name)));
}

// A missing or empty element gives 0, as does text that does not start with a number; callers
// can't tell these from a real zero.
double Amount(std::string& source, const char* name) {
    return std::atof(Text(source, name).c_str());
}

long Count(std::string& source, const char* name) {
    return std::atol(Text(source, name).c_str());
}

std::time_t Time(std::string& source, const char* name) {
    return CEbayTradingApi::ParseEbayTime(Text(source, name));
}

short Flag(std::string& source, const char* name) {
    return CEbayTradingApi::ToBoolean(Text(source, name));
}

// An amount and the currency of its "currencyID" attribute.
double AmountWithCurrency(std::string& source, const char* name, std::string& currency) {
    std::vector<std::string> attributes;
    const std::string content = CEbayHttpClient::ReadElement(source, name, attributes);
    currency = DecodeXmlEntities(CEbayHttpClient::GetAttributeValue(attributes, "currencyID", true));
    // No trimming is needed here: atof skips leading white space and stops at the first character
    // that is not part of the number.
    return std::atof(DecodeXmlEntities(content).c_str());
}

} // namespace

// The comparison is exact: "true" gives -1, while "TRUE", "1" and the empty text of a missing
// element give 0.
short CEbayTradingApi::ToBoolean(const std::string& text) {
    return text == "true" ? -1 : 0;
}

// Works on its own copy of the order, since the reads use it up. When CheckoutStatus or
// ShippingDetails is missing or empty it returns false at that point; the record then keeps what
// was read before, and the later fields stay at their defaults.
bool CEbayTradingApi::ParseOrder(std::string order, EbayOrderRecord& record) {
    record.OrderID = Text(order, "OrderID");
    record.OrderStatus = Text(order, "OrderStatus");
    record.AdjustmentAmount = Amount(order, "AdjustmentAmount");
    record.AmountPaid = AmountWithCurrency(order, "AmountPaid", record.CurrencyID);
    record.AmountSaved = Amount(order, "AmountSaved");
    record.BuyerUserID = Text(order, "BuyerUserID");
    record.BuyerCheckoutMessage = Text(order, "BuyerCheckoutMessage");

    std::string checkout = ReadElement(order, "CheckoutStatus");
    if (checkout.empty())
        return false;
    record.eBayPaymentStatus = Text(checkout, "eBayPaymentStatus");
    record.CheckoutStatus = Text(checkout, "Status");
    record.LastModifiedTime = Time(checkout, "LastModifiedTime");
    record.PaymentMethod = Text(checkout, "PaymentMethod");
    record.IntegratedMerchantCreditCardEnabled = Flag(checkout, "IntegratedMerchantCreditCardEnabled");

    record.PaidTime = Time(order, "PaidTime");
    record.PaymentHoldStatus = Text(order, "PaymentHoldStatus");

    // Optional, unlike the two blocks that end the parse: without it the service name stays empty
    // and its cost 0. The name read here also picks the matching entry among the
    // ShippingServiceOptions below.
    std::string selected = ReadElement(order, "ShippingServiceSelected");
    if (!selected.empty()) {
        record.ShippingService = Text(selected, "ShippingService");
        record.ShippingServiceCost = Amount(selected, "ShippingServiceCost");
    }

    std::string details = ReadElement(order, "ShippingDetails");
    if (details.empty())
        return false;
    record.CODCost = Amount(details, "CODCost");
    record.ShippedTime = Time(details, "ShippedTime");
    // Later API versions give the dispatch time on the order itself.
    if (record.ShippedTime == 0)
        record.ShippedTime = Time(order, "ShippedTime");
    record.SellingManagerSalesRecordNumber = Count(details, "SellingManagerSalesRecordNumber");
    record.GetItFast = Flag(details, "GetItFast");
    record.InsuranceFee = AmountWithCurrency(details, "InsuranceFee", record.InsuranceCurrencyID);
    record.InsuranceOption = Text(details, "InsuranceOption");
    record.InsuranceWanted = Flag(details, "InsuranceWanted");
    // The order's own tax only: the seller's "TaxTable" lists a rate per state with the same
    // element names, and one of those taken for the order's rate would split VAT out of its total.
    std::string salesTax = ReadElement(details, "SalesTax");
    record.SalesTaxAmount = Amount(salesTax, "SalesTaxAmount");
    record.SalesTaxPercent = static_cast<float>(Amount(salesTax, "SalesTaxPercent"));
    record.SalesTaxState = Text(salesTax, "SalesTaxState");
    record.ShippingIncludedInTax = Flag(salesTax, "ShippingIncludedInTax");
    // Only the presence of content counts, so an empty element is treated like a missing one.
    record.HasInternationalShippingOption =
        ReadElement(details, "InternationalShippingServiceOption").empty() ? 0 : -1;

    size_t optionAt = 0;
    std::string option;
    while (NextElement(details, optionAt, "ShippingServiceOptions", option) == ElementRead::Found &&
           !option.empty()) {
        // The options are all those offered, and only the one the buyer selected describes this
        // order. Should several carry the same name, the last one wins; if none does, the
        // priority, times and additional costs stay 0.
        if (Text(option, "ShippingService") != record.ShippingService)
            continue;
        record.ShippingServicePriority = Count(option, "ShippingServicePriority");
        record.ExpeditedService = Flag(option, "ExpeditedService");
        record.ShippingTimeMin = Count(option, "ShippingTimeMin");
        record.ShippingTimeMax = Count(option, "ShippingTimeMax");
        record.ShippingInsuranceCost = Amount(option, "ShippingInsuranceCost");
        record.ShippingServiceAdditionalCost = Amount(option, "ShippingServiceAdditionalCost");
    }

    record.CreatingUserRole = Text(order, "CreatingUserRole");
    record.CreatedTime = Time(order, "CreatedTime");

    size_t methodAt = 0;
    std::string method;
    // The element is repeated once per method, and the texts are joined in the order of the reply,
    // such as "PayPal, CashOnPickup". The first is stored without a separator; an empty one after
    // it ends the list.
    if (NextElement(order, methodAt, "PaymentMethods", method) == ElementRead::Found) {
        record.PaymentMethods = Trimmed(DecodeXmlEntities(method));
        while (NextElement(order, methodAt, "PaymentMethods", method) == ElementRead::Found &&
               !method.empty())
            record.PaymentMethods += ", " + Trimmed(DecodeXmlEntities(method));
    }

    record.Subtotal = Amount(order, "Subtotal");
    record.Total = Amount(order, "Total");

    std::string monetary = ReadElement(order, "MonetaryDetails");
    // Relies on PaymentMethod having been read from the checkout block above. For another method
    // the reference is not stored, so the PayPal column of the orders file stays empty.
    if (!monetary.empty() && record.PaymentMethod == "PayPal") {
        std::vector<std::string> attributes;
        record.PayPalReferenceID =
            Trimmed(DecodeXmlEntities(ReadElement(monetary, "ReferenceID", attributes, 0, true)));
    }

    record.SellerUserID = Text(order, "SellerUserID");
    return true;
}

// Appends one line per Transaction element and stops at the first empty one. The nested blocks are
// taken out of the transaction before its own fields are read, so that a child such as the SKU of
// the item is not mistaken for that of the variation.
void CEbayTradingApi::ParseTransactions(std::string transactions, std::vector<EbayTransactionRecord>& lines,
                                        std::string orderId) {
    size_t at = 0;
    std::string transaction;
    while (NextElement(transactions, at, "Transaction", transaction) == ElementRead::Found &&
           !transaction.empty()) {
        EbayTransactionRecord line;
        std::string buyer = ReadElement(transaction, "Buyer");
        if (!buyer.empty())
            line.BuyerEmail = Text(buyer, "Email");
        std::string item = ReadElement(transaction, "Item");
        if (!item.empty()) {
            line.ItemID = Text(item, "ItemID");
            line.Site = Text(item, "Site");
            line.Title = Text(item, "Title");
            line.ConditionID = Count(item, "ConditionID");
            line.ConditionDisplayName = Text(item, "ConditionDisplayName");
            line.SKU = Text(item, "SKU");
        }
        std::string variation = ReadElement(transaction, "Variation");
        if (!variation.empty()) {
            std::string specifics = ReadElement(variation, "VariationSpecifics");
            // Without name and value pairs the variation's title is the description. The loop
            // below then has an empty text to walk and adds nothing.
            if (specifics.empty())
                line.VariationDetails = Text(variation, "VariationTitle");
            size_t pairAt = 0;
            std::string pair;
            while (NextElement(specifics, pairAt, "NameValueList", pair) == ElementRead::Found &&
                   !pair.empty()) {
                const std::string name = Text(pair, "Name");
                const std::string value = Text(pair, "Value");
                // Pairs are strung together without a separator, so Size M and Colour Red become
                // "[Size:M][Colour:Red]". A pair lacking either half is dropped.
                if (!name.empty() && !value.empty())
                    line.VariationDetails += "[" + name + ":" + value + "]";
            }
            // The item's SKU takes precedence, and the variation's is used only when the item has
            // none. The literal text "null" counts as no SKU; otherwise it would be written to the
            // orders file as a custom label.
            if (line.SKU.empty()) {
                line.SKU = Text(variation, "SKU");
                if (line.SKU == "null")
                    line.SKU.clear();
            }
        }
        std::string status = ReadElement(transaction, "Status");
        if (!status.empty())
            line.PaymentHoldStatus = Text(status, "PaymentHoldStatus");

        line.TransactionID = Text(transaction, "TransactionID");
        line.SellingManagerSalesRecordNumber = Count(transaction, "SellingManagerSalesRecordNumber");
        line.CreatedDate = Time(transaction, "CreatedDate");
        line.QuantityPurchased = Count(transaction, "QuantityPurchased");
        line.TransactionPrice = AmountWithCurrency(transaction, "TransactionPrice", line.CurrencyID);
        line.Platform = Text(transaction, "Platform");
        line.ActualShippingCost = Amount(transaction, "ActualShippingCost");
        line.ActualHandlingCost = Amount(transaction, "ActualHandlingCost");
        line.OrderLineItemID = Text(transaction, "OrderLineItemID");
        line.ShippedTime = Time(transaction, "ShippedTime");
        // The id comes from the enclosing order, not from the transaction, so that every line of
        // an order carries the same one. The orders file derives its Order ID column from it.
        line.OrderID = orderId;
        std::string tracking = ReadElement(transaction, "ShipmentTrackingDetails");
        if (!tracking.empty())
            line.ShippingCarrierUsed = Text(tracking, "ShippingCarrierUsed");
        lines.push_back(std::move(line));
    }
}

void CEbayTradingApi::ParseShippingAddress(std::string address, EbayShippingAddress& record) {
    record.Name = Text(address, "Name");
    record.Street1 = Text(address, "Street1");
    record.Street2 = Text(address, "Street2");
    record.CityName = Text(address, "CityName");
    record.StateOrProvince = Text(address, "StateOrProvince");
    record.Country = Text(address, "Country");
    record.CountryName = Text(address, "CountryName");
    record.Phone = Text(address, "Phone");
    record.PostalCode = Text(address, "PostalCode");
    record.AddressID = Text(address, "AddressID");
}

EbayOrderRecord CEbayTradingApi::ParseOrderElement(std::string order) {
    EbayOrderRecord record;
    // Both blocks leave the order text before ParseOrder sees it. A transaction has a ShippedTime
    // and a PaymentHoldStatus too, and one of those could otherwise be read as the order's own.
    const std::string transactions = ReadElement(order, "TransactionArray");
    const std::string address = ReadElement(order, "ShippingAddress");
    ParseOrder(std::move(order), record);
    // Has to follow ParseOrder, which fills the OrderID handed to the lines. The result of
    // ParseOrder is not consulted: an order without checkout details still gets its lines and
    // address.
    ParseTransactions(transactions, record.Transactions, record.OrderID);
    ParseShippingAddress(address, record.ShippingAddress);
    record.ShippingAddressID = record.ShippingAddress.AddressID;
    return record;
}
