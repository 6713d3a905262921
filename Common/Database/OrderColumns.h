#pragma once
// Groups of columns that several recordsets over the order tables bind alike: the members of each
// group and the one function that binds them, in the group's order. A recordset takes a group as
// a base, so that its members keep their plain names (rs.m_sItemID).
#include "Platform/Db/Recordset.h"

// "[column]" without a table or alias, else "[table].[column]".
CString QualifiedColumn(const char* table, const char* column);

// TCustomer: the postal address.
struct CustomerAddress {
    CString m_sAddress1;
    CString m_sAddress2;
    CString m_sAddress3;
    CString m_sAddress4;
    CString m_sCounty;
    CString m_sPostCode;
};
void ExchangeCustomerAddress(CFieldExchange* pFX, const char* alias, CustomerAddress& address);

// TCustomer: what the recordsets over an order and its two customers read of each customer
// first: name, telephone, fax, e-mail, the address and the country.
struct CustomerContact : CustomerAddress {
    CString m_sName;
    CString m_sTel;
    CString m_sFax;
    CString m_sEmail;
    CString m_sCountry;
};
void ExchangeCustomerContact(CFieldExchange* pFX, const char* alias, CustomerContact& contact);

// TOrder: the money totals, dSubTotal to dTotalPaid.
struct OrderTotals {
    double m_dSubTotal = 0;
    double m_dSubTotalTax = 0;
    double m_dTotalPnP = 0;
    double m_dTotalPnPTax = 0;
    double m_dInsurance = 0;
    double m_dInsuranceTax = 0;
    double m_dGrandTotal = 0;
    double m_dTotalPaid = 0;
};
void ExchangeOrderTotals(CFieldExchange* pFX, OrderTotals& totals);

// TOrder: the dates, invoice number, feedback, notes and the sale's references, sOrderDate to
// sOrderID.
struct OrderDetails {
    static constexpr int kNotesLength = 20000;

    CString m_sOrderDate;
    CString m_sCheckoutDate;
    CString m_sPaymentDate;
    CString m_sDispatchDate;
    CString m_sInvoiceDate;
    CString m_sInvoiceNumber;
    CString m_sFeedbackLeft;
    CString m_sFeedbackReceived;
    CString m_mNotes;
    CString m_sListedOn;
    CString m_sPostalService;
    CString m_sTransactionID;
    CString m_sOrderID;
};
void ExchangeOrderDetails(CFieldExchange* pFX, OrderDetails& details);

// TOrderLine: the item of a line and how many of it.
struct OrderLineItem {
    static constexpr int kItemTitleLength = 1024;

    CString m_sItemID;
    CString m_sItemTitle;
    CString m_sSKU;
    long m_nQty = 0;
};
// table: "TOrderLine" where another table of the join has columns of the same names, else null.
void ExchangeOrderLineItem(CFieldExchange* pFX, const char* table, OrderLineItem& item);

// TOrderLine: the amounts of a line, dPrice to dTotal.
struct OrderLineAmounts {
    double m_dPrice = 0;
    double m_dVAT = 0;
    double m_dTax = 0;
    double m_dPnP = 0;
    double m_dPnPTax = 0;
    double m_dTotal = 0;
};
void ExchangeOrderLineAmounts(CFieldExchange* pFX, OrderLineAmounts& amounts);
