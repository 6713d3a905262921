/*
 * Binds groups of order, line and customer columns for recordsets that share them. A recordset's
 * DoFieldExchange calls these functions with itself as the group, after setting the field type,
 * and may add columns of its own. Groups that take a table or alias build their names with
 * QualifiedColumn, so one recordset can join TCustomer twice under two aliases. Every binding made
 * here counts towards the caller's m_nFields.
 */
#include "Common/Database/OrderColumns.h"

// Null and the empty text both mean no table. With "TOrderLine" and "sSKU" the result is
// [TOrderLine].[sSKU]; without a table it is [sSKU].
CString QualifiedColumn(const char* table, const char* column) {
    CString text;
    if (table && *table)
        text.Format("[%s].[%s]", table, column);
    else
        text.Format("[%s]", column);
    return text;
}

void ExchangeCustomerAddress(CFieldExchange* pFX, const char* alias, CustomerAddress& address) {
    RFX_Text(pFX, QualifiedColumn(alias, "sAddress1"), address.m_sAddress1);
    RFX_Text(pFX, QualifiedColumn(alias, "sAddress2"), address.m_sAddress2);
    RFX_Text(pFX, QualifiedColumn(alias, "sAddress3"), address.m_sAddress3);
    RFX_Text(pFX, QualifiedColumn(alias, "sAddress4"), address.m_sAddress4);
    RFX_Text(pFX, QualifiedColumn(alias, "sCounty"), address.m_sCounty);
    RFX_Text(pFX, QualifiedColumn(alias, "sPostCode"), address.m_sPostCode);
}

// Makes eleven bindings: four here, six through ExchangeCustomerAddress and the country last.
void ExchangeCustomerContact(CFieldExchange* pFX, const char* alias, CustomerContact& contact) {
    RFX_Text(pFX, QualifiedColumn(alias, "sName"), contact.m_sName);
    RFX_Text(pFX, QualifiedColumn(alias, "sTel"), contact.m_sTel);
    RFX_Text(pFX, QualifiedColumn(alias, "sFax"), contact.m_sFax);
    RFX_Text(pFX, QualifiedColumn(alias, "sEmail"), contact.m_sEmail);
    ExchangeCustomerAddress(pFX, alias, contact);
    RFX_Text(pFX, QualifiedColumn(alias, "sCountry"), contact.m_sCountry);
}

// Adds eight bindings. The names carry no table, so they suit only a query in which no other table
// has columns of these names.
void ExchangeOrderTotals(CFieldExchange* pFX, OrderTotals& totals) {
    RFX_Double(pFX, "[dSubTotal]", totals.m_dSubTotal);
    RFX_Double(pFX, "[dSubTotalTax]", totals.m_dSubTotalTax);
    RFX_Double(pFX, "[dTotalPnP]", totals.m_dTotalPnP);
    RFX_Double(pFX, "[dTotalPnPTax]", totals.m_dTotalPnPTax);
    RFX_Double(pFX, "[dInsurance]", totals.m_dInsurance);
    RFX_Double(pFX, "[dInsuranceTax]", totals.m_dInsuranceTax);
    RFX_Double(pFX, "[dGrandTotal]", totals.m_dGrandTotal);
    RFX_Double(pFX, "[dTotalPaid]", totals.m_dTotalPaid);
}

void ExchangeOrderDetails(CFieldExchange* pFX, OrderDetails& details) {
    RFX_Text(pFX, "[sOrderDate]", details.m_sOrderDate);
    RFX_Text(pFX, "[sCheckoutDate]", details.m_sCheckoutDate);
    RFX_Text(pFX, "[sPaymentDate]", details.m_sPaymentDate);
    RFX_Text(pFX, "[sDispatchDate]", details.m_sDispatchDate);
    RFX_Text(pFX, "[sInvoiceDate]", details.m_sInvoiceDate);
    RFX_Text(pFX, "[sInvoiceNumber]", details.m_sInvoiceNumber);
    RFX_Text(pFX, "[sFeedbackLeft]", details.m_sFeedbackLeft);
    RFX_Text(pFX, "[sFeedbackReceived]", details.m_sFeedbackReceived);
    // Notes are a memo column, so the length is passed explicitly; MFC's default limit for
    // RFX_Text is 255 characters.
    RFX_Text(pFX, "[mNotes]", details.m_mNotes, OrderDetails::kNotesLength);
    RFX_Text(pFX, "[sListedOn]", details.m_sListedOn);
    RFX_Text(pFX, "[sPostalService]", details.m_sPostalService);
    RFX_Text(pFX, "[sTransactionID]", details.m_sTransactionID);
    RFX_Text(pFX, "[sOrderID]", details.m_sOrderID);
}

// Adds four bindings. The table matters in a join with products, for instance, because
// TProductMain has an sSKU too.
void ExchangeOrderLineItem(CFieldExchange* pFX, const char* table, OrderLineItem& item) {
    RFX_Text(pFX, QualifiedColumn(table, "sItemID"), item.m_sItemID);
    RFX_Text(pFX, QualifiedColumn(table, "sItemTitle"), item.m_sItemTitle, OrderLineItem::kItemTitleLength);
    RFX_Text(pFX, QualifiedColumn(table, "sSKU"), item.m_sSKU);
    RFX_Long(pFX, QualifiedColumn(table, "nQty"), item.m_nQty);
}

void ExchangeOrderLineAmounts(CFieldExchange* pFX, OrderLineAmounts& amounts) {
    RFX_Double(pFX, "[dPrice]", amounts.m_dPrice);
    RFX_Double(pFX, "[dVAT]", amounts.m_dVAT);
    RFX_Double(pFX, "[dTax]", amounts.m_dTax);
    RFX_Double(pFX, "[dPnP]", amounts.m_dPnP);
    RFX_Double(pFX, "[dPnPTax]", amounts.m_dPnPTax);
    RFX_Double(pFX, "[dTotal]", amounts.m_dTotal);
}
