/*
 * Reads order lines together with the order they belong to, one row per matching pair of TOrder
 * and TOrderLine. The default SQL names both tables but no join, so the filter set before opening
 * has to match their nOrderSeq.
 */
#include "Common/Database/OrderLineDetail.h"

#include "Common/Database/DBAccess.h"

COrderLineDetail::COrderLineDetail(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString COrderLineDetail::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString COrderLineDetail::GetDefaultSQL() {
    // Without such a filter each order is paired with each line: 3 orders and 5 lines would give
    // 15 rows.
    return "[TOrder],[TOrderLine]";
}

void COrderLineDetail::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[TOrder].[nOrderSeq]", m_nOrderSeq);
    RFX_Long(pFX, "[TOrderLine].[nOrderLineSeq]", m_nOrderLineSeq);
    // A memo column since level 15, hence its own length limit.
    RFX_Text(pFX, "[sItemTitle]", m_sItemTitle, kItemTitleLength);
    RFX_Text(pFX, "[sItemID]", m_sItemID);
    RFX_Text(pFX, "[sSKU]", m_sSKU);
    RFX_Long(pFX, "[nQty]", m_nQty);
    RFX_Double(pFX, "[dPrice]", m_dPrice);
    RFX_Double(pFX, "[dTotal]", m_dTotal);
    RFX_Double(pFX, "[dTax]", m_dTax);
    RFX_Long(pFX, "[nShipped]", m_nShipped);
    RFX_Text(pFX, "[sPostalService]", m_sPostalService);
    RFX_Double(pFX, "[dTotalPnP]", m_dTotalPnP);
    RFX_Double(pFX, "[dInsurance]", m_dInsurance);
    RFX_Double(pFX, "[dTotalPnPTax]", m_dTotalPnPTax);
    RFX_Double(pFX, "[dInsuranceTax]", m_dInsuranceTax);
    RFX_Double(pFX, "[dTotalTax]", m_dTotalTax);
    // Order amounts repeat on each line's row: an order of 40.00 with two lines shows 40.00 twice,
    // so adding up rows counts it double.
    RFX_Double(pFX, "[dGrandTotal]", m_dGrandTotal);
    RFX_Double(pFX, "[dTotalPaid]", m_dTotalPaid);
    RFX_Long(pFX, "[nPaymentStatus]", m_nPaymentStatus);
    RFX_Text(pFX, "[sPurchaseOrderNum]", m_sPurchaseOrderNum);
    RFX_Double(pFX, "[dSubTotal]", m_dSubTotal);
    RFX_Text(pFX, "[sOrderDate]", m_sOrderDate);
    RFX_Text(pFX, "[sDispatchDate]", m_sDispatchDate);
    RFX_Text(pFX, "[sSalesNum]", m_sSalesNum);
    RFX_Text(pFX, "[sShippingInstructions]", m_sShippingInstructions, kShippingInstructionsLength);
    RFX_Text(pFX, "[sCurrency]", m_sCurrency);
    RFX_Double(pFX, "[dSubTotalTax]", m_dSubTotalTax);
    RFX_Double(pFX, "[dPnP]", m_dPnP);
    RFX_Double(pFX, "[dPnPTax]", m_dPnPTax);
    RFX_Text(pFX, "[sInvoiceNumber]", m_sInvoiceNumber);
    RFX_Text(pFX, "[sPaymentMethod]", m_sPaymentMethod);
    RFX_Long(pFX, "[nTotalItems]", m_nTotalItems);
    // The order's weight; TOrderLine has a dWeight too, so the bare name would be ambiguous.
    RFX_Double(pFX, "[TOrder].[dWeight]", m_dWeight);
    // Holds the colour value itself, not a key into TColour.
    RFX_Long(pFX, "[nColourSeq]", m_nColourSeq);
    // The courier and tracking columns arrive with level 24; a database below it cannot answer
    // this query.
    RFX_Text(pFX, "[sCourier]", m_sCourier);
    RFX_Text(pFX, "[sTrackingID]", m_sTrackingID);
    RFX_Text(pFX, "[sTrackingInfo]", m_sTrackingInfo);
}
