/*
 * Maintains the waiting list in the table TOrderStepsWaiting. An order enters with a count of 0
 * and leaves when its steps succeed, when it is deleted, or when its failures reach the limit. Id
 * lists arrive as comma-separated text, are turned into numbers and go into the statements in
 * batches. Recording an order joins the caller's transaction; the other changes each run in a
 * transaction of their own, so a failed batch undoes the batches before it.
 */
#include "Main/import/WaitingOrderSteps.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Main/orders/OrderIdList.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Afx/CRuntime.h"

#include <set>
#include <vector>

namespace {

// Keeps each IN list of a statement short whatever the number of orders of a run.
constexpr size_t kIdsPerStatement = 500;

// Text that IsOrderIdList rejects gives no ids, so none of it reaches a statement.
std::vector<long> SplitIds(const CString& ids) {
    std::vector<long> numbers;
    if (!IsOrderIdList(ids))
        return numbers;
    int start = 0;
    // The end of the text serves as a last comma. For "12,7" the first pass takes 12 and moves
    // start to 3; the second takes 7 and moves it to 5, past the length of 4, which ends the loop.
    while (start <= ids.GetLength()) {
        int comma = ids.Find(',', start);
        if (comma < 0)
            comma = ids.GetLength();
        numbers.push_back(AfxAtol(ids.Mid(start, comma - start)));
        start = comma + 1;
    }
    return numbers;
}

// Each statement is the format with the type bound to its "?" and the id batch in place of %s.
bool RunInBatches(CDBAccess& database, const CString& typeKey, const std::vector<long>& ids,
                  std::initializer_list<CString> formats) {
    // 1200 ids make batches of 500, 500 and 200. All formats run for one batch before the next
    // begins, and an empty list succeeds without running a statement.
    for (size_t first = 0; first < ids.size(); first += kIdsPerStatement) {
        CString batch;
        for (size_t i = first; i < ids.size() && i < first + kIdsPerStatement; ++i)
            AddToCommaList(batch, FormatLongText(ids[i]));
        for (const CString& format : formats) {
            CString sql;
            // The ids were made from numbers and can go into the text; the type key is free text
            // and is bound instead.
            sql.Format(format.GetString(), batch.GetString());
            if (!database.ExecuteBound(sql, {std::string(typeKey.GetString())}))
                return false;
        }
    }
    return true;
}

// A waiting order's row has the failed runs in nRuns; beside it, a row for each print step a
// stopped run did for the order holds the step as a negative nRuns.
constexpr long kPickingListPrinted = -1;
constexpr long kPackingListsPrinted = -2;
constexpr long kInvoicesPrinted = -3;

struct PrintedStep {
    long mark;
    CString PrintedOrderSteps::*ids;
};
// Writing and reading the marks both go through these pairs, so a new print step needs its mark
// and its list tied together here.
constexpr PrintedStep kPrintedSteps[] = {{kPickingListPrinted, &PrintedOrderSteps::pickingList},
                                         {kPackingListsPrinted, &PrintedOrderSteps::packingLists},
                                         {kInvoicesPrinted, &PrintedOrderSteps::invoices}};

// The statements in one write transaction of their own; false, rolled back, when one failed.
template <class Body> bool InTransaction(CDBAccess& database, Body&& body) {
    // A failed commit is treated like a failed body: both end in the rollback.
    if (!database.IsOpen() || !database.GetDatabase().BeginWriteTrans())
        return false;
    if (body() && database.GetDatabase().CommitTrans())
        return true;
    database.GetDatabase().Rollback();
    return false;
}

} // namespace

bool RecordOrderAwaitingSteps(CDBAccess& database, long orderSeq, const CString& typeKey) {
    const std::vector<CRecordset::Cell> key{static_cast<long long>(orderSeq),
                                            std::string(typeKey.GetString())};
    // The delete sets no condition on nRuns, so the old failure count and the print marks go
    // together before the new row is written.
    return database.ExecuteBound("DELETE FROM TOrderStepsWaiting WHERE nOrderSeq = ? AND sImportType = ?",
                                 key) &&
           database.ExecuteBound(
               "INSERT INTO TOrderStepsWaiting (nOrderSeq, sImportType, nRuns) VALUES (?, ?, 0)", key);
}

CString ReadOrdersAwaitingSteps(CDBAccess& database, const CString& typeKey) {
    const std::vector<CRecordset::Cell> type{std::string(typeKey.GetString())};
    // An order deleted since it was imported has nothing left to process.
    InTransaction(database, [&] {
        // The inner IS NOT NULL matters: in SQL, NOT IN is never true against a set that holds a
        // null, so a single null would keep every row. The outcome of this clean-up is not
        // checked, and the list is read even when it failed.
        return database.ExecuteBound(
            "DELETE FROM TOrderStepsWaiting WHERE sImportType = ? AND nOrderSeq NOT IN "
            "(SELECT nOrderSeq FROM TOrder WHERE nOrderSeq IS NOT NULL)",
            type, true);
    });
    std::vector<CStringArray> rows;
    // Without the test on nRuns, the rows for print marks would be listed as waiting orders too.
    if (!database.QueryRowsBound("SELECT nOrderSeq FROM TOrderStepsWaiting WHERE sImportType = ? AND nRuns "
                                 ">= 0 ORDER BY nOrderSeq",
                                 type, rows))
        return CString();
    CString ids;
    for (const CStringArray& row : rows)
        if (row.GetSize() > 0)
            AddToCommaList(ids, row[0]);
    // Merging with an empty list drops repeated ids and gives an empty list when the text is not a
    // valid one.
    return MergeOrderIdLists(ids, CString());
}

