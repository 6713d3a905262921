#pragma once
// The ready-made texts of one order from which its documents are filled and against which the
// conditions of user text macros are tested.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

#include <array>
#include <vector>

class CDatabase;
class CViewField;

struct OrderSubstRecord {
    static constexpr int kCustomValueCount = 50;
    static constexpr int kFixedValueCount = 50;

    // One customer of the order (TCustomer), the columns in the order documents name them.
    struct Customer {
        CString sName;
        CString sTel;
        CString sFax;
        CString sEmail;
        CString sAddress1;
        CString sAddress2;
        CString sAddress3;
        CString sAddress4;
        CString sCounty;
        CString sPostCode;
        CString sCountry;
        CString sBuyerID;
        CString sCode;
        CString sCompany;
    };

    Customer Invoice;
    Customer Delivery;
    std::array<CString, kCustomValueCount> CustomValues; // [0] is custom value 1
    // True where the custom value is the field definition's stand-in for an empty order value: that
    // text is the user's own, like the template, while the order's values are data.
    std::array<bool, kCustomValueCount> CustomValueFromField{};
    std::array<CString, kFixedValueCount> FixedValues; // [0] is fixed value 1
    // The order's key: its lines and print statuses go by it, as sales numbers may repeat.
    long OrderSeq = -1;
    CString SalesSource;
    CString SalesName;
    CString SalesNum;
    CString SubTotal;
    CString SubTotalTax;
    CString TotalPnP;
    CString TotalPnPTax;
    CString Insurance;
    CString InsuranceTax;
    CString TotalTax;
    CString GrandTotal;
    CString TotalPaid;
    CString PaymentMethod;
    CString PaymentStatus;
    CString OrderDate;
    CString CheckoutDate;
    CString PaymentDate;
    CString DispatchDate;
    CString InvoiceDate;
    CString InvoiceNumber;
    CString FeedbackLeft;
    CString FeedbackReceived;
    CString Notes;
    CString ListedOn;
    CString PostalService;
    CString TransactionID;
    CString OrderID;
    CString Currency;
    CString ShippingInstructions;
    CString VATNumber;
    CString InvoiceVATNumber;
    CString DeliveryVATNumber;
    CString PaypalID;
    CString PurchaseOrderNum;
    CString Weight;
    CStringArray DeliveryAddress;
    CStringArray InvoiceAddress;
    // One entry per order line, in line order; entry i of every list is the same line.
    CStringArray ItemTitles;
    CStringArray ItemIDs;
    CStringArray ItemSKUs;
    CUIntArray ItemProductSeqs;
    CStringArray ItemQtys;
    CStringArray ItemPrices;
    CStringArray ItemVATRates;
    CStringArray ItemTaxes;
    CStringArray ItemTotals;
    CStringArray ItemWeights;
    CStringArray ItemShipped;
    CStringArray ItemSuppliers1;
    CStringArray ItemSuppliers2;
    CStringArray ItemSuppliers3;
    CString TotalNoTax;
    CString Courier;
    CString TrackingID;
    CString TrackingInfo;
};

// Fills the record from the order nOrderSeq of the current site. extraFilter is SQL appended to
// the order condition (a filter naming "TProduct" also joins the products, which alone give the
// suppliers). Empty custom values take the view field 118+n's value for currentView, fixed value k
// that of field 67+k; an id the list lacks gives an empty text. Failures are reported and keep
// what was filled. True when the order was found and its invoice e-mail is not blank. A run that
// reads many orders passes its own connection: opening one costs more than reading an order.
bool LoadOrderSubstData(long nOrderSeq, OrderSubstRecord& record, int countryMode, const CString& extraFilter,
                        const std::vector<CViewField*>& viewFields, bool pricesIncludeVAT, bool euAddressForm,
                        int currentView, CDatabase* database = nullptr);
// The same, true when the order was found, whatever its invoice e-mail: for a reader that needs
// no customer address.
bool ReadOrderSubstData(long nOrderSeq, OrderSubstRecord& record, int countryMode, const CString& extraFilter,
                        const std::vector<CViewField*>& viewFields, bool pricesIncludeVAT, bool euAddressForm,
                        int currentView, CDatabase* database = nullptr);

// The postal address of one customer as document lines: European form (postcode and town on one
// line before the country) only for countries outside the default country list; countryMode 0
// always prints the country, 1 leaves out countries holding "KING", 2 also "UK" and "GB".
void BuildAddressLines(const OrderSubstRecord::Customer& customer, int countryMode, bool euAddressForm,
                       CStringArray& lines);
