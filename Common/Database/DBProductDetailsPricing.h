#pragma once
// VAT rate, price and shipping charge of a product's platform rows.
#include "Platform/Db/Recordset.h"

class CDBProductDetailsPricing : public CRecordset {
public:
    explicit CDBProductDetailsPricing(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 4;

    double m_dVATRate = 0;
    double m_dPrice = 0;
    double m_dShipCost = 0;
    long m_nID = 0;
};
