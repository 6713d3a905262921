#pragma once
// An order's memo, to read it and append dated notes to it.
#include "Platform/Db/Recordset.h"

class COrderMemo : public CRecordset {
public:
    explicit COrderMemo(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 2;
    static constexpr int kNotesLength = 20000;

    CString m_mNotes;
    CString m_nOrderSeq; // the order key, bound as text
};
