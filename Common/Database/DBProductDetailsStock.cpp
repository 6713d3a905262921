/*
 * Reads the stock side of products from TProductMain as a snapshot: the current level, the
 * settings that steer reordering and the component lists. The constructor sets the column count
 * and DoFieldExchange binds each column to its member.
 */
#include "Common/Database/DBProductDetailsStock.h"

#include "Common/Database/DBAccess.h"

CDBProductDetailsStock::CDBProductDetailsStock(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CDBProductDetailsStock::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CDBProductDetailsStock::GetDefaultSQL() {
    return "TProductMain";
}

// Binds sixteen columns, the number in kFieldCount; a column added here needs the count raised
// too. The b columns are stored as short and are read into int members, not bool.
void CDBProductDetailsStock::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Int(pFX, "[bUseStockControl]", m_bUseStockControl);
    RFX_Int(pFX, "[bUseStockDays]", m_bUseStockDays);
    RFX_Long(pFX, "[nReorderStockLvl]", m_nReorderStockLvl);
    RFX_Long(pFX, "[nMinimumLevel]", m_nMinimumLevel);
    RFX_Long(pFX, "[nOutOfStockLvl]", m_nOutOfStockLvl);
    RFX_Long(pFX, "[nLeadTimeDays]", m_nLeadTimeDays);
    RFX_Long(pFX, "[nStockPackSize]", m_nStockPackSize);
    RFX_Long(pFX, "[nStockCalcMode]", m_nStockCalcMode);
    RFX_Int(pFX, "[bAddLeadTime]", m_bAddLeadTime);
    RFX_Long(pFX, "[nReorderDays]", m_nReorderDays);
    RFX_Long(pFX, "[nStockCalcDays]", m_nStockCalcDays);
    RFX_Long(pFX, "[nID]", m_nID);
    RFX_Long(pFX, "[nCurrentStock]", m_nCurrentStock);
    RFX_Text(pFX, "[sComponentID]", m_sComponentID);
    RFX_Text(pFX, "[sComponentQty]", m_sComponentQty);
    RFX_Int(pFX, "[bComponentsOnOrder]", m_bComponentsOnOrder);
}
