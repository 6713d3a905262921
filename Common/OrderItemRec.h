/*
 * Declares one member per column, which DoFieldExchange fills for the current record and reads
 * back when a line is changed.
 */
#pragma once
// The lines of orders, one table: the recordset that order commands change lines through.
#include "Platform/Db/Recordset.h"

class COrderItemRec : public CRecordset {
public:
    explicit COrderItemRec(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    // Counts the column members below; keep it in step with them and with DoFieldExchange.
    static constexpr UINT kFieldCount = 15;
    // Passed to RFX_Text as the maximum length for m_sItemTitle.
    static constexpr int kItemTitleLength = 1024;

    CString m_sItemID;
    CString m_sItemTitle;
    CString m_sSKU;
    long m_nQty = 0;
    long m_nShipped = 0;
    double m_dPrice = 0;
    double m_dVAT = 0;
    double m_dTax = 0;
    double m_dPnP = 0;
    double m_dPnPTax = 0;
    double m_dTotal = 0;
    long m_nOrderSeq = 0;
    long m_nOrderLineSeq = 0;
    long m_nProductSeq = 0;
    double m_dWeight = 0;
};
