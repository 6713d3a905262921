/*
 * Reads orders joined to their lines, both customers and their custom values as flat rows, so the
 * order and customer values repeat on the row of each line. GetDefaultSQL supplies the tables and
 * joins, and DoFieldExchange names the columns and the members they fill. The two must be changed
 * together: Invoice and Delivery in the column names exist only as aliases given in the joins.
 */
#include "Common/AllData.h"

#include "Common/DBAccess.h"

namespace {

// Binds the same 17 columns for either customer. TCustomer is joined twice, so a bare [sName]
// would be ambiguous; the alias turns it into [Invoice].[sName] or [Delivery].[sName].
void ExchangeCustomer(CFieldExchange* pFX, const char* alias, CAllData::Customer& c) {
    auto column = [alias](const char* name) {
        CString text;
        text.Format("[%s].[%s]", alias, name);
        return text;
    };
    RFX_Text(pFX, column("sName"), c.m_sName);
    RFX_Text(pFX, column("sTel"), c.m_sTel);
    RFX_Text(pFX, column("sFax"), c.m_sFax);
    RFX_Text(pFX, column("sEmail"), c.m_sEmail);
    RFX_Text(pFX, column("sAddress1"), c.m_sAddress1);
    RFX_Text(pFX, column("sAddress2"), c.m_sAddress2);
    RFX_Text(pFX, column("sAddress3"), c.m_sAddress3);
    RFX_Text(pFX, column("sAddress4"), c.m_sAddress4);
    RFX_Text(pFX, column("sCounty"), c.m_sCounty);
    RFX_Text(pFX, column("sPostCode"), c.m_sPostCode);
    RFX_Text(pFX, column("sCountry"), c.m_sCountry);
    RFX_Text(pFX, column("sVATNumber"), c.m_sVATNumber);
    RFX_Long(pFX, column("nState"), c.m_nState);
    RFX_Text(pFX, column("sArchive"), c.m_sArchive);
    RFX_Text(pFX, column("sBuyerID"), c.m_sBuyerID);
    RFX_Text(pFX, column("sCompany"), c.m_sCompany);
    RFX_Long(pFX, column("nType"), c.m_nType);
}

} // namespace

CAllData::CAllData(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Has to equal the number of columns DoFieldExchange binds. The two customers give 2 x 17 = 34
    // and the order and line columns 59, so 143 holds as long as ExchangeCustomValues binds 50.
    // Adding or removing an RFX call means changing the count too.
    m_nFields = kFieldCount;
    // A snapshot can be scrolled both ways, but changes made by others after opening show only
    // after a requery.
    m_nDefaultType = snapshot;
}

// The recordset asks for this when it is opened without an already open database.
CString CAllData::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CAllData::GetDefaultSQL() {
    // TOrder stands on the right of the innermost join and each outer join keeps its right side,
    // so no order is lost. An order without lines gives one row here and none with the inner joins
    // below.
    if (m_bOuterJoins)
        return "TCustomValues RIGHT JOIN (TCustomer AS Delivery RIGHT JOIN (TCustomer AS Invoice RIGHT JOIN "
               "(TOrderLine RIGHT JOIN TOrder ON TOrderLine.nOrderSeq = TOrder.nOrderSeq) ON "
               "Invoice.nCustSeq "
               "= TOrder.nInvoiceSeq) ON Delivery.nCustSeq = TOrder.nDeliverySeq) ON TCustomValues.nOrderSeq "
               "= TOrder.nOrderSeq";
    // An order needs a line and both customers to appear here. Only the custom values keep a right
    // join, so an order that has none still gives its rows, with those columns empty.
    return "TCustomValues RIGHT JOIN (TCustomer AS Delivery INNER JOIN (TCustomer AS Invoice INNER JOIN "
           "(TOrderLine INNER JOIN TOrder ON TOrderLine.nOrderSeq = TOrder.nOrderSeq) ON Invoice.nCustSeq = "
           "TOrder.nInvoiceSeq) ON Delivery.nCustSeq = TOrder.nDeliverySeq) ON TCustomValues.nOrderSeq = "
           "TOrder.nOrderSeq";
}

