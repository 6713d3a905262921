/*
 * Reads the VAT rate, price, shipping charge and product number from TProductMinor alone, as a
 * snapshot. A product sold on two platforms gives two rows with the same nID.
 */
#include "Common/Database/DBProductDetailsPricing.h"

#include "Common/Database/DBAccess.h"

CDBProductDetailsPricing::CDBProductDetailsPricing(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must equal the number of RFX calls in DoFieldExchange.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CDBProductDetailsPricing::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CDBProductDetailsPricing::GetDefaultSQL() {
    return "TProductMinor";
}

void CDBProductDetailsPricing::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Double(pFX, "[dVATRate]", m_dVATRate);
    RFX_Double(pFX, "[dPrice]", m_dPrice);
    RFX_Double(pFX, "[dShipCost]", m_dShipCost);
    RFX_Long(pFX, "[nID]", m_nID);
}
