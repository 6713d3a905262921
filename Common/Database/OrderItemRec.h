#pragma once
// The lines of orders, one table: the recordset that order commands change lines through.
#include "Common/Database/OrderColumns.h"

class COrderItemRec : public CRecordset, public OrderLineItem, public OrderLineAmounts {
public:
    explicit COrderItemRec(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 15;

    long m_nShipped = 0;
    long m_nOrderSeq = 0;
    long m_nOrderLineSeq = 0;
    long m_nProductSeq = 0;
    double m_dWeight = 0;
};
