/*
 * Keeps one order's lines and totals in memory, applies changes to them and writes the result to
 * TOrder and TOrderLine. Load fills the slots and amounts; adding, editing and removing lines
 * change a slot and pass the difference to ApplyLineTotals, which reworks the totals and their
 * texts, while ApplyAmountEdits does the same for typed insurance and P&P. A slot's nOrderLineSeq
 * and bChanged carry its state to Save, which runs WriteOrder on a copy of the slots inside a
 * transaction and takes that copy over once it has committed. The free functions at the end turn
 * window texts into slots and back, and mark an order paid without using the editor.
 */
#include "Main/orders/OrderLinesEditor.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderItemRec.h"
#include "Common/Database/OrderLineDetail.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderTotals.h"
#include "Main/orders/BulkAddRows.h"
#include "Main/orders/OrderItemValues.h"
#include "Main/orders/OrderStock.h"
#include "Platform/Db/DBException.h"

#include <cstdlib>
#include <map>
#include <utility>

CString g_sWizardInvoiceNumber;
bool g_bOrderLinesPageChanged = false;

namespace {

// The stock of an edited order moves as the stock of an order of the native file type.
constexpr long kEditedOrderStockType = 6;

// Brings amounts to two decimals before they are compared or bound, so that remainders of floating
// point arithmetic neither count as a difference nor reach a column.
double R2(double value) {
    return RoundTo2Decimals(value);
}

// What a line adds to the order's count of items: a discount counts none.
long Items(const OrderLineSlot& line) {
    return IsDiscountLine(line.sItemID) ? 0 : line.nQty;
}

// Rounded per line, so a quantity of 3 at 1.25 gives 3.75. Adding, editing and removing a line go
// through the same rounding, so a removal takes off what the addition put on.
double Goods(const OrderLineSlot& line) {
    return R2(line.nQty * line.dPrice);
}

// Parameters are bound by position: the list in WriteOrder must keep this order, with the order
// key last. The payment status and the amount paid are not among the columns, so saving leaves
// them to kPartPaidSql.
const char kOrderSql[] = "UPDATE [TOrder] SET [sPurchaseOrderNum] = ?, [sInvoiceNumber] = ?, "
                         "[sPaymentMethod] = ?, [dInsurance] = ?, "
                         "[dInsuranceTax] = ?, [dTotalTax] = ?, [dGrandTotal] = ?, [dTotalPnP] = ?, "
                         "[dTotalPnPTax] = ?, [dSubTotal] = ?, "
                         "[dSubTotalTax] = ?, [nTotalItems] = ?, [dWeight] = ?, [sOrderDate] = ?, "
                         "[nColourSeq] = ? where [nOrderSeq] = ?";
const char kCurrencySql[] = "UPDATE [TOrder] SET [sCurrency] = ? where [nOrderSeq] = ?";
// Compares with the dGrandTotal stored in the row, so it must run after kOrderSql has written the
// new total.
const char kPartPaidSql[] =
    "UPDATE [TOrder] SET [TOrder].[nPaymentStatus] = 9 WHERE [TOrder].[nPaymentStatus] = 10 AND "
    "[TOrder].[dTotalPaid] <> [TOrder].[dGrandTotal] AND [nOrderSeq] = ?";
// nProductSeq goes in as 0 here and in the update below; WriteOrder calls LinkOrderLinesToProducts
// once all lines are written. The parameters after dTotal are the order key, the line key, the
// weight and the shipped count.
const char kLineInsertSql[] =
    "INSERT INTO [TOrderLine] (sItemID,sItemTitle,sSKU,nQty,dPrice,dVAT,dTax,dPnP,dPnPTax,dTotal,nOrderSeq,"
    "nOrderLineSeq,nProductSeq,dWeight,nShipped,sTransID) values(?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,'')";
const char kLineUpdateSql[] =
    "UPDATE [TOrderLine] SET sItemID = ?,sItemTitle = ?,sSKU = ?,nQty = ?,dPrice = ?,dVAT = ?,dTax = ?,dPnP "
    "= ?,"
    "dPnPTax = ?,dTotal = ?, nProductSeq = 0, dWeight = ?,nShipped = ? where [nOrderLineSeq] = ?";
const char kLineDeleteSql[] = "DELETE FROM [TOrderLine] where [nOrderLineSeq] = ?";
const char kHighestLineKeySql[] = "SELECT MAX(nOrderLineSeq) FROM TOrderLine";

using Cell = CRecordset::Cell;

Cell LineTextCell(const CString& text) {
    return text.str();
}

Cell Whole(long value) {
    return static_cast<long long>(value);
}

// The first ten parameters of both the insert and the update, in the order of their columns. The
// two statements differ after dTotal, so the caller appends the rest itself.
std::vector<Cell> LineCells(const OrderLineSlot& line) {
    return {LineTextCell(line.sItemID), LineTextCell(line.sItemTitle), LineTextCell(line.sSKU), Whole(line.nQty), R2(line.dPrice),
            R2(line.dVAT),      R2(line.dTax),         R2(line.dPnP),   R2(line.dPnPTax), R2(line.dTotal)};
}

// Joins with a comma only when both sides hold something: "12" and "15" give "12,15", and a line
// that returned no ids leaves no stray comma.
CString AppendIds(const CString& list, const CString& ids) {
    if (ids.IsEmpty())
        return list;
    return list.IsEmpty() ? ids : list + "," + ids;
}

} // namespace

