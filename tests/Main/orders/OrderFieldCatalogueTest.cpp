/*
 * Checks the order field catalogue, an ini file with sections Field1, Field2 and so on, against
 * the site database. ReadCatalogue loads the sections into memory in order. One test then checks
 * ids, names and classes by position, and the other runs each field's SQL over the join from
 * CSubstData for one sample order. A change to the section order, the join or the tables can
 * therefore fail here.
 */
#include "Common/Database/SubstData.h"
#include "Common/Settings/PrivateProfile.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The catalogue as the build places it beside the programs.
const CString kCatalogue = VQ_PROGRAMS_FOLDER "/VQ_FennickOrderFields.ini";

struct CatalogueField {
    int id = 0;
    CString name;
    CString sql;
    int fieldClass = 0;
};

// Section Field n lands at index n - 1. Reading stops at the first section without an ID, so a gap
// in the numbering would hide every section after it.
std::vector<CatalogueField> ReadCatalogue() {
    std::vector<CatalogueField> fields;
    CPrivateProfile ini(kCatalogue, false, true);
    for (int n = 1;; ++n) {
        CString section;
        section.Format("Field%d", n);
        CatalogueField field;
        if (!ini.GetInt(section, "ID", field.id, 0))
            break;
        ini.GetString(section, "Name", field.name, "");
        ini.GetString(section, "FieldSQL", field.sql, "");
        ini.GetInt(section, "Class", field.fieldClass, 1);
        fields.push_back(field);
    }
    return fields;
}

class OrderFieldCatalogueTest : public vqtest::SiteDatabaseTest {};

TEST_F(OrderFieldCatalogueTest, FixedAndCustomValuesSitAtTheirIds) {
    const std::vector<CatalogueField> fields = ReadCatalogue();
    // The loop below reads up to index 117 + 50 = 167, so a shorter catalogue has to stop the test
    // here.
    ASSERT_GE(fields.size(), 168u);
    std::set<int> ids;
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_TRUE(ids.insert(fields[i].id).second) << "id " << fields[i].id << " twice";
        EXPECT_FALSE(fields[i].name.IsEmpty()) << "Field" << i + 1;
    }
    for (int k = 1; k <= 50; ++k) {
        // For k = 1 this is index 67, section Field68, with id 68; the custom values start at
        // index 118, section Field119, with id 119.
        const CatalogueField& fixed = fields[66 + k];
        EXPECT_EQ(fixed.id, 67 + k);
        EXPECT_EQ(fixed.fieldClass, 11);
        const CatalogueField& custom = fields[117 + k];
        CString column;
        column.Format("[TCustomValues].[C%d]", k);
        EXPECT_EQ(custom.id, 118 + k) << "section and id are the same";
        EXPECT_EQ(custom.fieldClass, 12);
        EXPECT_EQ(custom.sql, column);
    }
    std::set<int> classes;
    for (const CatalogueField& field : fields)
        classes.insert(field.fieldClass);
    // Equal sets mean that each class from 1 to 15 is used at least once and no other class
    // appears.
    EXPECT_EQ(classes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(OrderFieldCatalogueTest, EveryFieldSqlSelectsOverTheOrderJoin) {
    Exec("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (1, 'Ann Invoice', 0)");
    Exec("INSERT INTO TCustomer (nCustSeq, sName, nType) VALUES (2, 'Bob Delivery', 0)");
    Exec("INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, dSubTotal, dTotalPnP, "
         "dInsurance) "
         "VALUES (5, 1, 2, 'S-5', 10, 2.5, 1)");
    Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, nProductSeq, nQty, nShipped, dTotal) "
         "VALUES (5, 1, 7, 3, 1, 12)");
    Exec("INSERT INTO TCustomValues (nOrderSeq, C7) VALUES (5, 'Gift')");
    Exec("INSERT INTO TProductMain (nID, sSKU, dCostPrice) VALUES (7, 'SKU-7', 2)");
    Exec("INSERT INTO TProductMinor (nID, sTitle) VALUES (7, 'Blue mug')");

    CSubstData join;
    // Set before the join text is asked for, since the catalogue also has product fields.
    join.m_bWithProducts = TRUE;
    const CString from = join.GetDefaultSQL();
    std::map<CString, CString> values;
    for (const CatalogueField& field : ReadCatalogue()) {
        std::vector<CStringArray> rows;
        const CString sql = "SELECT " + field.sql + " FROM " + from + " WHERE [TOrder].[nOrderSeq] = 5";
        ASSERT_TRUE(Db().QueryRowsBound(sql, {}, rows)) << sql.GetString();
        // The order has a single line, so a join that dropped or multiplied the row fails here.
        ASSERT_EQ(rows.size(), 1u) << sql.GetString();
        values[field.name] = rows[0][0];
    }
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(values["Invoice Name"], "Ann Invoice");
    EXPECT_EQ(values["Delivery Name"], "Bob Delivery");
    EXPECT_EQ(values["Custom Value 7"], "Gift");
    EXPECT_EQ(values["Product Title"], "Blue mug");
    // 10 subtotal + 2.5 P&P + 1 insurance = 13.5.
    EXPECT_EQ(atof(values["Total Before Tax"]), 13.5);
    // 3 ordered less 1 shipped.
    EXPECT_EQ(atol(values["Item Quantity To Ship"]), 2);
    // Line total 12 less 3 items at a cost of 2 each.
    EXPECT_EQ(atof(values["Line Profit"]), 6.0);
    // No fixed value was stored, yet the field must still give a row with an empty text.
    EXPECT_TRUE(values["Fixed Value 1"].IsEmpty());
}

} // namespace