bool RemoveOrdersAwaitingSteps(CDBAccess& database, const CString& typeKey, const CString& orderIds) {
    const std::vector<long> ids = SplitIds(orderIds);
    if (ids.empty())
        return false;
    return InTransaction(database, [&] {
        return RunInBatches(database, typeKey, ids,
                            {"DELETE FROM TOrderStepsWaiting WHERE sImportType = ? AND nOrderSeq IN (%s)"});
    });
}

CString CountFailedOrderSteps(CDBAccess& database, const CString& typeKey, const CString& orderIds) {
    const std::vector<long> ids = SplitIds(orderIds);
    if (ids.empty())
        return CString();
    CString givenUp;
    const bool counted = InTransaction(database, [&] {
        // Only waiting rows count up. Adding 1 to a mark would turn -1 into 0, a waiting order,
        // and -3 into the mark of another step.
        if (!RunInBatches(
                database, typeKey, ids,
                {"UPDATE TOrderStepsWaiting SET nRuns = nRuns + 1 WHERE sImportType = ? AND nRuns >= 0 "
                 "AND nOrderSeq IN (%s)"}))
            return false;
        std::vector<CStringArray> rows;
        CString sql;
        // With a limit of 3, a row at 2 has just become 3 and is given up. The test covers all
        // rows of the type, not only the ids counted above.
        sql.Format("SELECT nOrderSeq FROM TOrderStepsWaiting WHERE sImportType = ? AND nRuns >= %ld ORDER BY "
                   "nOrderSeq",
                   kOrderStepsRunLimit);
        if (!database.QueryRowsBound(sql, {std::string(typeKey.GetString())}, rows))
            return false;
        for (const CStringArray& row : rows)
            if (row.GetSize() > 0)
                AddToCommaList(givenUp, row[0]);
        // Deletes by order id, not by nRuns alone, so that the print marks of an order given up go
        // with its waiting row.
        sql.Format("DELETE FROM TOrderStepsWaiting WHERE sImportType = ? AND nOrderSeq IN (SELECT nOrderSeq "
                   "FROM TOrderStepsWaiting WHERE sImportType = ? AND nRuns >= %ld)",
                   kOrderStepsRunLimit);
        const std::string type(typeKey.GetString());
        return database.ExecuteBound(sql, {type, type});
    });
    // After a rollback the rows are still there, so ids already collected are not reported as
    // given up.
    return counted ? givenUp : CString();
}

bool RecordStepsPrinted(CDBAccess& database, const CString& typeKey, const PrintedOrderSteps& printed) {
    return InTransaction(database, [&] {
        for (const PrintedStep& step : kPrintedSteps) {
            CString deleteFormat;
            // This Format fills in the mark and turns %%s into %s, which RunInBatches later
            // replaces with the ids.
            deleteFormat.Format("DELETE FROM TOrderStepsWaiting WHERE sImportType = ? AND nRuns = %ld AND "
                                "nOrderSeq IN (%%s)",
                                step.mark);
            // Only for an order still waiting: a mark alone would be taken up by no run.
            CString insertFormat;
            insertFormat.Format(
                "INSERT INTO TOrderStepsWaiting (nOrderSeq, sImportType, nRuns) SELECT "
                "nOrderSeq, sImportType, %ld FROM TOrderStepsWaiting WHERE sImportType = ? AND "
                "nRuns >= 0 AND nOrderSeq IN (%%s)",
                step.mark);
            // The delete runs before the insert, so recording the same print twice leaves one
            // mark. A step with an empty list passes as success.
            if (!RunInBatches(database, typeKey, SplitIds(printed.*step.ids), {deleteFormat, insertFormat}))
                return false;
        }
        return true;
    });
}

PrintedOrderSteps ReadStepsPrinted(CDBAccess& database, const CString& typeKey) {
    PrintedOrderSteps printed;
    std::vector<CStringArray> rows;
    if (!database.QueryRowsBound("SELECT nOrderSeq, nRuns FROM TOrderStepsWaiting WHERE sImportType = ? AND "
                                 "nRuns < 0 ORDER BY nOrderSeq",
                                 {std::string(typeKey.GetString())}, rows))
        return printed;
    for (const CStringArray& row : rows) {
        if (row.GetSize() < 2)
            continue;
        // An order with two printed steps has two rows and so enters two lists.
        for (const PrintedStep& step : kPrintedSteps)
            if (AfxAtol(row[1]) == step.mark)
                AddToCommaList(printed.*step.ids, row[0]);
    }
    return printed;
}

// An empty or invalid second list leaves nothing out. Repeats in the first list are kept.
CString OrderIdsNotIn(const CString& ids, const CString& except) {
    const std::vector<long> left = SplitIds(except);
    const std::set<long> passedOver(left.begin(), left.end());
    CString kept;
    for (long id : SplitIds(ids))
        if (passedOver.count(id) == 0)
            AddToCommaList(kept, FormatLongText(id));
    return kept;
}

CString MergeOrderIdLists(const CString& first, const CString& second) {
    CString merged;
    // Remembers the ids already taken: "5,3" and "3,8" give "5,3,8".
    std::set<long> seen;
    for (const CString& list : {first, second})
        for (long id : SplitIds(list))
            if (seen.insert(id).second)
                AddToCommaList(merged, FormatLongText(id));
    return merged;
}