// Works on the text, not the amount, so the digits come through untouched. A text without a digit
// or a point loses all its characters and comes back as the symbol, after a minus if it held one.
CString WithCurrencySymbol(const CString& text, const CString& symbol) {
    // A sign stays before the symbol, as money is written: "-£1.50" becomes "-$1.50".
    const std::string& bytes = text.str();
    size_t start = 0;
    bool negative = false;
    // Skips bytes up to the first digit or point, so a symbol of several bytes is dropped whole. A
    // minus on either side of the symbol is remembered: "£-1.50" also gives "-$1.50".
    for (; start < bytes.size() && CString("0123456789.").Find(bytes[start]) < 0; ++start)
        negative = negative || bytes[start] == '-';
    return (negative ? "-" : "") + symbol + CString(bytes.substr(start).c_str());
}

// Both currencies start equal, because WriteOrder writes sCurrency only when they differ.
COrderLinesEditor::COrderLinesEditor(const CString& symbol)
    : m_Formatter(symbol), m_sCurrency(symbol), m_sLoadedCurrency(symbol) {}

// Reads in two passes: the first takes the order's own columns and the line keys in sorted order,
// the second the full lines. The amounts go through locals, so that a new order, a read order and
// a failed read all end in the same calculation of totals.
bool COrderLinesEditor::Load(CDBAccess& database, const CString& orderCondition, long orderSeq) {
    m_nOrderSeq = orderSeq;
    m_Lines.clear();
    double insurance = 0;
    double pnp = 0;
    double grandTotal = 0;
    double paid = 0;
    long status = 6;
    bool read = true;
    m_dInsuranceTax = m_dTotalPnPTax = m_dSubTotalTax = m_dTotalTax = 0;
    if (orderCondition != kNewOrderCondition) {
        try {
            COrderLineDetail detail(&database.GetDatabase());
            detail.m_strFilter.Format("TOrderLine.nOrderSeq = TOrder.nOrderSeq AND %s", orderCondition);
            detail.m_strSort = "TOrderLine.nOrderLineSeq";
            detail.Open();
            std::vector<long> keys;
            long storedOrder = orderSeq;
            for (; !detail.IsEOF(); detail.MoveNext()) {
                // The order's columns repeat on each joined row, so they are taken from the first
                // row alone; later rows add only their line key.
                if (keys.empty()) {
                    storedOrder = detail.m_nOrderSeq;
                    m_dInsuranceTax = detail.m_dInsuranceTax;
                    m_dTotalPnPTax = detail.m_dTotalPnPTax;
                    m_dSubTotalTax = detail.m_dSubTotalTax;
                    // The stored total tax is not read: it is worked out from its parts.
                    m_dTotalTax = detail.m_dSubTotalTax + detail.m_dTotalPnPTax + detail.m_dInsuranceTax;
                    insurance = detail.m_dInsurance;
                    pnp = detail.m_dTotalPnP;
                    grandTotal = detail.m_dGrandTotal;
                    paid = detail.m_dTotalPaid;
                    status = detail.m_nPaymentStatus;
                    m_sPurchaseOrderNum = detail.m_sPurchaseOrderNum;
                    m_sOrderDate = detail.m_sOrderDate;
                    m_sOrderDateText = FormatStoredDate(detail.m_sOrderDate, true);
                    m_sInvoiceNumber = detail.m_sInvoiceNumber;
                    m_sPaymentMethod = detail.m_sPaymentMethod;
                    m_nTotalItems = detail.m_nTotalItems;
                    m_dWeight = detail.m_dWeight;
                    m_nColourSeq = detail.m_nColourSeq;
                    m_sSalesNum = detail.m_sSalesNum;
                    m_Formatter.SetSymbol(detail.m_sCurrency);
                    // Setting both together marks the currency as unchanged. A later AddLine or
                    // ChangeCurrency moves m_sCurrency alone, and the difference makes the save
                    // write it.
                    m_sCurrency = m_sLoadedCurrency = detail.m_sCurrency;
                }
                keys.push_back(detail.m_nOrderLineSeq);
            }
            detail.Close();

            std::map<long, OrderLineSlot> stored;
            COrderItemRec items(&database.GetDatabase());
            items.m_strFilter.Format("[nOrderSeq] = %ld", storedOrder);
            items.Open();
            for (; !items.IsEOF(); items.MoveNext()) {
                OrderLineSlot& line = stored[items.m_nOrderLineSeq];
                line.sItemID = items.m_sItemID;
                line.sItemTitle = items.m_sItemTitle;
                line.sSKU = items.m_sSKU;
                // nLoadedQty stays at the stored quantity while nQty follows the edits; for an
                // updated line the save moves stock by the difference.
                line.nQty = line.nLoadedQty = items.m_nQty;
                line.nShipped = items.m_nShipped;
                line.dPrice = items.m_dPrice;
                line.dVAT = items.m_dVAT;
                line.dTax = items.m_dTax;
                line.dPnP = items.m_dPnP;
                line.dPnPTax = items.m_dPnPTax;
                line.dTotal = items.m_dTotal;
                line.dWeight = items.m_dWeight;
                line.nOrderLineSeq = items.m_nOrderLineSeq;
            }
            items.Close();
            // Keeps the order of the first pass. Looking up with find instead of [] means a key
            // that the second pass did not return is skipped and does not become a blank line.
            for (long key : keys) {
                auto found = stored.find(key);
                if (found != stored.end())
                    m_Lines.push_back(found->second);
            }
        } catch (CDBException& e) {
            database.ReportDbError("Reading the order's lines", e);
            m_Lines.clear();
            read = false;
            // Puts the amounts back to their starting values, since the first pass may have filled
            // them before the error; the totals below then come out as zero.
            insurance = pnp = grandTotal = paid = 0;
            status = 6;
            m_dInsuranceTax = m_dTotalPnPTax = m_dSubTotalTax = m_dTotalTax = 0;
        }
    }
    // The subtotal is summed from the lines and not read from the order. Lines of 10.00 and 5.50
    // with P&P of 3.00 and no insurance give a net total of 18.50, whatever grand total is stored.
    m_dSubTotal = 0;
    for (const OrderLineSlot& line : m_Lines)
        m_dSubTotal += line.dTotal;
    m_dInsurance = insurance;
    m_dTotalPnP = pnp;
    m_dGrandTotal = grandTotal;
    m_dTotalPaid = paid;
    m_nPaymentStatus = status;
    m_dNetTotal = insurance + pnp + m_dSubTotal;
    // Right after reading, the grand total shown is the stored one, even where it does not add up.
    RefreshTotalTexts();
    m_sGrandTotalText = Money(grandTotal);
    RefreshOutstanding();
    m_bLinesChanged = false;
    m_bPageChanged = false;
    return read;
}

