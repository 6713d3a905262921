/*
 * Copies orders from the source site's database into the target's, each in a transaction of its
 * own. CopyOrders first sends an order through the importer's slots, which gives customers, order
 * and lines their numbers in the target. CarryWholeOrder then lays the stored columns over those
 * rows, as the slots know only part of them. CarriedTable builds the statements for this from the
 * schema and leaves out what each site numbers for itself. The slot pass must come first, since
 * most of the carrying is done by updates, which need the rows to exist.
 */
#include "Main/import/NativeImport.h"

#include "Common/Database/AllData.h"
#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/NativeImportColumns.h"
#include "Main/import/OrderImportShared.h"
#include "Main/orders/OrderStock.h"
#include "Platform/Afx/CRuntime.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Emptied first, because the one array serves invoice and delivery customer of each order in turn.
void CopyCustomer(CStringArray& slot, const CAllData::Customer& customer) {
    for (int i = 0; i < kCustomerSlots; ++i)
        slot[i].Empty();
    slot[kCustName] = customer.m_sName;
    slot[kCustTel] = customer.m_sTel;
    slot[kCustEmail] = customer.m_sEmail;
    slot[kCustAddress1] = customer.m_sAddress1;
    slot[kCustAddress2] = customer.m_sAddress2;
    slot[kCustAddress3] = customer.m_sAddress3;
    slot[kCustAddress4] = customer.m_sAddress4;
    slot[kCustCounty] = customer.m_sCounty;
    slot[kCustPostCode] = customer.m_sPostCode;
    slot[kCustCountry] = customer.m_sCountry;
    slot[kCustVATNumber] = customer.m_sVATNumber;
    slot[kCustBuyerID] = customer.m_sBuyerID;
    slot[kCustCompany] = customer.m_sCompany;
    slot[kCustFax] = customer.m_sFax;
}

// invoiceSeq and deliverySeq are the numbers the customers have in the target; the source's
// numbers could belong to other customers there. Amounts become two-decimal text here, and
// CarryWholeOrder later puts the stored values in their place.
void FillOrder(CStringArray& slot, const CAllData& rs, long invoiceSeq, long deliverySeq) {
    for (int i = 0; i < kOrderSlots; ++i)
        slot[i].Empty();
    slot[kOrderSalesSource] = rs.m_sSalesSource;
    slot[kOrderSalesNum] = rs.m_sSalesNum;
    slot[kOrderSubTotalTax] = MoneyText(rs.m_dSubTotalTax);
    slot[kOrderTotalPnP] = MoneyText(rs.m_dTotalPnP);
    slot[kOrderTotalPnPTax] = MoneyText(rs.m_dTotalPnPTax);
    slot[kOrderInsurance] = MoneyText(rs.m_dInsurance);
    slot[kOrderGrandTotal] = MoneyText(rs.m_dGrandTotal);
    slot[kOrderPaymentMethod] = rs.m_sPaymentMethod;
    slot[kOrderOrderDate] = rs.m_sOrderDate;
    slot[kOrderCheckoutDate] = rs.m_sCheckoutDate;
    slot[kOrderPaymentDate] = rs.m_sPaymentDate;
    slot[kOrderDispatchDate] = rs.m_sDispatchDate;
    slot[kOrderInvoiceDate] = rs.m_sInvoiceDate;
    slot[kOrderInvoiceNumber] = rs.m_sInvoiceNumber;
    slot[kOrderFeedbackLeft] = rs.m_sFeedbackLeft;
    slot[kOrderFeedbackReceived] = rs.m_sFeedbackReceived;
    slot[kOrderNotes] = rs.m_mNotes;
    slot[kOrderListedOn] = rs.m_sListedOn;
    slot[kOrderPostalService] = rs.m_sPostalService;
    slot[kOrderTransactionID] = rs.m_sTransactionID;
    slot[kOrderOrderID] = rs.m_sOrderID;
    slot[kOrderCurrency] = rs.m_sCurrency;
    slot[kOrderVATNumber] = rs.m_sVATNumber;
    slot[kOrderPaypalID] = rs.m_sPaypalID;
    slot[kOrderPurchaseOrderNum] = rs.m_sPurchaseOrderNum;
    slot[kOrderWeight] = MoneyText(rs.m_dWeight);
    slot[kOrderPaymentStatus] = FormatLongText(rs.m_nPaymentStatus);
    slot[kOrderShippedStatus] = FormatLongText(rs.m_nShippedStatus);
    slot[kOrderSubTotal] = MoneyText(rs.m_dSubTotal);
    slot[kOrderInvoiceSeq] = FormatLongText(invoiceSeq);
    slot[kOrderDeliverySeq] = FormatLongText(deliverySeq);
    slot[kOrderInsuranceTax] = MoneyText(rs.m_dInsuranceTax);
    slot[kOrderTotalItems] = FormatLongText(rs.m_nTotalItems);
    slot[kOrderFees] = MoneyText(rs.m_nFees);
    slot[kOrderTotalTax] = MoneyText(rs.m_dTotalTax);
    slot[kOrderShippingInstructions] = rs.m_sShippingInstructions;
    slot[kOrderColourSeq] = FormatLongText(rs.m_nColourSeq);
    slot[kOrderInvoiceStatus] = FormatLongText(rs.m_nInvoiceStatus);
    slot[kOrderPackingListStatus] = FormatLongText(rs.m_nPackingListStatus);
    slot[kOrderCourier] = rs.m_sCourier;
    slot[kOrderTrackingID] = rs.m_sTrackingID;
    slot[kOrderTrackingInfo] = rs.m_sTrackingInfo;
}

