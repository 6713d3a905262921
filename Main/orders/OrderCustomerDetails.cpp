/*
 * Reads, writes and searches customers, with one column order running through all of it. kColumns,
 * the Column values and the positions in a Customer must agree, because the SQL is built from the
 * names while AddressText picks texts by Column. SelectColumns lists the columns in that order and
 * TakeColumns reads them back from a given offset. Load and Save reach the customers through the
 * order's invoice and delivery links, Find through a text search whose filter the customer list
 * window can use too.
 */
#include "Main/orders/OrderCustomerDetails.h"

#include "Common/Database/DBAccess.h"
#include "Main/catalog/CatalogSearch.h"

const char* const COrderCustomerDetails::kColumns[kColumnCount] = {
    "sBuyerID", "sName",     "sCompany", "sAddress1", "sAddress2", "sAddress3", "sAddress4",
    "sCounty",  "sPostCode", "sCountry", "sTel",      "sFax",      "sEmail",    "sVATNumber",
};

namespace {

using Customer = COrderCustomerDetails::Customer;

// The alias comes with its brackets: "[Invoice]" gives "[Invoice].[sBuyerID], [Invoice].[sName]"
// and so on. It is needed because Load joins the same table twice and bare names would be
// ambiguous.
CString SelectColumns(const char* alias) {
    CString list;
    for (const char* column : COrderCustomerDetails::kColumns)
        list += CString(list.IsEmpty() ? "" : ", ") + alias + ".[" + column + "]";
    return list;
}

void TakeColumns(const CStringArray& row, int first, Customer& customer) {
    // A row shorter than expected gives empty texts instead of a read past its end.
    for (int i = 0; i < COrderCustomerDetails::kColumnCount; ++i)
        customer[static_cast<size_t>(i)] = first + i < row.GetSize() ? row[first + i] : CString();
}

// Updates the customer the order links to through linkColumn.
bool UpdateCustomer(CDBAccess& database, const char* linkColumn, long orderSeq, const Customer& customer) {
    CString sql = "UPDATE [TCustomer] SET ";
    std::vector<CRecordset::Cell> values;
    // Values are bound by position, so each is added in step with its "?", and the order number,
    // whose "?" stands last, comes after the loop.
    for (int i = 0; i < COrderCustomerDetails::kColumnCount; ++i) {
        sql += CString(i ? ", " : "") + "[" + COrderCustomerDetails::kColumns[i] + "] = ?";
        values.emplace_back(customer[static_cast<size_t>(i)].str());
    }
    // An order without this link makes the subquery NULL, which equals no nCustSeq, so no customer
    // row is changed.
    sql += CString(" WHERE [nCustSeq] = (SELECT [") + linkColumn + "] FROM [TOrder] WHERE [nOrderSeq] = ?)";
    values.emplace_back(static_cast<long long>(orderSeq));
    return database.ExecuteBound(sql, values);
}

} // namespace

bool COrderCustomerDetails::Load(CDBAccess& database, long orderSeq, Customer& invoice, Customer& delivery,
                                 CString& salesNum) {
    // Cleared before the first return, so texts of an order loaded earlier cannot remain after a
    // failure.
    invoice.fill(CString());
    delivery.fill(CString());
    salesNum.Empty();
    if (!database.IsOpen())
        return false;
    // The left joins keep the order's row when a customer is missing, so the sales number can
    // still be read.
    const CString sql = "SELECT " + SelectColumns("[Invoice]") + ", " + SelectColumns("[Delivery]") +
                        ", [TOrder].[sSalesNum] FROM ([TOrder] LEFT JOIN [TCustomer] AS [Invoice] ON "
                        "[Invoice].[nCustSeq] = [TOrder].[nInvoiceSeq]) LEFT JOIN [TCustomer] AS [Delivery] "
                        "ON [Delivery].[nCustSeq] = [TOrder].[nDeliverySeq] WHERE [TOrder].[nOrderSeq] = ?";
    std::vector<CStringArray> rows;
    if (!database.QueryRowsBound(sql, {static_cast<long long>(orderSeq)}, rows) || rows.empty())
        return false;
    // The row holds the invoice columns at 0 to 13, the delivery columns at 14 to 27 and the sales
    // number at 28.
    TakeColumns(rows.front(), 0, invoice);
    TakeColumns(rows.front(), kColumnCount, delivery);
    if (rows.front().GetSize() > 2 * kColumnCount)
        salesNum = rows.front()[2 * kColumnCount];
    return true;
}

bool COrderCustomerDetails::Save(CDBAccess& database, long orderSeq, const Customer& invoice,
                                 const Customer& delivery) {
    if (!database.IsOpen())
        return false;
    CDatabase& connection = database.GetDatabase();
    if (!connection.BeginWriteTrans())
        return false;
    // Stops at the first failure. When both links name the same customer, the delivery texts are
    // written second and are the ones that stay.
    if (!UpdateCustomer(database, "nInvoiceSeq", orderSeq, invoice) ||
        !UpdateCustomer(database, "nDeliverySeq", orderSeq, delivery) || !connection.CommitTrans()) {
        // A failed commit may already have ended the transaction, so it is rolled back only while
        // still pending.
        if (connection.IsTransactionPending())
            connection.Rollback();
        return false;
    }
    return true;
}

CString COrderCustomerDetails::FindFilter() {
    // Four placeholders, the type first, which FindParameters must fill in the same order. The
    // columns are folded here and the text there, which is what makes the case not matter.
    return "nType = ? AND (" + FoldedExpression("sBuyerID") + " LIKE ? OR " + FoldedExpression("sCompany") +
           " LIKE ? OR " + FoldedExpression("sName") + " LIKE ?)";
}

std::vector<CRecordset::Cell> COrderCustomerDetails::FindParameters(int type, const CString& text) {
    // "smi" becomes "%" + its folded form + "%", given three times since each LIKE has a
    // placeholder of its own.
    const std::string pattern = "%" + FoldedText(text).str() + "%";
    return {static_cast<long long>(type), pattern, pattern, pattern};
}

bool COrderCustomerDetails::Find(CDBAccess& database, int type, const CString& text,
                                 std::vector<Found>& found) {
    found.clear();
    if (!database.IsOpen())
        return false;
    const CString sql = "SELECT [nCustSeq], " + SelectColumns("[TCustomer]") + " FROM [TCustomer] WHERE " +
                        FindFilter() + " ORDER BY [nCustSeq]";
    std::vector<CStringArray> rows;
    if (!database.QueryRowsBound(sql, FindParameters(type, text), rows))
        return false;
    for (const CStringArray& row : rows) {
        Found customer;
        customer.nCustSeq = atol(row[0]);
        // Column 0 is nCustSeq, so the texts start at 1.
        TakeColumns(row, 1, customer.texts);
        found.push_back(customer);
    }
    return true;
}

CString COrderCustomerDetails::AddressText(const Customer& customer, bool allDetails) {
    static constexpr Column kAddress[] = {kBuyerID,  kName,     kCompany, kAddress1, kAddress2,
                                          kAddress3, kAddress4, kCounty,  kPostCode, kCountry};
    static constexpr Column kDetails[] = {kTel, kFax, kEmail, kVATNumber};
    CString text;
    // Skips empty texts so that they leave no blank line: a customer with just a name and a post
    // code gives two lines.
    auto add = [&](Column column) {
        const CString& value = customer[static_cast<size_t>(column)];
        if (!value.IsEmpty())
            text += value + "\r\n";
    };
    for (Column column : kAddress)
        add(column);
    if (allDetails)
        for (Column column : kDetails)
            add(column);
    return text;
}
