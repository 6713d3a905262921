#pragma once
// The user text macros of table TText: one row per value of a macro; several rows may share one
// key, each with its own condition on an order field. Readers that walk the macros sort by
// "sField, ID" so that a key's rows come together, oldest first.
#include "Platform/Db/Recordset.h"

class CReportText : public CRecordset {
public:
    // Without a database the recordset opens its own connection to the current site's database.
    explicit CReportText(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 7;
    static constexpr int kKeyLength = 255;
    static constexpr int kValueLength = 20000;

    // The kinds of nType.
    enum Kind : long { kText = 0, kLocalFile = 1, kWebImage = 2 };

    long m_ID = 0;
    CString m_sField;
    CString m_sValue;
    CString m_sDesc;
    long m_nType = 0;
    CString m_sCheckField;
    CString m_sCheckValue;
};
