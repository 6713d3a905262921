/*
 * Turns a recordset's field list into bindings: each RFX_ overload tags its member with the
 * FieldKind for its C++ type and passes the member's address to Add, which appends it to m_fields.
 * No column data moves here. Recordset.cpp later reads and writes through the stored addresses, so
 * a bound member must outlive its binding, and the order of the calls becomes the column order.
 */
#include "Platform/Db/FieldExchange.h"

void CFieldExchange::Add(const char* name, FieldKind kind, void* value, int maxLength) {
    // Calls made under another field type, such as param, are dropped and take no place in the
    // column order.
    if (m_nFieldType != outputColumn)
        return;
    m_fields.push_back({name ? name : "", kind, value, maxLength});
}

void RFX_Text(CFieldExchange* pFX, LPCTSTR name, CString& value, int maxLength, int, short) {
    pFX->Add(name, FieldKind::Text, &value, maxLength);
}
void RFX_Long(CFieldExchange* pFX, LPCTSTR name, long& value) {
    pFX->Add(name, FieldKind::Long, &value);
}
// LONG has a kind of its own because the stored pointer is untyped: the recordset must cast it
// back to exactly this type.
void RFX_Long(CFieldExchange* pFX, LPCTSTR name, LONG& value) {
    pFX->Add(name, FieldKind::Long32, &value);
}
void RFX_Int(CFieldExchange* pFX, LPCTSTR name, int& value) {
    pFX->Add(name, FieldKind::Int, &value);
}
void RFX_Byte(CFieldExchange* pFX, LPCTSTR name, BYTE& value) {
    pFX->Add(name, FieldKind::Byte, &value);
}
void RFX_Bool(CFieldExchange* pFX, LPCTSTR name, BOOL& value) {
    pFX->Add(name, FieldKind::Bool, &value);
}
void RFX_Double(CFieldExchange* pFX, LPCTSTR name, double& value) {
    pFX->Add(name, FieldKind::Double, &value);
}
void RFX_Single(CFieldExchange* pFX, LPCTSTR name, float& value) {
    pFX->Add(name, FieldKind::Single, &value);
}
void RFX_Date(CFieldExchange* pFX, LPCTSTR name, CTime& value) {
    pFX->Add(name, FieldKind::Time, &value);
}
void RFX_Date(CFieldExchange* pFX, LPCTSTR name, TIMESTAMP_STRUCT& value) {
    pFX->Add(name, FieldKind::Timestamp, &value);
}
void RFX_Date(CFieldExchange* pFX, LPCTSTR name, COleDateTime& value) {
    pFX->Add(name, FieldKind::OleDate, &value);
}
