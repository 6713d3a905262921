#pragma once
// What the add-order wizard collected for the order it adds: the two customers, the order's
// amounts and shipping texts, and its lines. The wizard fills it; the import layer writes it.
#include "Platform/Afx/String.h"

#include <vector>

struct AddedOrderCustomer {
    CString name;
    CString tel;
    CString email;
    CString address1;
    CString address2;
    CString address3;
    CString address4;
    CString county;
    CString postCode;
    CString country;
    CString vatNumber;
    CString buyerID;
    CString company;
    CString fax;
};

struct AddedOrderItem {
    CString itemID;
    CString title;
    CString sku;
    long quantity = 0;
    double price = 0;
    double vatRate = 0;
    double tax = 0;
    double postage = 0;
    double postageTax = 0;
    double total = 0;
    double weight = 0;
    // Removed on the wizard's item page: not written.
    bool deleted = false;
};

struct AddedOrderValues {
    AddedOrderCustomer invoice;
    AddedOrderCustomer delivery;
    // The invoice number the wizard handed out; the order's sales number and ids too.
    CString invoiceNumber;
    double subTotal = 0;
    double subTotalTax = 0;
    double postage = 0;
    double postageTax = 0;
    // The wizard has one insurance value; it is stored as the insurance and its tax.
    double insurance = 0;
    double grandTotal = 0;
    double totalTax = 0;
    CString paymentMethod;
    CString postalService;
    CString purchaseOrderNum;
    double weight = 0;
    long totalItems = 0;
    CString shippingInstructions;
    CString courier;
    CString trackingID;
    CString trackingInfo;
    // Its first character is taken when it is a pound, dollar or euro sign.
    CString currency;
    std::vector<AddedOrderItem> items;
};