void COrderLinesEditor::RefreshTotalTexts() {
    m_sGrandTotalText = Money(m_dGrandTotal);
    m_sPnPText = Money(m_dTotalPnP);
    m_sNetTotalText = Money(m_dNetTotal);
    m_sTaxText = Money(m_dTotalTax);
    m_sSubTotalText = Money(m_dSubTotal);
    m_sInsuranceText = Money(m_dInsurance);
}

// Depends on m_dGrandTotal, m_dTotalPaid and m_nPaymentStatus, so it has to run after the grand
// total is set.
void COrderLinesEditor::RefreshOutstanding() {
    m_sOutstandingText = Money(OutstandingAmount());
    CString code;
    code.Format("%d", static_cast<int>(ShownPaymentStatus()));
    m_sPaymentStatusText = GetPaymentStatusText(code, false);
}

// Negative when more was paid than the order now costs: a total of 50.00 with 60.00 paid gives
// -10.00.
double COrderLinesEditor::OutstandingAmount() const {
    return R2(m_dGrandTotal - m_dTotalPaid);
}

// With status 10 and 50.00 paid, a total of 60.00 shows 9, while 50.004 rounds to 50.00 and still
// shows 10. m_nPaymentStatus itself is left alone, so bringing the total back to 50.00 shows 10
// again.
long COrderLinesEditor::ShownPaymentStatus() const {
    // The save's own rule: an order paid in full whose total no longer matches what was paid is
    // paid in part; nothing here makes an order paid.
    if (m_nPaymentStatus == 10 && R2(m_dGrandTotal) != R2(m_dTotalPaid))
        return 9;
    return m_nPaymentStatus;
}

