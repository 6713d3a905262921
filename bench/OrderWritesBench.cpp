// How fast orders reach a site's database: through a recordset's AddNew/Update, through
// CDBAccess::Execute with the Access rewrite, and as a bare prepared INSERT on the same driver.
// Every way commits each 100 rows. Usage: bench_order_writes [rows]
#include "BenchSupport.h"
#include "Common/Database/DBAccess.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Platform/Db/Recordset.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr int kRowsPerCommit = 100;
// The %s takes the table's name, so the three tables share one column layout and the ways differ
// only in how the rows get there.
constexpr const char* kCreate = "CREATE TABLE %s (nOrderSeq LONG PRIMARY KEY, sSalesNum TEXT(50), "
                                "sOrderDate TEXT(50), dGrandTotal DOUBLE, nState LONG, sBuyerName TEXT(100))";
constexpr const char* kOrderDate = "2026/05/01 10:00";

// One row of a table named at construction. The public members are the row buffer: the caller
// fills them between AddNew and Update, and DoFieldExchange ties each one to its column.
class COrderWrites : public CRecordset {
public:
    COrderWrites(CDatabase* db, const CString& table) : CRecordset(db), m_strTableName(table) {}
    // Open is called without SQL, so the recordset takes its source from here; the brackets quote
    // the table name.
    CString GetDefaultSQL() override { return "[" + m_strTableName + "]"; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        // The field type has to be set before the RFX calls, which apply to the kind of field last
        // set.
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[nOrderSeq]", m_nOrderSeq);
        // The lengths given for the text fields, 50 and 100, match the TEXT sizes in kCreate;
        // change them together.
        RFX_Text(pFX, "[sSalesNum]", m_sSalesNum, 50);
        RFX_Text(pFX, "[sOrderDate]", m_sOrderDate, 50);
        RFX_Double(pFX, "[dGrandTotal]", m_dGrandTotal);
        RFX_Long(pFX, "[nState]", m_nState);
        RFX_Text(pFX, "[sBuyerName]", m_sBuyerName, 100);
    }
    long m_nOrderSeq = 0;
    CString m_sSalesNum, m_sOrderDate, m_sBuyerName;
    double m_dGrandTotal = 0;
    long m_nState = 0;

private:
    CString m_strTableName;
};

