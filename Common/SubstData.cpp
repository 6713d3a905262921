/*
 * Reads order lines from the database, each joined with its order, the order's custom values and
 * its two customers, into the members of a recordset. GetDefaultSQL names the joined tables and
 * DoFieldExchange binds the columns, so the two have to agree on the table aliases and on
 * m_bWithProducts. That flag decides whether the product tables are joined and whether the
 * suppliers are read, so it has to be set before the recordset is opened and left alone while it
 * is open.
 */
#include "Common/SubstData.h"

#include "Common/DBAccess.h"

namespace {

// Binds one of the order's two customers. TCustomer is joined twice, so each column needs its
// alias in front: with "Invoice", sName becomes [Invoice].[sName]. The alias must be one that
// GetDefaultSQL gives the table.
void ExchangeCustomer(CFieldExchange* pFX, const char* alias, CSubstData::Customer& c) {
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
    RFX_Text(pFX, column("sBuyerID"), c.m_sBuyerID);
    RFX_Text(pFX, column("sCode"), c.m_sCode);
    RFX_Text(pFX, column("sCompany"), c.m_sCompany);
    RFX_Text(pFX, column("sVATNumber"), c.m_sVATNumber);
}

} // namespace

CSubstData::CSubstData(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // The count for the join without products; GetDefaultSQL sets it again to suit the text it
    // returns.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CSubstData::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CSubstData::GetDefaultSQL() {
    // The text is only the FROM part: CRecordset builds the SELECT from the columns bound in
    // DoFieldExchange. m_nFields must equal the number of those columns, so a column added there
    // needs its count raised too.
    if (m_bWithProducts) {
        m_nFields = kFieldCountWithProducts;
        // The LEFT JOINs keep an order line whose product is in neither product table; an inner
        // join would drop the line.
        return "((TOrderLine INNER JOIN (TCustomValues RIGHT JOIN ((TCustomer AS Invoice INNER JOIN TOrder "
               "ON "
               "Invoice.nCustSeq = TOrder.nInvoiceSeq) INNER JOIN TCustomer AS Delivery ON "
               "TOrder.nDeliverySeq "
               "= Delivery.nCustSeq) ON TCustomValues.nOrderSeq = TOrder.nOrderSeq) ON TOrderLine.nOrderSeq "
               "= "
               "TOrder.nOrderSeq) LEFT JOIN TProductMain ON TOrderLine.nProductSeq = TProductMain.nID) LEFT "
               "JOIN TProductMinor ON TOrderLine.nProductSeq = TProductMinor.nID";
    }
    m_nFields = kFieldCount;
    // The RIGHT JOIN keeps orders without custom values, while the inner joins drop an order whose
    // invoice or delivery customer is missing. An order's own columns repeat on each of its lines:
    // adding up dGrandTotal over an order of three lines counts it three times.
    return " TOrderLine INNER JOIN (TCustomValues RIGHT JOIN ((TCustomer AS Invoice INNER JOIN TOrder ON "
           "Invoice.nCustSeq = TOrder.nInvoiceSeq) INNER JOIN TCustomer AS Delivery ON TOrder.nDeliverySeq = "
           "Delivery.nCustSeq) ON TCustomValues.nOrderSeq = TOrder.nOrderSeq) ON TOrderLine.nOrderSeq = "
           "TOrder.nOrderSeq";
}

