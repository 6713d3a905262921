#include "Common/Database/ProductVersionTable.h"

#include "Common/Database/SqlDialect.h"
#include "Common/Settings/ErrorReport.h"

namespace {

constexpr const char* kProductVersionTableTitle = "Database Error";

} // namespace

CProductVersionTable::CProductVersionTable() : m_database(false, CString(), true) {
    RunReported(kProductVersionTableTitle, [&] {
        SetErrorStep(-1);
        // Fails without a word when the table is there already.
        m_database.CreateTable(kTableName, GetVersionTableCreateSql(m_database.IsSqlServerDialect()), false);
    });
}

CProductVersionTable::~CProductVersionTable() {
    RunReported(kProductVersionTableTitle, [&] { SetErrorStep(-2); });
}

int CProductVersionTable::GetVersion(const CString& product, int defaultValue) {
    int version = defaultValue;
    RunReported(kProductVersionTableTitle, [&] {
        SetErrorStep(-3);
        // A row whose version is null must not hide a valid one written after it: the level would
        // read as missing for ever and every upgrade step would run again at each import.
        CString sql;
        sql.Format("SELECT MAX(ZVVersion) from %s WHERE ZVProduct = '%s'", kTableName,
                   EscapeSqlQuotes(product));
        long read = m_database.QueryLong(sql);
        if (read != -1)
            version = static_cast<int>(read);
    });
    return version;
}

void CProductVersionTable::SetVersion(const CString& product, int version) {
    RunReported(kProductVersionTableTitle, [&] {
        SetErrorStep(-4);
        CString code = EscapeSqlQuotes(product);
        CString remove, insert;
        remove.Format("DELETE FROM %s WHERE ZVProduct = '%s'", kTableName, code);
        insert.Format("INSERT INTO %s (ZVProduct, ZVVersion) VALUES ('%s', %d)", kTableName, code, version);
        // The old rows go and the new one comes in one transaction, so a failed insert cannot leave
        // the product without its version.
        CDatabase& db = m_database.GetDatabase();
        bool inTransaction = db.IsOpen() && db.BeginTrans();
        bool ok = m_database.Execute(remove, true) && m_database.Execute(insert, true);
        if (inTransaction) {
            if (ok)
                db.CommitTrans();
            else
                db.Rollback();
        }
    });
}
