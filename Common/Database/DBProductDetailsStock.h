/*
 * Declares the recordset that carries stock figures without prices, titles or platform rows. The
 * members stand in the order in which DoFieldExchange binds them.
 */
#pragma once
// A product's stock, its stock-control settings and its components.
#include "Platform/Db/Recordset.h"

class CDBProductDetailsStock : public CRecordset {
public:
    explicit CDBProductDetailsStock(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    // One for each member below; the constructor copies it to m_nFields, so member, RFX call and
    // count change together.
    static constexpr UINT kFieldCount = 16;

    int m_bUseStockControl = 0;
    int m_bUseStockDays = 0;
    long m_nReorderStockLvl = 0;
    long m_nMinimumLevel = 0;
    long m_nOutOfStockLvl = 0;
    long m_nLeadTimeDays = 0;
    long m_nStockPackSize = 0;
    long m_nStockCalcMode = 0;
    int m_bAddLeadTime = 0;
    long m_nReorderDays = 0;
    long m_nStockCalcDays = 0;
    long m_nID = 0;
    long m_nCurrentStock = 0;
    CString m_sComponentID;
    CString m_sComponentQty;
    int m_bComponentsOnOrder = 0;
};
