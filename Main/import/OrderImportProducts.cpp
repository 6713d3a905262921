#include "Main/import/OrderImport.h"

#include <vector>

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderLineDetail.h"
#include "Common/Orders/OrderTotals.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/import/ImportProductSeam.h"
#include "Main/import/OrderImportShared.h"
#include "Main/import/ProductAnswers.h"
#include "Main/orders/OrderStock.h"

#include <algorithm>
#include <vector>

namespace {

// A product lists at most this many components.
constexpr int kMaxComponents = 10;

// The whole numbers between "[" and "]" of a component list, in order, at most kMaxComponents.
std::vector<long> BracketedNumbers(const CString& list) {
    std::vector<long> numbers;
    int start = list.Find('[');
    while (start >= 0 && static_cast<int>(numbers.size()) < kMaxComponents) {
        const int end = list.Find(']', start + 1);
        if (end < 0)
            break;
        numbers.push_back(SlotCount(list.Mid(start + 1, end - start - 1)));
        start = list.Find('[', end + 1);
    }
    return numbers;
}

} // namespace

// The sell-pack size of the product; 1 for none, 0, or a product id without a row.
long COrderImport::ProductPackSize(const CString& productSeq) {
    long id = 0;
    if (!ReadWholeNumber(productSeq, id) || id <= 0)
        return 1;
    const long size = m_pDb->QueryLong("SELECT nSellPackSize FROM TProductMain where nID = ?",
                                       {static_cast<long long>(id)});
    return size > 0 ? size : 1;
}

void COrderImport::LookupLineProduct(double costPrice) {
    CWriteScope scope(*this);
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-20);
        CStringArray& slot = m_arrOrderLine;
        const CString givenSKU = slot[kLineSKU];
        // While no product can be created, the line still finds the one that is there.
        if (m_bCreateProducts && GetImportProductSeam().ChangesProducts()) {
            long id = -1;
            CString sku;
            // The definitions log what they find only when verbose: then they are always asked.
            CProductAnswers* answers = m_bVerbose ? nullptr : RememberedProducts();
            const std::string key = answers ? std::to_string(m_nChannel) + '\x1f' + slot[kLineItemID].str() +
                                                  '\x1f' + slot[kLineItemTitle].str() + '\x1f' +
                                                  slot[kLineSKU].str()
                                            : std::string();
            const std::pair<CString, long>* remembered = nullptr;
            if (answers) {
                if (auto known = answers->lineProducts.find(key); known != answers->lineProducts.end())
                    remembered = &known->second;
            }
            if (remembered) {
                sku = remembered->first;
                id = remembered->second;
            } else {
                const long added = g_nNewProductsAdded;
                bool wrote = true;
                sku = GetImportProductSeam().AddFromOrderLine(*m_pDb, m_pNewProductCount, m_bVerbose, slot,
                                                              CutText(m_arrOrder[kOrderCurrency], kShortText),
                                                              m_strProductSection, id, m_nChannel,
                                                              m_bOverwriteProductDetails, costPrice, wrote);
                // A product or a row of one added or changed may answer a stock look-up that found
                // another before.
                if (wrote && m_pProductAnswers)
                    m_pProductAnswers->stock.Clear();
                if (g_nNewProductsAdded != added) {
                    if (m_pProductAnswers)
                        m_pProductAnswers->ForgetMisses();
                } else if (answers && id != -1) {
                    // Found, not made: the same line finds the same product again.
                    answers->lineProducts[key] = {sku, id};
                }
            }
            if (!sku.IsEmpty())
                slot[kLineSKU] = CutText(sku, kShortText);
            if (id != -1)
                slot[kLineProductSeq].Format("%ld", id);
        } else if (m_pDb && m_pDb->IsOpen() && !givenSKU.IsEmpty()) {
            long id = -1;
            if (const char* column = CProductDefn::ChannelCodeColumn(m_nChannel))
                id = m_pDb->QueryLong(CString("select nID from TProductMain where ") + column + " = ? ",
                                      {givenSKU.str()});
            if (id == -1)
                id = m_pDb->QueryLong("select nID from TProductMain where sSKU = ? ", {givenSKU.str()});
            if (id != -1) {
                slot[kLineProductSeq].Format("%ld", id);
                CString sql;
                sql.Format("select sSKU from %s where nID = %ld ", "TProductMain", id);
                slot[kLineSKU] = CutText(QueryValueText(*m_pDb, sql), kShortText);
            }
        }
        // A channel code turned into the shop's SKU counts the channel's packs as single items.
        if (slot[kLineSKU] != givenSKU) {
            long id = 0;
            if (ReadWholeNumber(slot[kLineProductSeq], id) && id > 0)
                slot[kLineQty].Format("%ld",
                                      SlotCount(slot[kLineQty]) * ProductPackSize(slot[kLineProductSeq]));
        }
    });
    scope.Finish(0);
}

