#include "Common/Database/OrderColours.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/RegistryKey.h"

COrderColours::COrderColours(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString COrderColours::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString COrderColours::GetDefaultSQL() {
    if (!IsLegacyStorefrontDatabase())
        return "[TColour]";
    return GetStorefrontVersion() >= 7 ? "[OrderColor]" : "ZV_OrderColor";
}

void COrderColours::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    if (IsLegacyStorefrontDatabase()) {
        RFX_Long(pFX, "[nID]", m_nColourSeq);
        RFX_Long(pFX, "[nRGB]", m_nRGB);
        RFX_Text(pFX, "[sStatus]", m_sStatus);
        RFX_Text(pFX, "[sName]", m_sName);
    } else {
        RFX_Long(pFX, "[nColourSeq]", m_nColourSeq);
        RFX_Long(pFX, "[nRGB]", m_nRGB);
        RFX_Text(pFX, "[sName]", m_sStatus);
        RFX_Text(pFX, "[sName]", m_sName);
    }
}