// A sign of -1 takes the line out of the totals. The rate is passed without the sign because it is
// not an amount, and 0 extra slots says that no slot was just appended.
void COrderLinesEditor::ApplyLine(const OrderLineSlot& line, double sign) {
    ApplyLineTotals(sign * Goods(line), sign * line.dTax, sign * line.dPnP, sign * line.dPnPTax,
                    sign * line.dWeight, line.dVAT, 0);
}

// Does not test the line limit itself; the caller asks CanAddLines first.
int COrderLinesEditor::AddLine(const OrderLineSlot& line, const CString& dialogSymbol) {
    // Removed lines still occupy slots, so an order whose lines were all removed keeps its symbol
    // and does not take the window's.
    if (m_Lines.empty()) {
        m_Formatter.SetSymbol(dialogSymbol);
        m_sCurrency = dialogSymbol;
    }
    OrderLineSlot added = line;
    // Key 0 makes the save insert the line, whatever key the given slot carried.
    added.nOrderLineSeq = 0;
    added.nLoadedQty = 0;
    added.bChanged = true;
    m_Lines.push_back(added);
    m_bPageChanged = m_bLinesChanged = true;
    m_nTotalItems += Items(added);
    // The new slot is not counted yet when the common rate is looked for.
    ApplyLineTotals(Goods(added), added.dTax, added.dPnP, added.dPnPTax, added.dWeight, added.dVAT, 1);
    // ApplyLineTotals leaves the insurance text as it was, so it is formatted here to carry the
    // symbol that a first line may just have set.
    m_sInsuranceText = Money(m_dInsurance);
    return GetLineCount() - 1;
}

// Copies field by field and leaves out nOrderLineSeq and nLoadedQty: the save needs the slot's own
// key to choose between insert and update, and the loaded quantity to work out the stock
// difference. An index out of range throws from at().
void COrderLinesEditor::EditLine(int index, const OrderLineSlot& edited) {
    OrderLineSlot& line = m_Lines.at(static_cast<size_t>(index));
    // A copy and not a reference, because the slot is overwritten before the differences are
    // taken.
    const OrderLineSlot old = line;
    // Taken with the old item code, since an edit can turn a line into a discount or back. With 10
    // items in the order and a line going from 3 to 5, this is 7 and the new count 12.
    const long itemsWithout = m_nTotalItems - Items(old);
    line.sItemID = edited.sItemID;
    line.sItemTitle = edited.sItemTitle;
    line.sSKU = edited.sSKU;
    line.nQty = edited.nQty;
    line.nShipped = edited.nShipped;
    line.dPrice = edited.dPrice;
    line.dVAT = edited.dVAT;
    line.dTax = edited.dTax;
    line.dPnP = edited.dPnP;
    line.dPnPTax = edited.dPnPTax;
    line.dTotal = edited.dTotal;
    line.dWeight = edited.dWeight;
    line.bChanged = true;
    m_bPageChanged = m_bLinesChanged = true;
    m_nTotalItems = itemsWithout + Items(line);
    // Passes differences, not whole amounts: going from 2 to 3 at 10.00 adds 10.00 of goods. Must
    // come after the slot is updated, because ApplyLineTotals compares the rates held in the
    // slots.
    ApplyLineTotals(R2(line.nQty * line.dPrice - Goods(old)), R2(line.dTax - old.dTax),
                    R2(line.dPnP - old.dPnP), R2(line.dPnPTax - old.dPnPTax), R2(line.dWeight - old.dWeight),
                    line.dVAT, 0);
}

int COrderLinesEditor::PostageHeir(int index) const {
    const OrderLineSlot& line = m_Lines.at(static_cast<size_t>(index));
    if (line.dPnP == 0 && line.dPnPTax == 0)
        return -1;
    // Skips lines with a negative key or kAddedThenRemoved; P&P given to one of those would leave
    // the order with it at the save.
    for (int other = 0; other < GetLineCount(); ++other) {
        const long key = m_Lines[static_cast<size_t>(other)].nOrderLineSeq;
        if (other != index && key >= 0 && key != kAddedThenRemoved)
            return other;
    }
    return -1;
}