// Seconds taken by write(i) for every row, with a commit each kRowsPerCommit rows.
double Timed(CDatabase& db, long rows, const std::function<void(long)>& write) {
    // The clock covers every BeginTrans and CommitTrans as well as the writes, so each way bears
    // the same commit pattern in its figure.
    auto start = std::chrono::steady_clock::now();
    db.BeginTrans();
    for (long i = 0; i < rows; ++i) {
        write(i);
        // i counts from 0, so i + 1 is the number of rows written. With 250 rows this commits
        // after i = 99 and i = 199.
        if ((i + 1) % kRowsPerCommit == 0) {
            db.CommitTrans();
            db.BeginTrans();
        }
    }
    // Commits the rows after the last full batch, the last 50 of 250. When rows is a multiple of
    // 100, the transaction closed here is empty.
    db.CommitTrans();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ThroughRecordset(CDatabase& db, long rows) {
    COrderWrites rs(&db, "TOrderA");
    // Opened before Timed starts, so the cost of opening is left out of the figure.
    rs.Open();
    return Timed(db, rows, [&](long i) {
        // AddNew comes first because it starts a fresh record; values assigned before it would not
        // belong to the new row.
        rs.AddNew();
        rs.m_nOrderSeq = i + 1;
        rs.m_sSalesNum.Format("S-%ld", i + 1);
        rs.m_sOrderDate = kOrderDate;
        // Runs from 10.5 to 109.5 and repeats every 100 rows: i = 250 gives 60.5. The other two
        // ways use the same formula.
        rs.m_dGrandTotal = 10.5 + i % 100;
        rs.m_nState = 0;
        rs.m_sBuyerName.Format("Buyer %ld", i % 1000);
        rs.Update();
    });
}

double ThroughExecute(CDBAccess& access, long rows) {
    return Timed(access.GetDatabase(), rows, [&](long i) {
        CString sql;
        // The statement text is built anew for each row, and that cost is part of this way's time.
        // The first row's values are 1, 'S-1', #2026/05/01 10:00#, 10.500000, 0, 'Buyer 0'.
        sql.Format("INSERT INTO TOrderB (nOrderSeq, sSalesNum, sOrderDate, dGrandTotal, nState, sBuyerName) "
                   "VALUES (%ld, 'S-%ld', #%s#, %f, 0, 'Buyer %ld')",
                   i + 1, i + 1, kOrderDate, 10.5 + i % 100, i % 1000);
        if (!access.Execute(sql))
            std::exit(1);
    });
}

double ThroughPreparedInsert(CDatabase& db, long rows) {
    HSTMT hstmt = db.AllocStatement();
    const char* sql =
        "INSERT INTO TOrderC (nOrderSeq, sSalesNum, sOrderDate, dGrandTotal, nState, sBuyerName) "
        "VALUES (?, ?, ?, ?, ?, ?)";
    // Prepared once, outside the timed part; each row then costs only filling the buffers and one
    // SQLExecute.
    if (!SQL_SUCCEEDED(SQLPrepare(hstmt, (SQLCHAR*)sql, SQL_NTS)))
        AfxThrowDBException(SQL_ERROR, &db, hstmt);
    // The statement keeps the addresses of these variables and reads them at each SQLExecute, so
    // they must stay in place until the last row is written.
    SQLINTEGER seq = 0, state = 0;
    double total = 0;
    // Each buffer is its column's width plus one for the closing zero.
    char salesNum[51] = {}, orderDate[51] = {}, buyer[101] = {};
    // SQL_NTS makes the driver read each text up to its zero, so the lengths need no update when a
    // row's text is longer or shorter than the last.
    SQLLEN salesLength = SQL_NTS, dateLength = SQL_NTS, buyerLength = SQL_NTS;
    SQLBindParameter(hstmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &seq, 0, nullptr);
    SQLBindParameter(hstmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, salesNum, 0, &salesLength);
    SQLBindParameter(hstmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, orderDate, 0, &dateLength);
    SQLBindParameter(hstmt, 4, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &total, 0, nullptr);
    SQLBindParameter(hstmt, 5, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &state, 0, nullptr);
    SQLBindParameter(hstmt, 6, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, buyer, 0, &buyerLength);
    // The date is the same for every row, so it is filled once; doing so after the bind works
    // because the buffer is read at execution.
    std::snprintf(orderDate, sizeof orderDate, "%s", kOrderDate);
    double seconds = Timed(db, rows, [&](long i) {
        seq = static_cast<SQLINTEGER>(i + 1);
        std::snprintf(salesNum, sizeof salesNum, "S-%ld", i + 1);
        total = 10.5 + i % 100;
        std::snprintf(buyer, sizeof buyer, "Buyer %ld", i % 1000);
        if (!SQL_SUCCEEDED(SQLExecute(hstmt)))
            AfxThrowDBException(SQL_ERROR, &db, hstmt);
    });
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atol and so ends in the usage message.
    long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: %s [rows]\n", argv[0]);
        return 2;
    }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    std::filesystem::create_directories(base + "/program/websites/Bench Shop");
    WriteFileText(base + "/program/websites/Bench Shop/VQ_Orders.mdb", "");

    int status = 0;
    try {
        SetStorefrontVersion(30, true);
        CSiteSession site = MakeSiteSession("Bench Shop");
        if (!site.EnsureSiteDSN())
            throw CDBException(AFX_SQL_ERROR, "the site's database file is missing");

        // The Execute way writes through this connection, the other two through db below. Timed
        // ends with a commit, so no way leaves a transaction open when the next begins.
        CDBAccess access(site, true);
        // Each way has its own table, since all three insert the keys 1 to rows and would collide
        // on the primary key in a shared one.
        for (const char* table : {"TOrderA", "TOrderB", "TOrderC"})
            access.CreateTable(table, kCreate, true);
        CDatabase db;
        db.OpenEx(site.BuildDefaultConnect(), CDatabase::useCursorLib);

        double recordset = ThroughRecordset(db, rows);
        double execute = ThroughExecute(access, rows);
        double prepared = ThroughPreparedInsert(db, rows);
        // Counted after all the timings, so a way that lost rows cannot pass as a fast one and the
        // counting adds to no figure.
        for (const char* table : {"TOrderA", "TOrderB", "TOrderC"}) {
            CString count;
            count.Format("SELECT COUNT(*) FROM %s", table);
            if (access.QueryLong(count) != rows)
                throw CDBException(AFX_SQL_ERROR, CString("rows missing in ") + table);
        }

        auto perSecond = [rows](double seconds) { return seconds > 0 ? rows / seconds : 0.0; };
        std::printf("%ld rows, a commit every %d rows\n\n", rows, kRowsPerCommit);
        std::printf("%-38s %12s %12s\n", "way", "seconds", "rows/s");
        std::printf("%-38s %12.3f %12.0f\n", "(a) CRecordset AddNew/Update", recordset, perSecond(recordset));
        std::printf("%-38s %12.3f %12.0f\n", "(b) CDBAccess::Execute (rewritten)", execute,
                    perSecond(execute));
        std::printf("%-38s %12.3f %12.0f\n", "(c) prepared INSERT, bound values", prepared,
                    perSecond(prepared));
        // A ratio of 0.50 means half the prepared INSERT's rows per second, that is, twice its
        // time. The target is only printed; the exit status does not depend on it.
        std::printf("\n(a)/(c) %.2f   (b)/(c) %.2f   (target: each at least 0.50)\n",
                    perSecond(recordset) / perSecond(prepared), perSecond(execute) / perSecond(prepared));
    } catch (const CDBException& e) {
        std::fprintf(stderr, "failed: %s%s", e.m_strError.GetString(), e.m_strStateNativeOrigin.GetString());
        status = 1;
    }
    // With an error code passed in, a folder that cannot be removed neither throws nor changes the
    // exit status.
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return status;
}