using Cell = CRecordset::Cell;

// The table's columns as the schema gives them, those named left out: the ids each site hands out
// itself. Both sites are at the schema's level once opened, so every other column is copied as it is
// stored.
struct CarriedTable {
    // In the schema's order, which is also the order of the cells in a selected row and of the
    // marks in the update and insert. All of them have to stay in step.
    std::vector<CString> columns;
    CString select;
    CString update;
    CString insert;

    // key: what the select picks rows by; rowKey: what the update and the insert name a row by.
    CarriedTable(const char* table, std::initializer_list<const char*> ids, const char* key,
                 const char* rowKey, const char* order = nullptr, const char* extra = nullptr) {
        // A column added to the schema is carried with no change here. If its value has a meaning
        // only within one site, it must be named in ids.
        for (const OrderSchemaColumn& column : GetOrderSchemaColumns()) {
            if (std::strcmp(column.table, table) != 0 ||
                std::any_of(ids.begin(), ids.end(),
                            [&](const char* id) { return std::strcmp(id, column.column) == 0; }))
                continue;
            columns.push_back(column.column);
        }
        // For a table T with key k and columns A and B this gives "UPDATE T SET A = ?, B = ? WHERE
        // k = ?" and "INSERT INTO T (k, A, B) VALUES (?, ?, ?)". The update binds its key last,
        // the insert first.
        CString names, assignments, marks;
        for (const CString& column : columns) {
            names += (names.IsEmpty() ? "" : ", ") + column;
            assignments += (assignments.IsEmpty() ? "" : ", ") + column + " = ?";
            marks += ", ?";
        }
        // The extra columns stand after the carried ones, so their cells begin at columns.size()
        // and can be cut off by count.
        select = "SELECT " + names + (extra ? CString(", ") + extra : CString()) + " FROM " + table +
                 " WHERE " + key + " = ?" + (order ? CString(" ORDER BY ") + order : CString());
        update = CString("UPDATE ") + table + " SET " + assignments + " WHERE " + rowKey;
        insert = CString("INSERT INTO ") + table + " (" + key + ", " + names + ") VALUES (?" + marks + ")";
    }
    // The place of a column in a selected row, or -1 when the schema lacks it or ids left it out.
    int Index(const char* name) const {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == name)
                return static_cast<int>(i);
        return -1;
    }
};

