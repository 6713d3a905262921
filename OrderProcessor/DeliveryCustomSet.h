#pragma once
// The delivery details of one order in its custom values: C21 consignment number, C22 delivery
// date and time, C23 items signed for, C24 signatory, C25 the courier's last status. Only these
// five are bound, so a row written here keeps every other custom value as it was.
#include "Platform/Db/Recordset.h"

#include <optional>

class CDBAccess;

class CDeliveryCustomSet : public CRecordset {
public:
    explicit CDeliveryCustomSet(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 6;

    long m_nOrderSeq = 0;
    CString m_sC21;
    CString m_sC22;
    CString m_sC23;
    CString m_sC24;
    CString m_sC25;
};

// What a courier reader found for one order; C23 is left alone when it has no value (the
// consignment feed does not tell items).
struct DeliveryValues {
    CString sC21;
    CString sC22;
    std::optional<CString> sC23;
    CString sC24;
    CString sC25;
};

// Writes the values into the order's custom-values row, adding the row when it has none, and
// writes nothing when every value is stored already. True when a row was written. A database
// failure is thrown (CDBException) to the run, which reports it.
bool StoreDeliveryValues(CDBAccess& database, long nOrderSeq, const DeliveryValues& values);
