#pragma once
// The orders a mapping's rule finds: each row's key and order ID, from the run's join of the
// orders with their lines, both customers and the custom values, filtered by the rule's condition.
#include "Platform/Db/Recordset.h"

class COrdersSet : public CRecordset {
public:
    explicit COrdersSet(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    // The FROM part the two bound columns are read from; "[TOrder]" until set.
    void SetSource(const CString& source) { m_strSource = source; }

    static constexpr UINT kFieldCount = 2;

    long m_nOrderSeq = 0;
    CString m_sOrderID;
    CString m_strSource = "[TOrder]";
};