// The static is built at the first call and kept, so the schema is walked once for this table; the
// tables below do the same.
const CarriedTable& CarriedOrder() {
    // The customers' numbers come after the carried columns: each site numbers its own customers.
    static const CarriedTable table("TOrder",
                                    {"nOrderSeq", "ID", "nInvoiceSeq", "nDeliverySeq", "sImportDate"},
                                    "nOrderSeq", "nOrderSeq = ?", nullptr, "nInvoiceSeq, nDeliverySeq");
    return table;
}

const CarriedTable& CarriedLines() {
    // The product link is the target's own: the copy links each line to the target's products.
    // A line is named by its order too: a line number held twice must not reach another order's line.
    static const CarriedTable table("TOrderLine", {"nOrderSeq", "nOrderLineSeq", "nProductSeq"}, "nOrderSeq",
                                    "nOrderLineSeq = ? AND nOrderSeq = ?", "nOrderLineSeq");
    return table;
}

const CarriedTable& CarriedCustomer() {
    static const CarriedTable table("TCustomer", {"nCustSeq", "ID"}, "nCustSeq", "nCustSeq = ?");
    return table;
}

const CarriedTable& CarriedCustomValues() {
    static const CarriedTable table("TCustomValues", {"nOrderSeq"}, "nOrderSeq", "nOrderSeq = ?");
    return table;
}

// An order can have several rows here, so they are replaced by delete and insert, and the update
// is not used.
const CarriedTable& CarriedWaitingSteps() {
    static const CarriedTable table("TOrderStepsWaiting", {"nOrderSeq"}, "nOrderSeq", "nOrderSeq = ?");
    return table;
}

// A stored value as a slot holds it.
CString SlotText(const Cell& cell) {
    // A null cell, like a kind not named here, gives an empty slot.
    if (const auto* text = std::get_if<std::string>(&cell))
        return CString(*text);
    if (const auto* number = std::get_if<long long>(&cell))
        return FormatLongText(static_cast<long>(*number));
    if (const auto* amount = std::get_if<double>(&cell))
        return MoneyText(*amount);
    return CString();
}

// row must come from CarriedLines().select, because values are found by their place in that list.
// The order's number is passed in: the row does not hold it, and it has to be the target's.
void FillLine(CStringArray& slot, const std::vector<Cell>& row, long orderSeq) {
    const CarriedTable& line = CarriedLines();
    auto value = [&](const char* column) {
        const int index = line.Index(column);
        return index < 0 ? CString() : SlotText(row[static_cast<size_t>(index)]);
    };
    for (int i = 0; i < kLineSlots; ++i)
        slot[i].Empty();
    slot[kLineItemID] = value("sItemID");
    slot[kLineItemTitle] = value("sItemTitle");
    slot[kLineSKU] = value("sSKU");
    slot[kLineQty] = value("nQty");
    slot[kLinePrice] = value("dPrice");
    slot[kLineVAT] = value("dVAT");
    slot[kLineTax] = value("dTax");
    slot[kLinePnP] = value("dPnP");
    slot[kLinePnPTax] = value("dPnPTax");
    slot[kLineTotal] = value("dTotal");
    slot[kLineOrderSeq] = FormatLongText(orderSeq);
    slot[kLineWeight] = value("dWeight");
    slot[kLineShipped] = value("nShipped");
    slot[kLineTransID] = value("sTransID");
}

// The stored values of the row, then the target's key.
std::vector<Cell> WithKey(std::vector<Cell> values, size_t count, long key) {
    // Cutting to count drops extra cells, such as the customers' numbers behind an order. The key
    // goes last, where the update has its mark. values is the function's own copy, so the caller's
    // row stays whole.
    values.resize(count);
    values.push_back(static_cast<long long>(key));
    return values;
}

