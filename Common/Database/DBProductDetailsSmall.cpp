/*
 * Reads two text columns, SKU and first supplier, straight from TProductMain, so no platform row
 * is needed for a product to be found.
 */
#include "Common/Database/DBProductDetailsSmall.h"

#include "Common/Database/DBAccess.h"

CDBProductDetailsSmall::CDBProductDetailsSmall(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must match the two RFX calls in DoFieldExchange.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CDBProductDetailsSmall::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CDBProductDetailsSmall::GetDefaultSQL() {
    return "TProductMain";
}

void CDBProductDetailsSmall::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Text(pFX, "[sSKU]", m_sSKU);
    RFX_Text(pFX, "[sSupplier]", m_sSupplier);
}