bool COrderImport::UpdateStockForLine() {
    CWriteScope scope(*this);
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-19);
        if (!m_bUpdateStock || !m_bOrderAdded)
            return;
        CImportProductSeam& seam = GetImportProductSeam();
        CStringArray& slot = m_arrOrderLine;
        CString line;
        if (!m_bCreateProducts) {
            slot[kLineSKU] = seam.FindSKUByPlatformCode(*m_pDb, m_nChannel, slot[kLineSKU], slot[kLineSKU]);
            if (m_bVerbose) {
                line.Format("SKU (%s) found for stock to check", slot[kLineSKU]);
                g_Log.AddLine(line);
            }
        }
        if (m_bUpdateStockPaidOnly && CString(m_arrOrder[kOrderPaymentStatus]).Trim() != "10")
            return;
        // The quantity is in single items already: the lookup multiplied a channel's packs out.
        CProductAnswers* answers = RememberedProducts();
        std::vector<StockMove> moves;
        const CString changed =
            seam.UpdateStockForOrderLine(*m_pDb, m_pNewProductCount, m_bVerbose, -1, slot[kLineSKU],
                                         slot[kLineItemTitle], true, m_nChannel, SlotCount(slot[kLineQty]),
                                         m_stockSettings, answers ? &answers->stock : nullptr, &moves);
        // The order keeps what it took, for a delete to give back exactly that.
        long orderSeq = 0;
        if (!moves.empty() && ReadWholeNumber(slot[kLineOrderSeq], orderSeq))
            COrderStock::Record(*m_pDb, orderSeq, moves);
        if (changed.IsEmpty())
            return;
        if (!m_strStockUpdated.IsEmpty())
            m_strStockUpdated += ",";
        m_strStockUpdated += changed;
    });
    scope.Finish(0);
    return true;
}

void COrderImport::AddComponentLines() {
    CWriteScope scope(*this);
    long result = 0;
    RunReported(kOrderImportTitle, [&] {
        long productId = 0;
        long quantity = 0;
        if (!ReadWholeNumber(m_arrOrderLine[kLineProductSeq], productId) || productId <= 0 ||
            !ReadWholeNumber(m_arrOrderLine[kLineQty], quantity))
            return;
        // The importer's line stays as it was for whatever it does next.
        CStringArray line;
        line.Copy(m_arrOrderLine);
        std::vector<long> path;
        WriteComponentLines(productId, quantity, false, path);
        m_arrOrderLine.Copy(line);
    });
    scope.Finish(result);
}

bool COrderImport::ReadProductDetails(long productId, ImportProductDetails& details) {
    CProductAnswers* answers = RememberedProducts();
    if (answers) {
        if (auto known = answers->details.find(productId); known != answers->details.end()) {
            details = known->second;
            return true;
        }
    }
    if (!GetImportProductSeam().ReadProductDetails(*m_pDb, productId, details))
        return false;
    if (answers)
        answers->details[productId] = details;
    return true;
}

