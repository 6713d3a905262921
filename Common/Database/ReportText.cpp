/*
 * Exchanges the seven columns of TText with the members of a snapshot recordset, giving each text
 * column an explicit length limit.
 */
#include "Common/Database/ReportText.h"

#include "Common/Database/DBAccess.h"

CReportText::CReportText(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CReportText::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CReportText::GetDefaultSQL() {
    return "[TText]";
}

void CReportText::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[ID]", m_ID);
    RFX_Text(pFX, "[sField]", m_sField, kKeyLength);
    // The macro's value may run to 20000 characters, far past the 255 allowed for the key columns.
    RFX_Text(pFX, "[sValue]", m_sValue, kValueLength);
    RFX_Text(pFX, "[sDesc]", m_sDesc, kKeyLength);
    RFX_Long(pFX, "[nType]", m_nType);
    RFX_Text(pFX, "[sCheckField]", m_sCheckField, kKeyLength);
    RFX_Text(pFX, "[sCheckValue]", m_sCheckValue, kKeyLength);
}
