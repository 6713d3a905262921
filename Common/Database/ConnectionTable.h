#pragma once
// The connection records that orders came through, each stored once under its number.
#include "Platform/Db/Recordset.h"

class CConnectionTable : public CRecordset {
public:
    explicit CConnectionTable(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 3;
    static constexpr int kConnectLength = 5000;

    long m_nID = 0;
    long m_nConnectID = 0;
    CString m_sConnect; // scrambled
};