// The slot stays in place, so the indexes of the other lines do not move. The index must name a
// line still in the order: negating a key a second time would bring the line back.
void COrderLinesEditor::RemoveLine(int index) {
    const int heir = PostageHeir(index);
    OrderLineSlot& line = m_Lines.at(static_cast<size_t>(index));
    // A stored key 42 becomes -42, which tells the save which row to delete. Zero cannot be
    // negated into a mark, so an unsaved line gets kAddedThenRemoved and the save passes over it.
    line.nOrderLineSeq = line.nOrderLineSeq == 0 ? kAddedThenRemoved : -line.nOrderLineSeq;
    line.bChanged = true;
    m_nTotalItems -= Items(line);
    m_bPageChanged = m_bLinesChanged = true;
    // Without an heir the line either has no P&P, and subtracting it changes nothing, or it was
    // the last one in the order, and its P&P goes with it.
    if (heir < 0) {
        ApplyLine(line, -1);
        return;
    }
    OrderLineSlot& kept = m_Lines[static_cast<size_t>(heir)];
    kept.dPnP = R2(kept.dPnP + line.dPnP);
    kept.dPnPTax = R2(kept.dPnPTax + line.dPnPTax);
    kept.bChanged = true;
    // P&P is passed as 0 because it only moved to another line. The heir must be marked as changed
    // above, or the save would not write its new P&P.
    ApplyLineTotals(-Goods(line), -line.dTax, 0, 0, -line.dWeight, line.dVAT, 0);
}

// Goes on through the rows after the limit to count them: with 195 slots in use, 8 rows give 5
// added and 3 left out. Unlike AddLine it takes no symbol, so the editor's current one stays.
int COrderLinesEditor::BulkAdd(const std::vector<OrderLineSlot>& rows) {
    int leftOut = 0;
    for (const OrderLineSlot& row : rows) {
        if (!CanAddLines()) {
            ++leftOut;
            continue;
        }
        OrderLineSlot added = row;
        added.nOrderLineSeq = 0;
        added.nLoadedQty = 0;
        added.bChanged = true;
        m_Lines.push_back(added);
        m_bPageChanged = m_bLinesChanged = true;
        m_nTotalItems += Items(added);
        ApplyLineTotals(Goods(added), added.dTax, added.dPnP, added.dPnPTax, added.dWeight, added.dVAT, 1);
    }
    return leftOut;
}

// Takes signed differences and must be called after the slot itself was changed. Amounts are added
// up unrounded here and rounded when they are compared or saved.
void COrderLinesEditor::ApplyLineTotals(double goods, double goodsTax, double pnp, double pnpTax,
                                        double weight, double vatRate, int extraSlots) {
    // An edit that touches only texts or the shipped count ends here, so no total is reworked and
    // a stored grand total that does not add up stays as read.
    if (goods == 0 && goodsTax == 0 && pnp == 0 && pnpTax == 0 && weight == 0)
        return;
    m_dWeight += weight;
    m_dSubTotal += goods;
    m_dSubTotalTax += goodsTax;
    // Lines that all share one rate take their goods tax from the subtotal, not from the sum of
    // their rounded taxes. Removed lines still count: they stay in the table until the save.
    const int counted = GetLineCount() - extraSlots;
    // The first line of an order, with one slot of which one is extra, keeps the tax it came with.
    // From the second on, the rates of all slots are compared, the new one included.
    if (counted > 0) {
        bool common = true;
        for (int i = 1; i < GetLineCount() && common; ++i)
            common = m_Lines[static_cast<size_t>(i)].dVAT == m_Lines[0].dVAT;
        if (common) {
            // Three lines of 0.99 at 20% carry 0.20 tax each, 0.60 together, but 20% of 2.97 is
            // 0.594. These differ once rounded, 0.59 against 0.60, so the figure from the subtotal
            // replaces the sum.
            const double tax = vatRate * m_dSubTotal * 0.01;
            if (R2(tax) != R2(m_dSubTotalTax))
                m_dSubTotalTax = tax;
        }
    }
    m_dTotalPnP += pnp;
    m_dTotalPnPTax += pnpTax;
    m_dTotalTax = (m_dSubTotalTax + m_dInsuranceTax) + m_dTotalPnPTax;
    m_dNetTotal = (m_dInsurance + m_dSubTotal) + m_dTotalPnP;
    m_dGrandTotal = m_dNetTotal + m_dTotalTax;
    // RefreshTotalTexts would overwrite an insurance that was typed but not yet taken by
    // ApplyAmountEdits, so the text is put back afterwards.
    const CString insurance = m_sInsuranceText;
    RefreshTotalTexts();
    m_sInsuranceText = insurance;
    RefreshOutstanding();
}

