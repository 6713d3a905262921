/*
 * Keeps one order's delivery details in step with its custom-values row. StoreDeliveryValues opens
 * the recordset filtered to the order, then starts a new row, leaves an identical one alone or
 * edits the old one; DoFieldExchange ties the members to the columns. The filter must be set
 * before Open, and AddNew or Edit must come before the members are assigned and Update is called.
 */
#include "OrderProcessor/DeliveryCustomSet.h"

#include "Common/Database/DBAccess.h"

CDeliveryCustomSet::CDeliveryCustomSet(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must match the RFX calls in DoFieldExchange: the order number and five values make 6.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CDeliveryCustomSet::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CDeliveryCustomSet::GetDefaultSQL() {
    return "[TCustomValues]";
}

void CDeliveryCustomSet::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[nOrderSeq]", m_nOrderSeq);
    RFX_Text(pFX, "[C21]", m_sC21);
    RFX_Text(pFX, "[C22]", m_sC22);
    RFX_Text(pFX, "[C23]", m_sC23);
    RFX_Text(pFX, "[C24]", m_sC24);
    RFX_Text(pFX, "[C25]", m_sC25);
}

bool StoreDeliveryValues(CDBAccess& database, long nOrderSeq, const DeliveryValues& values) {
    // On the run's own connection: the run may work on a data source of its own, which the
    // default connect string does not name.
    CDeliveryCustomSet set(&database.GetDatabase());
    set.m_strFilter.Format("nOrderSeq=%ld", nOrderSeq);
    set.Open();
    bool written = false;
    if (set.IsEOF()) {
        set.AddNew();
        // The filter only selects rows. Without this assignment a later call for the order would
        // not find the new row.
        set.m_nOrderSeq = nOrderSeq;
    } else {
        // An sC23 without a value counts as equal, so it causes no write by itself.
        const bool same = set.m_sC21 == values.sC21 && set.m_sC22 == values.sC22 &&
                          (!values.sC23 || set.m_sC23 == *values.sC23) && set.m_sC24 == values.sC24 &&
                          set.m_sC25 == values.sC25;
        if (same) {
            set.Close();
            return false;
        }
        set.Edit();
    }
    set.m_sC21 = values.sC21;
    set.m_sC22 = values.sC22;
    if (values.sC23)
        set.m_sC23 = *values.sC23;
    set.m_sC24 = values.sC24;
    set.m_sC25 = values.sC25;
    written = set.Update();
    set.Close();
    return written;
}
