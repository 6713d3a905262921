/*
 * Maps the twelve columns of PaymentMethods to members in a snapshot, which does not show rows
 * others change after it is opened.
 */
#include "Common/Database/PaymentMethodsSet.h"

#include "Common/Database/DBAccess.h"

CPaymentMethodsSet::CPaymentMethodsSet(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must match the number of RFX calls in DoFieldExchange, because the recordset sizes its
    // column bookkeeping by it.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CPaymentMethodsSet::GetDefaultConnect() {
    // MFC asks for this only when the recordset was given no database.
    return CDBAccess::BuildDefaultConnect();
}

CString CPaymentMethodsSet::GetDefaultSQL() {
    return "[PaymentMethods]";
}

void CPaymentMethodsSet::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[nID]", m_nID);
    RFX_Bool(pFX, "[bInBuilt]", m_bInBuilt);
    RFX_Bool(pFX, "[bEnabled]", m_bEnabled);
    RFX_Bool(pFX, "[bDefault]", m_bDefault);
    RFX_Bool(pFX, "[bAllLocations]", m_bAllLocations);
    RFX_Long(pFX, "[nSort]", m_nSort);
    RFX_Bool(pFX, "[bDescriptionInPrompts]", m_bDescriptionInPrompts);
    RFX_Long(pFX, "[nPromptPhase]", m_nPromptPhase);
    RFX_Long(pFX, "[nPromptID]", m_nPromptID);
    // No length is given, so MFC's default of 255 characters applies.
    RFX_Text(pFX, "[sDescription]", m_sDescription);
    RFX_Bool(pFX, "[bCustomerUseOnly]", m_bCustomerUseOnly);
    RFX_Text(pFX, "[sPreprocessedMethodName]", m_sPreprocessedMethodName);
}