// Takes insurance first, then P&P, each only if its text differs from the amount held.
// m_bPageChanged is not touched here; the caller learns of a change from the return value.
bool COrderLinesEditor::ApplyAmountEdits() {
    bool changed = false;
    // A changed amount keeps the tax rate it had; one that was 0 takes the order's ratio of goods
    // tax to total before tax.
    auto rateOf = [&](double amount, double tax) {
        if (amount != 0)
            return tax / amount;
        if (m_dSubTotalTax > 0)
            return m_dSubTotalTax / m_dNetTotal;
        return 0.0;
    };
    const double insurance = TextAmount(m_sInsuranceText);
    if (insurance != m_dInsurance) {
        // The tax must be worked out before m_dInsurance is replaced, because the rate comes from
        // the old pair of amount and tax.
        m_dInsuranceTax = R2(rateOf(m_dInsurance, m_dInsuranceTax) * insurance);
        m_dTotalTax = (m_dSubTotalTax + m_dTotalPnPTax) + m_dInsuranceTax;
        m_dInsurance = insurance;
        m_dNetTotal = (m_dSubTotal + m_dTotalPnP) + insurance;
        m_dGrandTotal = m_dNetTotal + m_dTotalTax;
        m_sInsuranceText = Money(m_dInsurance);
        m_sTaxText = Money(m_dTotalTax);
        m_sGrandTotalText = Money(m_dGrandTotal);
        m_sNetTotalText = Money(m_dNetTotal);
        changed = true;
    }
    const double pnp = TextAmount(m_sPnPText);
    if (pnp != m_dTotalPnP) {
        // Sees the net total that the insurance step may just have raised. If 5.00 of insurance
        // brought it from 100.00 to 105.00, a P&P that was 0 takes 20.00 / 105.00 as its rate, and
        // 10.00 gets 1.90.
        m_dTotalPnPTax = R2(rateOf(m_dTotalPnP, m_dTotalPnPTax) * pnp);
        m_dTotalTax = (m_dSubTotalTax + m_dInsuranceTax) + m_dTotalPnPTax;
        m_dTotalPnP = pnp;
        m_dNetTotal = (m_dSubTotal + m_dInsurance) + pnp;
        m_dGrandTotal = m_dNetTotal + m_dTotalTax;
        m_sPnPText = Money(m_dTotalPnP);
        m_sTaxText = Money(m_dTotalTax);
        m_sGrandTotalText = Money(m_dGrandTotal);
        m_sNetTotalText = Money(m_dNetTotal);
        changed = true;
    }
    if (changed)
        RefreshOutstanding();
    return changed;
}

// Works on a full copy, so the amounts and texts of this editor stay as they are and the user's
// typing is not reformatted under the cursor.
COrderLinesEditor COrderLinesEditor::WithAmountsTyped() const {
    COrderLinesEditor typed = *this;
    typed.ApplyAmountEdits();
    return typed;
}

// Changes the symbol and converts no amount. The texts are altered in place and not formatted
// anew, so an insurance or P&P still being typed keeps its digits.
bool COrderLinesEditor::ChangeCurrency(const CString& currency) {
    if (!IsSingleCharacter(currency))
        return false;
    m_sCurrency = currency;
    m_Formatter.SetSymbol(currency);
    for (CString* text : {&m_sGrandTotalText, &m_sPnPText, &m_sNetTotalText, &m_sTaxText, &m_sSubTotalText,
                          &m_sInsuranceText, &m_sOutstandingText})
        *text = WithCurrencySymbol(*text, currency);
    m_bPageChanged = true;
    return true;
}

// WriteOrder gets a copy of the slots because it puts new keys into them. After a rollback m_Lines
// still has its zeros, and a second attempt inserts those lines again.
bool COrderLinesEditor::Save(CDBAccess& database, long colour, CString& outOfStockIds) {
    std::vector<OrderLineSlot> lines = m_Lines;
    CString outOfStock;
    // Cleared first, so that an error reported by earlier work cannot fail this save; after it, a
    // set flag means that one of these statements failed.
    database.m_bErrorReported = false;
    if (!database.IsOpen() || !database.GetDatabase().BeginWriteTrans())
        return false;
    bool written = false;
    try {
        written = WriteOrder(database, colour, lines, outOfStock) && !database.m_bErrorReported;
    } catch (CDBException& e) {
        database.ReportDbError("Saving the order", e);
    }
    if (written)
        written = database.GetDatabase().CommitTrans() != FALSE;
    if (!written) {
        // A failed commit may already have ended the transaction, so the rollback asks first.
        if (database.GetDatabase().IsTransactionPending())
            database.GetDatabase().Rollback();
        return false;
    }
    // The editor now stands for the order as stored.
    m_Lines.clear();
    for (OrderLineSlot& line : lines) {
        // Lines whose rows were deleted, and those that never had one, give up their slots now, so
        // indexes held from before the save no longer fit.
        if (line.nOrderLineSeq < 0 || line.nOrderLineSeq == kAddedThenRemoved)
            continue;
        // The quantity just saved becomes the base for the next stock difference; without this, a
        // second save would move the same stock again.
        line.nLoadedQty = line.nQty;
        line.bChanged = false;
        m_Lines.push_back(line);
    }
    m_sLoadedCurrency = m_sCurrency;
    m_bPageChanged = false;
    outOfStockIds = outOfStock;
    return true;
}

