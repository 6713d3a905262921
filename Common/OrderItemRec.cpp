/*
 * Ties the recordset to its table and moves each column to or from its member through one exchange
 * routine.
 */
#include "Common/OrderItemRec.h"

#include "Common/DBAccess.h"

COrderItemRec::COrderItemRec(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must equal the number of RFX calls in DoFieldExchange, so a new column changes both.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString COrderItemRec::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString COrderItemRec::GetDefaultSQL() {
    return "[TOrderLine]";
}

void COrderItemRec::DoFieldExchange(CFieldExchange* pFX) {
    // Marks the fields that follow as columns, so it has to precede the RFX calls.
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Text(pFX, "[sItemID]", m_sItemID);
    // The title passes its own length limit; the other texts keep the default of RFX_Text.
    RFX_Text(pFX, "[sItemTitle]", m_sItemTitle, kItemTitleLength);
    RFX_Text(pFX, "[sSKU]", m_sSKU);
    RFX_Long(pFX, "[nQty]", m_nQty);
    RFX_Long(pFX, "[nShipped]", m_nShipped);
    RFX_Double(pFX, "[dPrice]", m_dPrice);
    RFX_Double(pFX, "[dVAT]", m_dVAT);
    RFX_Double(pFX, "[dTax]", m_dTax);
    RFX_Double(pFX, "[dPnP]", m_dPnP);
    RFX_Double(pFX, "[dPnPTax]", m_dPnPTax);
    RFX_Double(pFX, "[dTotal]", m_dTotal);
    RFX_Long(pFX, "[nOrderSeq]", m_nOrderSeq);
    RFX_Long(pFX, "[nOrderLineSeq]", m_nOrderLineSeq);
    RFX_Long(pFX, "[nProductSeq]", m_nProductSeq);
    RFX_Double(pFX, "[dWeight]", m_dWeight);
}
