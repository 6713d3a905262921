#pragma once
// CFieldExchange and the RFX_ functions: a recordset's DoFieldExchange names its columns and the
// members that hold them; the recordset then reads rows into those members and writes changes back.
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"
#include "Platform/Db/Odbc.h"

#include <vector>

class CRecordset;

// What a field holds after AddNew until the caller sets it: a field still holding it is left out of
// the INSERT, so the column takes its default. Values read from a NULL column are empty text and 0.
constexpr int AFX_RFX_INT_PSEUDO_NULL = 0x7EE4;
constexpr long AFX_RFX_LONG_PSEUDO_NULL = 0x4a4d4120L;
constexpr BYTE AFX_RFX_BYTE_PSEUDO_NULL = 255;
constexpr BOOL AFX_RFX_BOOL_PSEUDO_NULL = 2;
constexpr double AFX_RFX_DOUBLE_PSEUDO_NULL = -9.123e19;
constexpr float AFX_RFX_SINGLE_PSEUDO_NULL = -9.123e19f;
constexpr SQLSMALLINT AFX_RFX_TIMESTAMP_PSEUDO_NULL = 99;

enum class FieldKind { Text, Long, Long32, Int, Byte, Bool, Double, Single, Time, Timestamp, OleDate };

struct CFieldBinding {
    CString name; // as the recordset gives it, brackets and table prefix included
    FieldKind kind;
    void* value;   // the member
    int maxLength; // text only: the buffer length in bytes
};

class CFieldExchange {
public:
    enum FieldType { noFieldType = -1, outputColumn = 0, param = 1 };

    explicit CFieldExchange(CRecordset* recordset) : m_prs(recordset) {}

    // Only output columns are exchanged; parameters are not supported.
    void SetFieldType(UINT fieldType) { m_nFieldType = fieldType; }
    void Add(const char* name, FieldKind kind, void* value, int maxLength = 0);

    CRecordset* m_prs;
    UINT m_nFieldType = outputColumn;
    std::vector<CFieldBinding> m_fields;
};

// maxLength is MFC's buffer length: a read text keeps at most maxLength bytes, cut before a
// character that would not fit whole. Written text goes out whole.
void RFX_Text(CFieldExchange* pFX, LPCTSTR name, CString& value, int maxLength = 255,
              int columnType = SQL_VARCHAR, short scale = 0);
void RFX_Long(CFieldExchange* pFX, LPCTSTR name, long& value);
void RFX_Long(CFieldExchange* pFX, LPCTSTR name, LONG& value);
void RFX_Int(CFieldExchange* pFX, LPCTSTR name, int& value);
void RFX_Byte(CFieldExchange* pFX, LPCTSTR name, BYTE& value);
void RFX_Bool(CFieldExchange* pFX, LPCTSTR name, BOOL& value);
void RFX_Double(CFieldExchange* pFX, LPCTSTR name, double& value);
void RFX_Single(CFieldExchange* pFX, LPCTSTR name, float& value);
// CTime in local time; a NULL column reads as CTime(0), a NULL COleDateTime has status null.
void RFX_Date(CFieldExchange* pFX, LPCTSTR name, CTime& value);
void RFX_Date(CFieldExchange* pFX, LPCTSTR name, TIMESTAMP_STRUCT& value);
void RFX_Date(CFieldExchange* pFX, LPCTSTR name, COleDateTime& value);