void CAllData::DoFieldExchange(CFieldExchange* pFX) {
    // Marks the calls that follow as result columns rather than query parameters.
    pFX->SetFieldType(CFieldExchange::outputColumn);
    ExchangeCustomer(pFX, "Invoice", m_Invoice);
    ExchangeCustomer(pFX, "Delivery", m_Delivery);
    ExchangeCustomValues(pFX, m_C);
    RFX_Text(pFX, "[sSalesSource]", m_sSalesSource);
    RFX_Text(pFX, "[sSalesNum]", m_sSalesNum);
    RFX_Double(pFX, "[dSubTotal]", m_dSubTotal);
    RFX_Double(pFX, "[dSubTotalTax]", m_dSubTotalTax);
    RFX_Double(pFX, "[dTotalPnP]", m_dTotalPnP);
    RFX_Double(pFX, "[dTotalPnPTax]", m_dTotalPnPTax);
    RFX_Double(pFX, "[dInsurance]", m_dInsurance);
    RFX_Double(pFX, "[dInsuranceTax]", m_dInsuranceTax);
    RFX_Double(pFX, "[dGrandTotal]", m_dGrandTotal);
    RFX_Double(pFX, "[dTotalPaid]", m_dTotalPaid);
    RFX_Text(pFX, "[sPaymentMethod]", m_sPaymentMethod);
    RFX_Text(pFX, "[sOrderDate]", m_sOrderDate);
    RFX_Text(pFX, "[sCheckoutDate]", m_sCheckoutDate);
    RFX_Text(pFX, "[sPaymentDate]", m_sPaymentDate);
    RFX_Text(pFX, "[sDispatchDate]", m_sDispatchDate);
    RFX_Text(pFX, "[sInvoiceDate]", m_sInvoiceDate);
    RFX_Text(pFX, "[sInvoiceNumber]", m_sInvoiceNumber);
    RFX_Text(pFX, "[sFeedbackLeft]", m_sFeedbackLeft);
    RFX_Text(pFX, "[sFeedbackReceived]", m_sFeedbackReceived);
    // RFX_Text takes 255 characters by default, so the long texts, the notes here and the item
    // title below, pass their own limits.
    RFX_Text(pFX, "[mNotes]", m_mNotes, kNotesLength);
    RFX_Text(pFX, "[sListedOn]", m_sListedOn);
    RFX_Text(pFX, "[sPostalService]", m_sPostalService);
    RFX_Text(pFX, "[sTransactionID]", m_sTransactionID);
    RFX_Text(pFX, "[sOrderID]", m_sOrderID);
    RFX_Text(pFX, "[sCurrency]", m_sCurrency);
    RFX_Text(pFX, "[sShippingInstructions]", m_sShippingInstructions);
    // A column name found in more than one joined table needs its table in front: sVATNumber is
    // also in TCustomer, and dWeight is in both TOrder and TOrderLine. Names without a table must
    // stay unique across the whole join.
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
    RFX_Text(pFX, "[sItemID]", m_sItemID);
    RFX_Text(pFX, "[sItemTitle]", m_sItemTitle, kItemTitleLength);
    RFX_Text(pFX, "[sSKU]", m_sSKU);
    RFX_Long(pFX, "[nQty]", m_nQty);
    RFX_Double(pFX, "[dPrice]", m_dPrice);
    RFX_Double(pFX, "[dVAT]", m_dVAT);
    RFX_Double(pFX, "[dTax]", m_dTax);
    RFX_Double(pFX, "[dPnP]", m_dPnP);
    RFX_Double(pFX, "[dPnPTax]", m_dPnPTax);
    RFX_Double(pFX, "[dTotal]", m_dTotal);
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