// path: the products from the line's own down to this one's parent; a product met again on it is
// a component of itself: it gets its line but is not expanded a second time.
void COrderImport::WriteComponentLines(long productId, long quantity, bool isComponent,
                                       std::vector<long>& path) {
    ImportProductDetails product;
    if (!ReadProductDetails(productId, product))
        return;
    if (isComponent && !product.sTitle.IsEmpty()) {
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = product.sEAN;
        slot[kLineItemTitle] = product.sTitle;
        slot[kLineSKU] = product.sSKU;
        slot[kLineQty].Format("%ld", quantity);
        for (int i = kLinePrice; i <= kLineTotal; ++i)
            slot[i] = "0.0";
        slot[kLineProductSeq].Format("%ld", productId);
        // The weight comes from the product when the order's weight is worked out; shipped as
        // the line it belongs to.
        slot[kLineWeight].Empty();
        slot[kLineTransID].Empty();
        WriteOrderLine();
    }
    if (!product.bComponentsOnOrder)
        return;
    if (std::find(path.begin(), path.end(), productId) != path.end()) {
        CString line;
        line.Format("Product %ld is a component of itself: its components are added once", productId);
        g_Log.AddLine(line);
        return;
    }
    const std::vector<long> ids = BracketedNumbers(product.sComponentID);
    const std::vector<long> quantities = BracketedNumbers(product.sComponentQty);
    // Pairs only: an id without a quantity, or a quantity without an id, is left out.
    const size_t pairs = std::min(ids.size(), quantities.size());
    path.push_back(productId);
    for (size_t i = 0; i < pairs; ++i) {
        if (ids[i] > 0)
            WriteComponentLines(ids[i], quantities[i] * quantity, true, path);
    }
    path.pop_back();
}

double COrderImport::UpdateOrderWeight(long orderSeq) {
    CWriteScope scope(*this);
    const double weight = RecalculateOrderWeight(*m_pDb, orderSeq, false);
    scope.Finish(0);
    return weight;
}

void COrderImport::LinkLinesToProducts(long orderSeq) {
    CWriteScope scope(*this);
    m_strProductLinks += LinkOrderLinesToProducts(*m_pDb, orderSeq, false);
    scope.Finish(0);
}

void COrderImport::UpdatePaidTotals(long orderSeq) {
    CWriteScope scope(*this);
    UpdateOrderTotalPaid(*m_pDb, orderSeq);
    scope.Finish(0);
}

void COrderImport::DistributePostage(long orderSeq, double postage, double postageTax, long lineCount) {
    if (lineCount <= 0 || (postage <= 0 && postageTax <= 0))
        return;
    CWriteScope scope(*this);
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-21);
        COrderLineDetail lines(&m_pDb->GetDatabase());
        lines.m_strFilter.Format(
            "TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq = %ld AND TOrder.nState = 0",
            orderSeq);
        lines.m_strSort = "TOrderLine.nOrderLineSeq";
        lines.Open();
        CString sql;
        while (!lines.IsEOF()) {
            sql.Format("UPDATE TOrderLine SET dPnP = %0.2f, dPnPTax = %0.2f WHERE nOrderLineSeq = %ld",
                       postage / lineCount, postageTax / lineCount, lines.m_nOrderLineSeq);
            m_pDb->Execute(sql);
            lines.MoveNext();
        }
        lines.Close();
    });
    scope.Finish(0);
}

void COrderImport::RecalculateImportedLines(const CString& orders) {
    // Only whole numbers reach the statement. The orders go in batches of a fixed size, so that one
    // prepared statement serves every batch, and a run may have imported any number of orders.
    std::vector<long> batch;
    int start = 0;
    while (start <= orders.GetLength()) {
        int end = orders.Find(',', start);
        if (end < 0)
            end = orders.GetLength();
        long orderSeq = 0;
        if (ReadWholeNumber(orders.Mid(start, end - start), orderSeq)) {
            batch.push_back(orderSeq);
            if (static_cast<int>(batch.size()) == kOrdersPerLineCheck) {
                RecalculateLinesOf(batch);
                batch.clear();
            }
        }
        start = end + 1;
    }
    if (!batch.empty())
        RecalculateLinesOf(batch);
}

