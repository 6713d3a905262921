#pragma once
// What GetOrders gives for one order: the order, its shipping address and its lines, as read from
// one "Order" element of a reply. Texts hold the elements' contents decoded (entities and
// character references replaced); flags are -1 for true and 0 for false.
#include <ctime>
#include <string>
#include <vector>

struct EbayShippingAddress {
    std::string CityName;
    std::string Country;
    std::string CountryName;
    std::string AddressID;
    std::string Phone;
    std::string PostalCode;
    std::string StateOrProvince;
    std::string Street1;
    std::string Street2;
    std::string Name;
};

struct EbayTransactionRecord {
    std::string OrderLineItemID;
    double ActualHandlingCost = 0.0;
    double ActualShippingCost = 0.0;
    std::string BuyerEmail;
    std::string ConditionDisplayName;
    std::time_t CreatedDate = 0;
    std::string CurrencyID;
    long ConditionID = 0;
    std::string ItemID;
    std::string Site;
    std::string SKU;
    std::string Title;
    std::string OrderID;
    std::string PaymentHoldStatus;
    std::string Platform;
    long QuantityPurchased = 0;
    long SellingManagerSalesRecordNumber = 0;
    std::time_t ShippedTime = 0;
    std::string TransactionID;
    double TransactionPrice = 0.0;
    std::string ShippingCarrierUsed;
    std::string VariationDetails;
};

struct EbayOrderRecord {
    double AdjustmentAmount = 0.0;
    double AmountPaid = 0.0;
    double AmountSaved = 0.0;
    std::string BuyerCheckoutMessage;
    std::string BuyerUserID;
    std::string CheckoutStatus;
    double CODCost = 0.0;
    std::time_t CreatedTime = 0;
    std::string CreatingUserRole;
    std::string CurrencyID;
    std::string eBayPaymentStatus;
    short ExpeditedService = 0;
    short GetItFast = 0;
    std::string OrderID;
    std::string InsuranceCurrencyID;
    double InsuranceFee = 0.0;
    std::string InsuranceOption;
    short InsuranceWanted = 0;
    short IntegratedMerchantCreditCardEnabled = 0;
    short HasInternationalShippingOption = 0;
    std::time_t LastModifiedTime = 0;
    std::string OrderStatus;
    std::time_t PaidTime = 0;
    std::string PaymentHoldStatus;
    std::string PaymentMethod;
    std::string PaymentMethods;
    double SalesTaxAmount = 0.0;
    float SalesTaxPercent = 0.0f;
    std::string SalesTaxState;
    long SellingManagerSalesRecordNumber = 0;
    std::time_t ShippedTime = 0;
    std::string ShippingAddressID;
    short ShippingIncludedInTax = 0;
    double ShippingInsuranceCost = 0.0;
    double ShippingServiceAdditionalCost = 0.0;
    double ShippingServiceCost = 0.0;
    long ShippingServicePriority = 0;
    std::string ShippingService;
    long ShippingTimeMax = 0;
    long ShippingTimeMin = 0;
    double Subtotal = 0.0;
    double Total = 0.0;
    std::string PayPalReferenceID;
    std::string SellerUserID;
    EbayShippingAddress ShippingAddress;
    std::vector<EbayTransactionRecord> Transactions;
};

// The key of an order line, "ItemID-TransactionID" as eBay makes its OrderLineItemID. Replies of
// older API versions leave that element out: the key is then made from the line's item and
// transaction, so that its item number is still written and a repeated copy still recognised.
// Empty when the line names no item at all.
inline std::string EbayLineKey(const EbayTransactionRecord& line) {
    if (!line.OrderLineItemID.empty() || line.ItemID.empty())
        return line.OrderLineItemID;
    return line.TransactionID.empty() ? line.ItemID : line.ItemID + "-" + line.TransactionID;
}
