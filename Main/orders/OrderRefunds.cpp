/*
 * Writes the note a refund leaves in an order's memo, and works back from such notes to the sum
 * refunded. Both directions share kRefundNoteStart, so changing that text would leave notes
 * already stored unfound.
 */
#include "Main/orders/OrderRefunds.h"

#include "Common/Database/DBAccess.h"
#include "Main/orders/OrderStock.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kRefundNoteStart[] = " (with refund ";

// The sales numbers of the refunds the memo's notes name, each once.
std::set<std::string> RefundNumbersInMemo(const std::string& memo) {
    std::set<std::string> numbers;
    size_t at = 0;
    while ((at = memo.find(kRefundNoteStart, at)) != std::string::npos) {
        // The array's size includes the closing zero, hence the minus 1.
        const size_t start = at + sizeof(kRefundNoteStart) - 1;
        size_t end = memo.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = memo.size();
        // The number runs to the bracket that ends the note's line: it may hold brackets itself.
        const size_t close = memo.rfind(')', end);
        // The search backwards can land on a bracket before the number when the note has none of
        // its own; such a note is skipped. "(with refund R(2))" gives "R(2)".
        if (close != std::string::npos && close > start)
            numbers.insert(memo.substr(start, close - start));
        at = start;
    }
    return numbers;
}

} // namespace

CString RefundedOrderNote(double amount, const CString& refundSalesNum) {
    CString note;
    note.Format("Refunded %.2f%s%s)", amount, kRefundNoteStart, refundSalesNum.GetString());
    return note;
}

double AmountRefunded(CDBAccess& database, long orderSeq) {
    CString memo;
    if (!database.QueryFirstBound("SELECT mNotes FROM TOrder WHERE nOrderSeq = ?",
                                  {static_cast<long long>(orderSeq)}, memo))
        return 0;
    double refunded = 0;
    for (const std::string& number : RefundNumbersInMemo(memo.str())) {
        std::vector<CStringArray> rows;
        if (!database.QueryRowsBound(
                "SELECT dGrandTotal FROM TOrder WHERE sSalesNum = ? AND nOrderType = ? AND "
                "(nState IS NULL OR nState <> 1)",
                {number, static_cast<long long>(kRefundOrderType)}, rows))
            return 0;
        // Refund totals are negative, so subtracting them gives a positive sum: -10.00 and -2.50
        // make 12.50.
        for (const CStringArray& row : rows)
            refunded -= std::atof(row[0]);
    }
    return refunded;
}
