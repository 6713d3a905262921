/*
 * Binds the columns of TOrderLine to members, so that one order line is read or changed through a
 * snapshot recordset on the default connection.
 */
#include "Common/Database/OrderItemRec.h"

#include "Common/Database/DBAccess.h"

COrderItemRec::COrderItemRec(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Has to equal the number of columns DoFieldExchange binds: five are bound directly there,
    // which leaves ten to the two shared helpers.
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
    pFX->SetFieldType(CFieldExchange::outputColumn);
    ExchangeOrderLineItem(pFX, nullptr, *this);
    RFX_Long(pFX, "[nShipped]", m_nShipped);
    ExchangeOrderLineAmounts(pFX, *this);
    RFX_Long(pFX, "[nOrderSeq]", m_nOrderSeq);
    RFX_Long(pFX, "[nOrderLineSeq]", m_nOrderLineSeq);
    RFX_Long(pFX, "[nProductSeq]", m_nProductSeq);
    RFX_Double(pFX, "[dWeight]", m_dWeight);
}
