/*
 * Declares a recordset whose members hold the current row of PaymentMethods and are overwritten at
 * each move to another row.
 */
#pragma once
// The payment methods of the storefront's own database; the caller passes the storefront connection.
#include "Platform/Db/Recordset.h"

class CPaymentMethodsSet : public CRecordset {
public:
    explicit CPaymentMethodsSet(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    // Changes together with the members below and the calls in DoFieldExchange; all three stand at
    // 12.
    static constexpr UINT kFieldCount = 12;

    long m_nID = 0;
    BOOL m_bInBuilt = FALSE;
    BOOL m_bEnabled = FALSE;
    BOOL m_bDefault = FALSE;
    BOOL m_bAllLocations = FALSE;
    long m_nSort = 0;
    BOOL m_bDescriptionInPrompts = FALSE;
    long m_nPromptPhase = 0;
    long m_nPromptID = 0;
    CString m_sDescription;
    BOOL m_bCustomerUseOnly = FALSE;
    CString m_sPreprocessedMethodName;
};
