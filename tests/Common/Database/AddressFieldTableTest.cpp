/*
 * Checks the table of customer address fields in three ways: chosen rows against literal texts,
 * every row against the rules the rows share, and the column names against a SQLite database. The
 * first two tests read CustomerAddressFields directly; the third builds the order schema, stores
 * one order with two different customers and selects through the join text from CSubstData.
 * Positions matter throughout: rows 0 to 13 hold the invoice fields, 14 to 27 the delivery fields,
 * 28 to 30 three single fields, and row 31 ends the table with a bare bracket as its column.
 */
#include "Common/Database/AddressFieldTable.h"

#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/SubstData.h"
#include "Platform/Db/AccessSql.h"
#include "Platform/Db/SqlTokenizer.h"
#include "support/SqliteWithAccess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(AddressFieldTableTest, RowsNameTheCustomerValuesInOrder) {
    struct Row {
        int index;
        const char* name;
        const char* label;
        const char* column;
    };
    const std::vector<Row> rows{
        {0, "Invoice Contact ID", "Contact ID", "[Invoice].[nCustSeq]"},
        {3, "Invoice Name", "Last Name", "[Invoice].[sName]"},
        {6, "Invoice Address Line 3", "City/Town", "[Invoice].[sAddress3]"},
        {7, "Invoice Address Line 4", "State/Country", "[Invoice].[sAddress4]"},
        {8, "Invoice County", "State/County", "[Invoice].[sCounty]"},
        {13, "Invoice VAT No.", "VAT No.", "[Invoice].[sVATNumber]"},
        {14, "Delivery Contact ID", "Contact ID", "[Delivery].[nCustSeq]"},
        {23, "Delivery Postcode/Zip Code", "Postcode", "[Delivery].[sPostCode]"},
        {27, "Delivery VAT No.", "VAT No.", "[Delivery].[sVATNumber]"},
        {28, "Order Number", "Order Number", "[TOrder].[sSalesNum]"},
        {29, "Invoice Fax Number", "Fax", "[Invoice].[sFax]"},
        {30, "Delivery Fax Number", "Fax", "[Delivery].[sFax]"},
        {31, "", "", "]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        const AddressFieldDescriptor& field = CustomerAddressFields[row.index];
        EXPECT_STREQ(field.m_strName, row.name);
        EXPECT_STREQ(field.m_strLabel, row.label);
        EXPECT_STREQ(field.m_strColumn, row.column);
    }
}

TEST(AddressFieldTableTest, EveryRowKeepsTheSharedValuesAndOnlyTheKeysAreNumeric) {
    std::map<std::string, int> columns;
    for (int i = 0; i < kCustomerAddressFieldCount; ++i) {
        SCOPED_TRACE(i);
        const AddressFieldDescriptor& field = CustomerAddressFields[i];
        EXPECT_STREQ(field.m_strLabel2, field.m_strLabel);
        EXPECT_STREQ(field.m_strExtra, "");
        // Only the two nCustSeq columns, rows 0 and 14, are marked numeric.
        EXPECT_EQ(field.m_bNumeric, (i == 0 || i == 14) ? 1 : 0);
        EXPECT_EQ(field.m_bFlag2, 0);
        EXPECT_EQ(field.m_nNumber, 1);
        ++columns[field.m_strColumn.GetString()];
        // The delivery half mirrors the invoice half, row for row.
        if (i >= 14 && i < 28) {
            // Row 17, for example, is compared with row 3: "[Invoice].[sName]" loses its first 9
            // characters and ".[sName]" is left to follow "[Delivery]".
            std::string invoice = CustomerAddressFields[i - 14].m_strColumn.GetString();
            std::string delivery = field.m_strColumn.GetString();
            EXPECT_EQ(delivery, "[Delivery]" + invoice.substr(std::string("[Invoice]").size()));
            EXPECT_STREQ(field.m_strLabel, CustomerAddressFields[i - 14].m_strLabel);
        }
    }
    // A repeated column would raise a count instead of adding a key, leaving fewer keys than rows.
    EXPECT_EQ(columns.size(), static_cast<size_t>(kCustomerAddressFieldCount)) << "no column twice";
}

// Every column the table names is one that the joined order query can select.
TEST(AddressFieldTableTest, EveryColumnIsSelectableFromTheJoinedOrderQuery) {
    vqtest::SqliteWithAccess db;
    ASSERT_TRUE(db.Loaded()) << db.LoadError();
    std::map<std::string, std::string> tables;
    for (const OrderSchemaColumn& c : GetOrderSchemaColumns())
        tables[c.table] += (tables[c.table].empty() ? "" : ", ") + std::string(c.column) + " " + c.type;
    for (const auto& [table, definition] : tables) {
        CString create = "CREATE TABLE " + CString(table.c_str()) + " (" + definition.c_str() + ")";
        // One rewritten Access text can hold several statements, so each is run by itself; Execute
        // returns the error text, which is empty on success.
        for (const CString& statement : SplitSqlStatements(RewriteAccessSql(create)))
            ASSERT_EQ(db.Execute(statement.GetString()), "") << statement;
    }
    ASSERT_EQ(db.Execute("INSERT INTO TCustomer (nCustSeq, sName, sFax) VALUES (10, 'Ann', 'F1')"), "");
    ASSERT_EQ(db.Execute("INSERT INTO TCustomer (nCustSeq, sName, sFax) VALUES (11, 'Bob', 'F2')"), "");
    // Invoice and delivery point at different customers, so a join that mixed up the two would
    // show Ann where Bob is expected.
    ASSERT_EQ(db.Execute("INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum) "
                         "VALUES (1, 10, 11, 'S1')"),
              "");
    ASSERT_EQ(db.Execute("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq) VALUES (1, 100)"), "");

    CString from = CSubstData().GetDefaultSQL();
    const std::map<int, std::string> values{{0, "10"},  {3, "Ann"}, {14, "11"}, {17, "Bob"},
                                            {28, "S1"}, {29, "F1"}, {30, "F2"}};
    // The last row is left out because its column "]" is not something a query can select.
    for (int i = 0; i + 1 < kCustomerAddressFieldCount; ++i) {
        SCOPED_TRACE(i);
        CString sql = "SELECT " + CustomerAddressFields[i].m_strColumn + " FROM " + from;
        std::string value = db.FirstValue(RewriteAccessSql(sql).GetString());
        // Searching with rfind from position 0 looks at the start of the text only, so a value
        // merely containing "<error>" would pass.
        EXPECT_EQ(value.rfind("<error>", 0), std::string::npos) << value;
        // Columns without an inserted value only have to be selectable; their content is not
        // compared.
        if (auto known = values.find(i); known != values.end()) {
            EXPECT_EQ(value, known->second);
        }
    }
}

} // namespace
