#pragma once
// An order's key, channel number and its two customers: the orders window's archive and update.
#include "Platform/Db/Recordset.h"

class CWendleOrderRS : public CRecordset {
public:
    explicit CWendleOrderRS(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 4;

    long m_nOrderSeq = 0;
    CString m_sSalesNum;
    long m_nInvoiceSeq = 0;
    long m_nDeliverySeq = 0;
};