// Returns false at the first failed step and leaves the rollback to Save. The lines come last but
// for the order's derived columns, which need the rows in their final state.
bool COrderLinesEditor::WriteOrder(CDBAccess& database, long colour, std::vector<OrderLineSlot>& lines,
                                   CString& outOfStockIds) {
    const Cell order = Whole(m_nOrderSeq);
    if (!database.ExecuteBound(kOrderSql,
                               {LineTextCell(m_sPurchaseOrderNum), LineTextCell(m_sInvoiceNumber),
                                LineTextCell(m_sPaymentMethod), R2(m_dInsurance), R2(m_dInsuranceTax),
                                R2(m_dTotalTax), R2(m_dGrandTotal), R2(m_dTotalPnP), R2(m_dTotalPnPTax),
                                R2(m_dSubTotal), R2(m_dSubTotalTax), Whole(m_nTotalItems), R2(m_dWeight),
                                LineTextCell(m_sOrderDate), Whole(colour), order}))
        return false;
    if (m_sCurrency != m_sLoadedCurrency &&
        !database.ExecuteBound(kCurrencySql, {LineTextCell(m_sCurrency), order}))
        return false;
    // A paid order whose total changed is paid only in part now; nothing here makes one paid.
    if (!database.ExecuteBound(kPartPaidSql, {order}))
        return false;
    COrderStock stock(database, false);
    for (OrderLineSlot& line : lines) {
        if (!line.bChanged || line.nOrderLineSeq == kAddedThenRemoved)
            continue;
        long stockChange = 0;
        bool done = false;
        if (line.nOrderLineSeq < 0) {
            // The key is made positive for the statement and negative again after it, because Save
            // recognises the removed slot by its sign.
            line.nOrderLineSeq = -line.nOrderLineSeq;
            done = database.ExecuteBound(kLineDeleteSql, {Whole(line.nOrderLineSeq)});
            line.nOrderLineSeq = -line.nOrderLineSeq;
            stockChange = -line.nQty;
        } else if (line.nOrderLineSeq == 0) {
            // The write lock has been held since the transaction began: no other program can take
            // the same key.
            const long highest = database.QueryLong(kHighestLineKeySql);
            line.nOrderLineSeq = (highest > 0 ? highest : 0) + 1;
            std::vector<Cell> cells = LineCells(line);
            cells.push_back(order);
            cells.push_back(Whole(line.nOrderLineSeq));
            cells.push_back(R2(line.dWeight));
            cells.push_back(Whole(line.nShipped));
            done = database.ExecuteBound(kLineInsertSql, cells);
            stockChange = line.nQty;
        } else {
            std::vector<Cell> cells = LineCells(line);
            cells.push_back(R2(line.dWeight));
            cells.push_back(Whole(line.nShipped));
            cells.push_back(Whole(line.nOrderLineSeq));
            done = database.ExecuteBound(kLineUpdateSql, cells);
            // From 5 down to 3 gives -2, and an edit that leaves the quantity alone gives 0.
            stockChange = line.nQty - line.nLoadedQty;
        }
        if (!done)
            return false;
        outOfStockIds = AppendIds(outOfStockIds, stock.ChangeLine(m_nOrderSeq, line.sSKU, line.sItemTitle,
                                                                  kEditedOrderStockType, stockChange));
        if (stock.Failed() || database.m_bErrorReported)
            return false;
    }
    // The results of these calls are not looked at here; an error that sets m_bErrorReported is
    // caught by Save, which then rolls everything back.
    UpdateOrderItemCount(database, m_nOrderSeq);
    DistributeOrderPnP(database, m_nOrderSeq, m_dTotalPnP, m_dTotalPnPTax);
    LinkOrderLinesToProducts(database, m_nOrderSeq, false);
    RecalculateOrderWeight(database, m_nOrderSeq, false);
    return true;
}

// The key stays 0 and bChanged false; AddLine or EditLine sets what the save needs. Quantity and
// rate are read up to the first character that does not fit, so a text without a leading number
// gives 0.
OrderLineSlot LineFromItemValues(const COrderItemValues& item) {
    OrderLineSlot line;
    line.sItemID = item.m_sItemCode;
    line.sItemTitle = item.m_sItemDesc;
    line.sSKU = item.m_sProductCode;
    line.nQty = std::atol(item.m_sItemQty);
    line.nShipped = std::atol(item.m_sShipped);
    line.dPrice = TextAmount(item.m_sItemPrice);
    line.dVAT = std::atof(item.m_sVatRate);
    line.dTax = TextAmount(item.m_sItemTax);
    line.dPnP = TextAmount(item.m_sItemPnP);
    line.dPnPTax = TextAmount(item.m_sItemPnPTax);
    line.dTotal = TextAmount(item.m_sItemTotal);
    line.dWeight = TextAmount(item.m_sItemWeight);
    return line;
}

