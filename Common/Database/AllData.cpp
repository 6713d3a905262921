/*
 * Reads orders as flat rows, one for each order line, from the joins in GetDefaultSQL and the
 * columns in DoFieldExchange. Column groups kept in base classes are bound by shared exchange
 * helpers, which get the recordset itself as their target, while the remaining columns are bound
 * directly. The aliases Invoice and Delivery must read the same in the joins and in the exchange.
 */
#include "Common/Database/AllData.h"

#include "Common/Database/DBAccess.h"

namespace {

// The shared helper handles the contact columns, and the six that only this recordset's Customer
// adds follow. The alias tells the two joined copies of TCustomer apart.
void ExchangeCustomer(CFieldExchange* pFX, const char* alias, CAllData::Customer& c) {
    ExchangeCustomerContact(pFX, alias, c);
    RFX_Text(pFX, QualifiedColumn(alias, "sVATNumber"), c.m_sVATNumber);
    RFX_Long(pFX, QualifiedColumn(alias, "nState"), c.m_nState);
    RFX_Text(pFX, QualifiedColumn(alias, "sArchive"), c.m_sArchive);
    RFX_Text(pFX, QualifiedColumn(alias, "sBuyerID"), c.m_sBuyerID);
    RFX_Text(pFX, QualifiedColumn(alias, "sCompany"), c.m_sCompany);
    RFX_Long(pFX, QualifiedColumn(alias, "nType"), c.m_nType);
}

} // namespace

CAllData::CAllData(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must equal the total bound by DoFieldExchange, helpers included, so a column added to a
    // shared helper changes this count as well.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CAllData::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

// The joins are written flat, each joined to what stands before it: the same rows as Access's
// nested form, which SQLite would materialise whole for every query.
CString CAllData::GetDefaultSQL() {
    // Starting from TOrder, left joins keep the order whatever is missing: one without lines still
    // gives one row, with empty line values.
    if (m_bOuterJoins)
        return "TOrder LEFT JOIN TOrderLine ON TOrderLine.nOrderSeq = TOrder.nOrderSeq "
               "LEFT JOIN TCustomer AS Invoice ON Invoice.nCustSeq = TOrder.nInvoiceSeq "
               "LEFT JOIN TCustomer AS Delivery ON Delivery.nCustSeq = TOrder.nDeliverySeq "
               "LEFT JOIN TCustomValues ON TCustomValues.nOrderSeq = TOrder.nOrderSeq";
    // Here an order without a line, or without either customer, drops out. The custom values stay
    // on a left join, so an order that has none is kept.
    return "TOrderLine INNER JOIN TOrder ON TOrderLine.nOrderSeq = TOrder.nOrderSeq "
           "INNER JOIN TCustomer AS Invoice ON Invoice.nCustSeq = TOrder.nInvoiceSeq "
           "INNER JOIN TCustomer AS Delivery ON Delivery.nCustSeq = TOrder.nDeliverySeq "
           "LEFT JOIN TCustomValues ON TCustomValues.nOrderSeq = TOrder.nOrderSeq";
}

void CAllData::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    ExchangeCustomer(pFX, "Invoice", m_Invoice);
    ExchangeCustomer(pFX, "Delivery", m_Delivery);
    ExchangeCustomValues(pFX, m_C);
    RFX_Text(pFX, "[sSalesSource]", m_sSalesSource);
    RFX_Text(pFX, "[sSalesNum]", m_sSalesNum);
    ExchangeOrderTotals(pFX, *this);
    RFX_Text(pFX, "[sPaymentMethod]", m_sPaymentMethod);
    ExchangeOrderDetails(pFX, *this);
    RFX_Text(pFX, "[sCurrency]", m_sCurrency);
    RFX_Text(pFX, "[sShippingInstructions]", m_sShippingInstructions);
    // The customers have an sVATNumber too, so the order's own needs its table named; the same
    // goes for nState and sArchive.
    RFX_Text(pFX, "[TOrder].[sVATNumber]", m_sVATNumber);
    RFX_Long(pFX, "[nColourSeq]", m_nColourSeq);
    RFX_Text(pFX, "[sPaypalID]", m_sPaypalID);
    RFX_Text(pFX, "[sPurchaseOrderNum]", m_sPurchaseOrderNum);
    RFX_Double(pFX, "[TOrder].[dWeight]", m_dWeight);
    RFX_Long(pFX, "[TOrder].[nState]", m_nState);
    RFX_Text(pFX, "[TOrder].[sArchive]", m_sArchive);
    RFX_Long(pFX, "[nPaymentStatus]", m_nPaymentStatus);
    RFX_Long(pFX, "[nShippedStatus]", m_nShippedStatus);
    RFX_Long(pFX, "[nInvoiceStatus]", m_nInvoiceStatus);
    RFX_Long(pFX, "[nPackingListStatus]", m_nPackingListStatus);
    RFX_Long(pFX, "[nTotalItems]", m_nTotalItems);
    RFX_Double(pFX, "[nFees]", m_nFees);
    RFX_Double(pFX, "[dTotalTax]", m_dTotalTax);
    ExchangeOrderLineItem(pFX, nullptr, *this);
    ExchangeOrderLineAmounts(pFX, *this);
    // TOrder has a dWeight as well, bound above to m_dWeight; the table name keeps the line's
    // weight apart from the order's.
    RFX_Double(pFX, "[TOrderLine].[dWeight]", m_dLineWeight);
    RFX_Long(pFX, "[nShipped]", m_nShipped);
    RFX_Long(pFX, "[TOrder].[nOrderSeq]", m_nOrderSeq);
    RFX_Long(pFX, "[TOrderLine].[nProductSeq]", m_nProductSeq);
    RFX_Text(pFX, "[sTransID]", m_sTransID);
    RFX_Text(pFX, "[sCourier]", m_sCourier);
    RFX_Text(pFX, "[sTrackingID]", m_sTrackingID);
    RFX_Text(pFX, "[sTrackingInfo]", m_sTrackingInfo);
    RFX_Long(pFX, "[nConnectID]", m_nConnectID);
}