void CSubstData::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    ExchangeCustomer(pFX, "Invoice", m_Invoice);
    ExchangeCustomer(pFX, "Delivery", m_Delivery);
    ExchangeCustomValues(pFX, m_C);
    // A name without its table works only while a single joined table has such a column. Those
    // that occur in several, such as dWeight in TOrder and TOrderLine, must be qualified or the
    // query is ambiguous.
    RFX_Text(pFX, "[sSalesSource]", m_sSalesSource);
    RFX_Text(pFX, "[sSalesName]", m_sSalesName);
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
    RFX_Long(pFX, "[nPaymentStatus]", m_nPaymentStatus);
    RFX_Text(pFX, "[sOrderDate]", m_sOrderDate);
    RFX_Text(pFX, "[sCheckoutDate]", m_sCheckoutDate);
    RFX_Text(pFX, "[sPaymentDate]", m_sPaymentDate);
    RFX_Text(pFX, "[sDispatchDate]", m_sDispatchDate);
    RFX_Text(pFX, "[sInvoiceDate]", m_sInvoiceDate);
    RFX_Text(pFX, "[sInvoiceNumber]", m_sInvoiceNumber);
    RFX_Text(pFX, "[sFeedbackLeft]", m_sFeedbackLeft);
    RFX_Text(pFX, "[sFeedbackReceived]", m_sFeedbackReceived);
    // The explicit length replaces RFX_Text's default limit of 255 characters.
    RFX_Text(pFX, "[mNotes]", m_mNotes, kNotesLength);
    RFX_Text(pFX, "[sListedOn]", m_sListedOn);
    RFX_Text(pFX, "[sPostalService]", m_sPostalService);
    RFX_Text(pFX, "[sTransactionID]", m_sTransactionID);
    RFX_Text(pFX, "[sOrderID]", m_sOrderID);
    RFX_Text(pFX, "[TOrder].[sCurrency]", m_sCurrency);
    RFX_Text(pFX, "[sShippingInstructions]", m_sShippingInstructions);
    RFX_Text(pFX, "[TOrder].[sVATNumber]", m_sVATNumber);
    RFX_Text(pFX, "[sPaypalID]", m_sPaypalID);
    RFX_Text(pFX, "[sPurchaseOrderNum]", m_sPurchaseOrderNum);
    RFX_Double(pFX, "[TOrder].[dWeight]", m_dWeight);
    RFX_Text(pFX, "[TOrderLine].[sItemID]", m_sItemID);
    RFX_Text(pFX, "[TOrderLine].[sItemTitle]", m_sItemTitle, kItemTitleLength);
    RFX_Text(pFX, "[TOrderLine].[sSKU]", m_sSKU);
    RFX_Long(pFX, "[TOrderLine].[nQty]", m_nQty);
    RFX_Double(pFX, "[TOrderLine].[dPrice]", m_dPrice);
    RFX_Double(pFX, "[TOrderLine].[dVAT]", m_dVAT);
    RFX_Double(pFX, "[TOrderLine].[dTax]", m_dTax);
    RFX_Double(pFX, "[TOrderLine].[dTotal]", m_dTotal);
    RFX_Double(pFX, "[TOrderLine].[dWeight]", m_dLineWeight);
    RFX_Long(pFX, "[TOrderLine].[nShipped]", m_nShipped);
    RFX_Long(pFX, "[TOrder].[nOrderSeq]", m_nOrderSeq);
    RFX_Long(pFX, "[TOrderLine].[nOrderLineSeq]", m_nOrderLineSeq);
    RFX_Double(pFX, "[TOrderLine].[dPnP]", m_dPnP);
    RFX_Double(pFX, "[TOrderLine].[dPnPTax]", m_dPnPTax);
    RFX_Long(pFX, "[TOrderLine].[nProductSeq]", m_nProductSeq);
    RFX_Text(pFX, "[sCourier]", m_sCourier);
    RFX_Text(pFX, "[sTrackingID]", m_sTrackingID);
    RFX_Text(pFX, "[sTrackingInfo]", m_sTrackingInfo);
    // These columns exist only in the join with products; binding them without it would make the
    // query fail.
    if (m_bWithProducts) {
        RFX_Text(pFX, "[TProductMain].[sSupplier]", m_sSupplier);
        RFX_Text(pFX, "[TProductMain].[sSupplier2]", m_sSupplier2);
        RFX_Text(pFX, "[TProductMain].[sSupplier3]", m_sSupplier3);
    } else {
        // Not read: an earlier open with the products must not leave its suppliers behind.
        m_sSupplier.Empty();
        m_sSupplier2.Empty();
        m_sSupplier3.Empty();
    }
}
