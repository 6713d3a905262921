#pragma once
// The fifty free custom values of an order (TCustomValues, at most one row per order).
#include "Platform/Db/Recordset.h"

constexpr int kCustomValueCount = 50;

// Binds [C1] to [C50] into values[0] to values[49]; the recordsets over joins with TCustomValues
// share it.
void ExchangeCustomValues(CFieldExchange* pFX, CString (&values)[kCustomValueCount]);

class CWOCustom : public CRecordset {
public:
    explicit CWOCustom(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 1 + kCustomValueCount;

    long m_nOrderSeq = 0;
    CString m_C[kCustomValueCount]; // m_C[0] holds C1
};
