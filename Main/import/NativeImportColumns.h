#pragma once
// Positions of the native order file's columns, and the item entries that follow them in
// FieldArray; shared by the native importer's source files.
#include "Common/Orders/OrderTotals.h"
#include "Platform/Afx/String.h"

enum NativeColumn : int {
    kColOrderID = 0,
    kColTransactionID = 1,
    kColInvoiceNumber = 2,
    kColSalesSource = 3,
    kColListedOn = 4,
    kColOrderNumber = 5,
    kColSubTotalTax = 7,
    kColTotalPnP = 8,
    kColTotalPnPTax = 9,
    kColInsurance = 10,
    kColInsuranceTax = 11,
    kColTotalTax = 12,
    kColGrandTotal = 13,
    kColFees = 14,
    kColPaymentMethod = 15,
    kColShippingMethod = 16,
    kColOrderDate = 17,
    kColInvoiceDate = 18,
    kColCheckoutDate = 19,
    kColPaymentDate = 20,
    kColDispatchDate = 21,
    kColCurrency = 22,
    kColPaypalID = 23,
    kColPONum = 24,
    kColVATNumber = 25,
    kColTotalWeight = 26,
    kColDeliveryInstructions = 27,
    kColTotalItems = 28,
    kColFeedbackLeft = 29,
    kColNotes = 30,
    kColFeedbackReceived = 31,
    kColInvoiceCustomer = 32,
    kColInvoiceTelephone = 33,
    kColInvoiceFax = 34,
    kColInvoiceEmail = 35,
    kColInvoiceAddress1 = 36,
    kColInvoiceCounty = 40,
    kColInvoicePostcode = 41,
    kColInvoiceCountry = 42,
    kColInvoiceVATNumber = 43,
    kColInvoiceBuyerID = 44,
    kColInvoiceCompany = 45,
    kColDeliveryCustomer = 46,
    kColDeliveryTelephone = 47,
    kColDeliveryFax = 48,
    kColDeliveryEmail = 49,
    kColDeliveryAddress1 = 50,
    kColDeliveryCounty = 54,
    kColDeliveryPostcode = 55,
    kColDeliveryCountry = 56,
    kColDeliveryVATNumber = 57,
    kColDeliveryBuyerID = 58,
    kColDeliveryCompany = 59,
    kColItemID = 60,
    kColShippedQty = 71,
    kColVATRate = 69,
    kColDiscount = 76,
    kColCustom1 = 77,
    kColCustom2 = 78,
    kColCustom48 = 124,
    kColPaymentStatus = 127,
    kColInvoiceFirstname = 128,
    kColInvoiceLastname = 129,
    kColDeliveryFirstname = 130,
    kColDeliveryLastname = 131,
    kColItemTitle2 = 132,
    kColItemTitle4 = 134,
    kColDeliveryInstructions2 = 135,
    kColColour = 136,
    kColItemTitle5 = 137,
    kColItemTitle20 = 152,
    kColCourier = 153,
    kColTrackingID = 154,
    kColTrackingInfo = 155,
    kColExtraField1 = 156,
};

// The entries of one item, twelve from FieldArray's item start on, in the order of the columns
// "Item ID" to "Shipped Qty".
enum NativeItemEntry : int {
    kItemID = 0,
    kItemTitle = 1,
    kItemSKU = 2,
    kItemQty = 3,
    kItemPrice = 4,
    kItemTax = 5,
    kItemPnP = 6,
    kItemPnPTax = 7,
    kItemTotal = 8,
    kItemVATRate = 9,
    kItemWeight = 10,
    kItemShippedQty = 11,
};

// A row that starts an order reaches at least "Courier".
inline constexpr int kMinimumOrderFields = 154;

// A slot's amount, as every amount goes into the slots.
inline CString MoneyText(double value) {
    return TwoDecimalText(value);
}

inline constexpr const char* kNativeImportTitle = "Native Import Base";
inline constexpr const char* kFnkdSubkey = "\\FNKD";
