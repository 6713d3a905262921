#pragma once
// Source and channel number of the orders: tells the storefront import which orders it has already.
#include "Platform/Db/Recordset.h"

class COrderData : public CRecordset {
public:
    explicit COrderData(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 2;

    CString m_sSalesSource;
    CString m_sSalesNum;
};