// The list after "!" as whole numbers only: it goes into the statement.
bool ReadOrderList(const CString& text, CString& list) {
    // "12,15" gives the pieces 12 and 15, and start ends at 6, past the length of 5. The test is
    // <= so that the empty piece after a closing comma is read too, not passed over. On false,
    // list may already hold the numbers before the bad piece.
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(',', start);
        if (end < 0)
            end = text.GetLength();
        long number = 0;
        if (!ReadWholeNumber(text.Mid(start, end - start), number))
            return false;
        AddToCommaList(list, FormatLongText(number));
        start = end + 1;
    }
    return true;
}

} // namespace

// lines pairs each source row with the number its line got in the target, and orderSeq is the
// target's order. It returns false at the first step that fails and undoes nothing itself: the
// caller must then not keep the order.
bool CNativeImport::CarryWholeOrder(long sourceSeq, long orderSeq, const CopiedCustomers& customers,
                                    const std::vector<std::pair<std::vector<Cell>, long>>& lines) {
    CDBAccess& source = *SourceDatabase;
    CDBAccess& target = GetDatabase();
    const Cell sourceKey = static_cast<long long>(sourceSeq);
    for (const auto& [row, lineSeq] : lines) {
        std::vector<Cell> values = WithKey(row, CarriedLines().columns.size(), lineSeq);
        // The line's row key has two marks, so the order's number follows the line's number.
        values.push_back(static_cast<long long>(orderSeq));
        if (!target.ExecuteBound(CarriedLines().update, values))
            return false;
    }

    const CarriedTable& order = CarriedOrder();
    std::vector<std::vector<Cell>> rows;
    // If the source no longer has the order, that is a failure, since there is nothing to carry.
    if (!source.QueryCellsBound(order.select, {sourceKey}, rows) || rows.empty())
        return false;
    std::vector<Cell>& values = rows[0];
    const size_t carried = order.columns.size();
    // The channel account by its record: each site numbers its records its own way.
    Cell& connectId = values[static_cast<size_t>(order.Index("nConnectID"))];
    // A null, 0 or negative id is copied as it is. Otherwise account 3 of the source becomes, say,
    // 7, if the target has the same record under 7. An id whose source record is empty becomes -1;
    // only a record that the target can neither find nor store fails the copy.
    if (const auto* number = std::get_if<long long>(&connectId); number && *number > 0) {
        const CString record = ReadConnectionRecord(source, static_cast<long>(*number));
        const long targetId = record.IsEmpty() ? -1 : FindOrStoreConnectionRecord(target, record);
        if (!record.IsEmpty() && targetId == -1)
            return false;
        connectId = static_cast<long long>(targetId);
    }
    // Copies, not references: carryRow reads into the same rows, which replaces the cells that
    // values refers to.
    const Cell invoiceSeq = values[carried];
    const Cell deliverySeq = values[carried + 1];
    if (!target.ExecuteBound(order.update, WithKey(values, carried, orderSeq)))
        return false;

    // The source's row, when it has one, over the target's.
    auto carryRow = [&](const CarriedTable& table, const Cell& sourceRow, long targetRow) {
        // A source without such a row is no failure; the target's row then stays as the slots
        // wrote it.
        return source.QueryCellsBound(table.select, {sourceRow}, rows) &&
               (rows.empty() ||
                target.ExecuteBound(table.update, WithKey(rows[0], table.columns.size(), targetRow)));
    };
    // The customers this copy wrote; one it found and left is the target's own.
    for (const auto& [sourceCustomer, targetCustomer] :
         {std::pair(invoiceSeq, customers.invoice), std::pair(deliverySeq, customers.delivery)}) {
        // A source order without a customer number has no row to read either.
        if (targetCustomer != -1 && !std::holds_alternative<std::monostate>(sourceCustomer) &&
            !carryRow(CarriedCustomer(), sourceCustomer, targetCustomer))
            return false;
    }
    // CopyOrders has written the target's row with WriteCustomValues before this; the update would
    // find nothing to change otherwise.
    if (!carryRow(CarriedCustomValues(), sourceKey, orderSeq))
        return false;

    // An order the copy replaces waits for no steps of its own any more.
    const CarriedTable& waiting = CarriedWaitingSteps();
    // The source is read first, so a failed read deletes nothing.
    if (!source.QueryCellsBound(waiting.select, {sourceKey}, rows) ||
        !target.ExecuteBound("DELETE FROM TOrderStepsWaiting WHERE nOrderSeq = ?",
                             {static_cast<long long>(orderSeq)}))
        return false;
    for (const std::vector<Cell>& row : rows) {
        // The insert takes the key first, so WithKey, which puts it last, does not fit here.
        std::vector<Cell> step{static_cast<long long>(orderSeq)};
        step.insert(step.end(), row.begin(), row.end());
        if (!target.ExecuteBound(waiting.insert, step))
            return false;
    }
    // The stock record stays in the site whose stock it is; the order takes its mark along.
    return COrderStock::Arrive(source, sourceSeq, target, orderSeq);
}

