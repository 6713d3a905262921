/*
 * Maps extra field names to custom value columns through one small table. CreateIfMissing has to
 * come first, as the other methods query the table directly. Lookup, insert and update pass the
 * name through StoredName, so a long name meets its own row again.
 */
#include "Main/channels/RomanCartCustom.h"

#include "Common/Database/DBAccess.h"
#include "Platform/Afx/CRuntime.h"

namespace {

CString CreateSql(bool sqlServer) {
    return sqlServer ? "CREATE TABLE %s (sName nvarchar(255), nValue smallint)"
                     : "CREATE TABLE %s (sName char(255), nValue short)";
}

// The name as the table holds it: cut first, then bound, so a cut never splits an escape.
CRecordset::Cell StoredName(const CString& name) {
    return CutText(name, CRomanCartCustom::kNameLength).str();
}

} // namespace

CRomanCartCustom::CRomanCartCustom(CDBAccess& database) : m_db(database) {}

bool CRomanCartCustom::CreateIfMissing() {
    CString count;
    // A count that can be read proves the table is there, even when it is 0.
    if (m_db.QueryValue("select count(*) from TRomanCartV", count, true))
        return true;
    return m_db.CreateTable(kTable, CreateSql(m_db.IsSqlServerDialect()), false);
}

long CRomanCartCustom::ColumnFor(const CString& name, long firstNumber) {
    const long stored = m_db.QueryLong("select nValue from TRomanCartV where sName = ?", {StoredName(name)});
    if (stored != -1)
        return stored;
    // -1 here means no number is stored, and firstNumber then stands. With 7 as the highest, a new
    // name gets 8.
    const long highest = m_db.QueryLong("select max(nValue) from TRomanCartV");
    long number = firstNumber;
    if (highest != -1)
        number = highest + 1 > kLastColumn ? 1 : highest + 1;
    if (!m_db.ExecuteBound("insert into TRomanCartV (sName, nValue) VALUES (?, ?)",
                           {StoredName(name), static_cast<long long>(number)}))
        return -1;
    return number;
}

bool CRomanCartCustom::ReadRows(std::vector<Row>& rows) {
    // Emptied first, so a failed read leaves no earlier rows behind.
    rows.clear();
    std::vector<CStringArray> read;
    if (!m_db.QueryRowsBound("select sName, nValue from TRomanCartV order by nValue, sName", {}, read))
        return false;
    for (const CStringArray& row : read)
        rows.push_back({row[0], AfxAtol(row[1])});
    return true;
}

// The number is stored as given; the importer checks the range when it writes a value.
bool CRomanCartCustom::SetNumber(const CString& name, long number) {
    return m_db.ExecuteBound("update TRomanCartV set nValue = ? WHERE sName = ?",
                             {static_cast<long long>(number), StoredName(name)});
}
