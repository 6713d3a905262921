/*
 * Declares a two-column snapshot over TProductMain, for callers that need neither the stock
 * figures nor the join with the platform rows.
 */
#pragma once
// A product's SKU and main supplier.
#include "Platform/Db/Recordset.h"

class CDBProductDetailsSmall : public CRecordset {
public:
    explicit CDBProductDetailsSmall(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 2;

    CString m_sSKU;
    CString m_sSupplier;
};