// The row must be a valid index into the columns of the bulk rows; it is not checked here. As
// above, the slot is complete only once BulkAdd has taken it.
OrderLineSlot LineFromBulkRow(const CBulkAddRows& rows, int row) {
    OrderLineSlot line;
    line.sItemID = line.sSKU = rows.m_sCode[static_cast<size_t>(row)];
    line.sItemTitle = rows.m_sDescription[static_cast<size_t>(row)];
    line.nQty = std::atol(rows.m_sQty[static_cast<size_t>(row)]);
    line.dPrice = TextAmount(rows.m_sPrice[static_cast<size_t>(row)]);
    line.dVAT = std::atof(rows.m_sVatRate[static_cast<size_t>(row)]);
    line.dTax = TextAmount(rows.m_sTax[static_cast<size_t>(row)]);
    line.dPnP = TextAmount(rows.m_sPnP[static_cast<size_t>(row)]);
    line.dPnPTax = TextAmount(rows.m_sPnPTax[static_cast<size_t>(row)]);
    line.dTotal = TextAmount(rows.m_sLineTotal[static_cast<size_t>(row)]);
    line.dWeight = TextAmount(rows.m_sWeight[static_cast<size_t>(row)]);
    return line;
}

// The reverse of LineFromItemValues, for editing a line. The rate passes through two decimals, so
// a finer one comes back rounded.
void ItemValuesFromLine(const OrderLineSlot& line, const CCurrencyFormatter& formatter,
                        COrderItemValues& item) {
    item.m_sItemCode = line.sItemID;
    item.m_sItemDesc = line.sItemTitle;
    item.m_sProductCode = line.sSKU;
    item.m_sItemQty = LongToText(line.nQty);
    item.m_sShipped = LongToText(line.nShipped);
    item.m_sItemPrice = formatter.FormatAmount(line.dPrice, true, false);
    item.m_sItemTax = formatter.FormatAmount(line.dTax, true, false);
    item.m_sItemPnP = formatter.FormatAmount(line.dPnP, true, false);
    item.m_sItemPnPTax = formatter.FormatAmount(line.dPnPTax, true, false);
    item.m_sItemTotal = formatter.FormatAmount(line.dTotal, true, false);
    item.m_sVatRate.Format("%.2f", line.dVAT);
    item.m_sItemWeight = formatter.FormatAmount(line.dWeight, false, true);
    item.m_Currency.SetSymbol(formatter.GetSymbol());
    // The editor holds prices without tax and adds the tax on top in its totals, so the texts set
    // here are net.
    item.m_bPricesShownGross = false;
}

// Works on the stored order: the total paid becomes the dGrandTotal of the row, not a total still
// unsaved in an editor.
bool MarkOrderPaid(CDBAccess& database, long orderSeq, const CString& paymentDate, bool updateStockOnPaid,
                   double outstanding) {
    if (!database.IsOpen())
        return false;
    // Stock needs a transaction because two things must hold together; without stock to move, the
    // single update is enough.
    const bool moveStock = updateStockOnPaid && outstanding > 0;
    // The status is read under the write lock, so the stock follows only a payment this call made.
    const bool inTransaction = moveStock && database.GetDatabase().BeginWriteTrans();
    const bool wasPaid =
        inTransaction && database.QueryLong("SELECT nPaymentStatus FROM [TOrder] WHERE [nOrderSeq] = ?",
                                            {Whole(orderSeq)}) == 10;
    // The condition on the status leaves an order already paid untouched, so its first payment
    // date is kept.
    const bool paid = database.ExecuteBound(
        "UPDATE [TOrder] SET [TOrder].nPaymentStatus = 10, [TOrder].[sPaymentDate] = ?, "
        "[TOrder].[dTotalPaid] = "
        "[TOrder].[dGrandTotal] WHERE ((TOrder.nPaymentStatus <> 10) AND ((TOrder.[nOrderSeq]) = ?))",
        {LineTextCell(paymentDate), Whole(orderSeq)});
    if (!inTransaction)
        return paid;
    // An order that was already paid skips the stock, which would otherwise move twice. If the
    // stock cannot follow, the payment is rolled back with it.
    if (paid && !wasPaid && !COrderStock(database, true).FollowPayment({orderSeq}, true)) {
        database.GetDatabase().Rollback();
        return false;
    }
    if (paid)
        database.GetDatabase().CommitTrans();
    else
        database.GetDatabase().Rollback();
    return paid;
}