// Returns true only if the source's orders could be opened and none of them failed. count is
// raised by the orders copied and not set to 0 first. An order that is already present and left
// alone is neither counted nor an error.
bool CNativeImport::CopyOrders(long& count) {
    CopiedOrderIds.Empty();
    if (!SourceDatabase)
        return false;
    // The source stores its texts as they are to be stored, scrambled already where asked: a
    // second scramble would give the copy another sales number than its source's.
    m_bEncryptOnImport = false;
    CString filter;
    // The choice stands behind the first character: "!12,15" copies the orders 12 and 15. With
    // nothing behind it the filter stays empty, and every order of the source is copied.
    if (FileName.GetLength() > 1) {
        CString list;
        if (!ReadOrderList(FileName.Mid(1), list)) {
            CString line;
            line.Format("Order numbers to copy must be whole numbers: [%s]", FileName.Mid(1));
            g_Log.AddLine(line);
            return false;
        }
        filter.Format("TOrder.nOrderSeq in (%s)", list);
    }

    long errors = 0;
    bool opened = false;
    RunReported(kNativeImportTitle, [&] {
        SetErrorStep(-3);
        CAllData rs(&SourceDatabase->GetDatabase());
        // An order without lines still gives a row this way and is copied too.
        rs.m_bOuterJoins = TRUE;
        rs.m_strFilter = filter;
        // Sorting by order keeps the rows of one order together, which the loop that skips to the
        // next order relies on.
        rs.m_strSort = "TOrder.nOrderSeq, TOrderLine.nOrderLineSeq";
        if (!rs.Open())
            return;
        opened = true;
        while (!rs.IsEOF()) {
            // Remembered because the cursor moves on later: an order with three lines has three
            // rows here, but is copied once, from the first, and the other two are skipped by this
            // number.
            const long sourceSeq = rs.m_nOrderSeq;
            // kept alone means copied, ignored means present already and left alone, and neither
            // means failed.
            bool kept = false;
            bool ignored = false;
            auto copyOne = [&]() -> bool {
                CopiedCustomers customers;
                CopyCustomer(m_arrCustomer, rs.m_Invoice);
                const long invoiceSeq = WriteCustomer(kCustomerInvoice);
                if (invoiceSeq == -1)
                    return false;
                // The flag tells of the last WriteCustomer only, so it is read before the delivery
                // customer is written. The -1 tells CarryWholeOrder to leave that customer's row
                // alone.
                customers.invoice = m_bCustomerLeft ? -1 : invoiceSeq;
                CopyCustomer(m_arrCustomer, rs.m_Delivery);
                const long deliverySeq = WriteCustomer(kCustomerDelivery);
                if (deliverySeq == -1)
                    return false;
                customers.delivery = m_bCustomerLeft ? -1 : deliverySeq;
                FillOrder(m_arrOrder, rs, invoiceSeq, deliverySeq);
                // Only WriteOrder can report an order as present already; with CopyAsNewOrders
                // set, ignored stays false and each order is written as a new one.
                const long orderSeq = CopyAsNewOrders ? WriteNewOrder() : WriteOrder(ignored);
                if (orderSeq == -1)
                    return false;
                // Present already and not to be overwritten: its source stays where it is.
                if (ignored)
                    return true;
                m_arrCustomValues[0] = FormatLongText(orderSeq);
                for (int i = 0; i < kCustomValueCount; ++i)
                    m_arrCustomValues[i + 1] = rs.m_C[i];
                if (COrderImport::WriteCustomValues() == -1)
                    return false;
                // The source's lines as stored, each once, whatever they hold.
                std::vector<std::vector<Cell>> sourceLines;
                if (!SourceDatabase->QueryCellsBound(CarriedLines().select,
                                                     {static_cast<long long>(sourceSeq)}, sourceLines))
                    return false;
                std::vector<std::pair<std::vector<Cell>, long>> lines;
                for (std::vector<Cell>& row : sourceLines) {
                    // Filled before the row is moved into lines below, after which row must not be
                    // read.
                    FillLine(m_arrOrderLine, row, orderSeq);
                    const long lineSeq = WriteOrderLine();
                    if (lineSeq == -1)
                        return false;
                    lines.emplace_back(std::move(row), lineSeq);
                }
                // Run before the stored values are carried over, so that a stored column wins over
                // what these passes work out. The product links survive, because nProductSeq is
                // not among the carried columns.
                UpdateOrderWeight(orderSeq);
                LinkLinesToProducts(orderSeq);
                UpdatePaidTotals(orderSeq);
                // The slots and the passes above know nothing of what the order was given since it
                // was imported (print dates, flags, a part payment, its state and type): it arrives
                // as it was stored, in the same transaction.
                if (!CarryWholeOrder(sourceSeq, orderSeq, customers, lines))
                    return false;
                // With a move name set, the pair of new and source number is recorded within the
                // same transaction, so it exists only for an order that is kept.
                return CopyMoveName.IsEmpty() ||
                       GetDatabase().ExecuteBound(
                           "INSERT INTO TMovedOrders (nOrderSeq, sMove, nSourceOrderSeq) VALUES (?, ?, ?)",
                           {static_cast<long long>(orderSeq), CopyMoveName.str(),
                            static_cast<long long>(sourceSeq)});
            };
            // If the order cannot be begun, kept and ignored both stay false and it counts as an
            // error.
            if (BeginOrder()) {
                RunReported(kNativeImportTitle, [&] { kept = copyOne(); });
                // An ignored order is ended as not kept, so that nothing written for it on the
                // way, such as its customers, stays behind.
                kept = EndOrder(kept && !ignored) && kept;
            }
            if (kept && !ignored) {
                CString line;
                line.Format("Order added for: %s", m_arrCustomer[kCustName]);
                g_Log.AddLine(line);
                ++count;
                // The list holds the source's numbers, and only those of orders that were really
                // copied.
                AddToCommaList(CopiedOrderIds, FormatLongText(sourceSeq));
            } else if (!ignored) {
                ++errors;
            }
            // Whatever became of the order, the copy goes on with the next one.
            while (!rs.IsEOF() && rs.m_nOrderSeq == sourceSeq)
                rs.MoveNext();
        }
        rs.Close();
    });
    CString line;
    line.Format("%ld items successfully processed. %ld errors", count, errors);
    g_Log.AddLine(line);
    LogOrdersAlreadyStored();
    g_Log.Indent(-1);
    // A source that opens but holds no matching order still gives true, with count unchanged.
    return opened && errors == 0;
}
