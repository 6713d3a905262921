#pragma once
// An order's key, state and channel id: the orders window's list, archive and purge.
#include "Platform/Db/Recordset.h"

class CWendleOrderSet : public CRecordset {
public:
    explicit CWendleOrderSet(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 3;

    long m_nOrderSeq = 0;
    long m_nState = 0;
    CString m_sOrderID;
};