void COrderImport::RecalculateLinesOf(const std::vector<long>& batch) {
    CWriteScope scope(*this);
    RunReported(kOrderImportTitle, [&] {
        SetErrorStep(-16);
        // By order first: sorted by line alone, SQLite would walk every line of the site to spare
        // itself the sort, for each batch.
        static const CString sql = [] {
            CString marks = "?";
            for (int i = 1; i < kOrdersPerLineCheck; ++i)
                marks += ",?";
            return "SELECT TOrder.nOrderSeq, TOrderLine.nOrderLineSeq, nQty, dTotal, dTax, dPnP, dPnPTax, "
                   "dSubTotal, dSubTotalTax, dTotalPnP, dTotalPnPTax FROM TOrder, TOrderLine WHERE "
                   "TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq IN (" +
                   marks + ") AND TOrder.nState = 0 ORDER BY TOrder.nOrderSeq, TOrderLine.nOrderLineSeq";
        }();
        // A short batch repeats its first order in the places it does not fill.
        std::vector<CRecordset::Cell> values;
        for (int i = 0; i < kOrdersPerLineCheck; ++i)
            values.emplace_back(static_cast<long long>(batch[i < static_cast<int>(batch.size()) ? i : 0]));
        std::vector<CStringArray> rows;
        if (!m_pDb->QueryRowsBound(sql, values, rows))
            return;
        enum {
            kOrder,
            kLine,
            kQty,
            kTotal,
            kTax,
            kPnP,
            kPnPTax,
            kSubTotal,
            kSubTotalTax,
            kTotalPnP,
            kTotalPnPTax
        };
        // One statement for every column of the line that moves: the driver parses each statement
        // again at every execution.
        auto settle = [&](const LineCheck& check) {
            CString assignments;
            for (const auto& [column, value] : check.Settlement()) {
                if (!assignments.IsEmpty())
                    assignments += ", ";
                assignments += CString(column) + " = " + value;
            }
            if (assignments.IsEmpty())
                return;
            CString sql;
            sql.Format("UPDATE TOrderLine SET %s WHERE nOrderLineSeq = %ld", assignments.GetString(),
                       check.lastLine);
            m_pDb->Execute(sql);
        };
        long orderSeq = -1;
        LineCheck check;
        for (const CStringArray& row : rows) {
            if (AfxAtol(row[kOrder]) != orderSeq) {
                if (orderSeq != -1)
                    settle(check);
                check = LineCheck();
                orderSeq = AfxAtol(row[kOrder]);
                check.subTotal = AfxAtof(row[kSubTotal]);
                check.subTotalTax = AfxAtof(row[kSubTotalTax]);
                check.totalPnP = AfxAtof(row[kTotalPnP]);
                check.totalPnPTax = AfxAtof(row[kTotalPnPTax]);
            }
            check.AddLine(AfxAtol(row[kLine]), AfxAtol(row[kQty]), AfxAtof(row[kTotal]), AfxAtof(row[kTax]),
                          AfxAtof(row[kPnP]), AfxAtof(row[kPnPTax]));
        }
        if (orderSeq != -1)
            settle(check);
    });
    scope.Finish(0);
}

void COrderImport::LineCheck::AddLine(long lineSeq, long qty, double lineTotal, double lineTax,
                                      double linePnP, double linePnPTax) {
    lastLine = lineSeq;
    lastQty = qty;
    lastTotal = lineTotal;
    lastTax = lineTax;
    lastPnP = linePnP;
    lastPnPTax = linePnPTax;
    total += lineTotal;
    tax += lineTax;
    pnp += linePnP;
    pnpTax += linePnPTax;
}

// Amounts are stored with two decimals: a sum differs only when it does in cents.
std::vector<std::pair<const char*, CString>> COrderImport::LineCheck::Settlement() const {
    std::vector<std::pair<const char*, CString>> moves;
    auto assign = [&](const char* column, double value) {
        moves.emplace_back(column, TwoDecimalText(value));
    };
    const double difference = subTotal - RoundTo2Decimals(total);
    if (RoundTo2Decimals(difference) != 0) {
        assign("dTotal", lastTotal + difference);
        if (lastQty == 1)
            assign("dPrice", lastTotal + difference);
    }
    struct Column {
        const char* name;
        double order, sum, last;
    };
    const Column columns[] = {{"dTax", subTotalTax, tax, lastTax},
                              {"dPnP", totalPnP, pnp, lastPnP},
                              {"dPnPTax", totalPnPTax, pnpTax, lastPnPTax}};
    for (const Column& column : columns) {
        const double columnDifference = column.order - RoundTo2Decimals(column.sum);
        if (RoundTo2Decimals(columnDifference) != 0)
            assign(column.name, column.last + columnDifference);
    }
    return moves;
}
