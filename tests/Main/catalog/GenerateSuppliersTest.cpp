// Suppliers derived from SKUs, the rule's settings, and the step that makes them supplier records,
// on a real site database.
#include "Main/catalog/GenerateSuppliers.h"

#include "Common/Settings/RegistryKey.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Type 0 takes the first nNumChars characters, type 1 the text before the first separator, and any
// other type tried here (2) gives no supplier.
TEST(GenerateSuppliersRule, DerivesTheSupplierOfASku) {
    struct Case {
        long type;
        long numChars;
        const char* separator;
        const char* sku;
        const char* supplier;
    };
    // With type 0 a SKU shorter than the count is taken whole (AB1 with 4 gives AB1), and a count
    // of 0 or -2 gives nothing. With type 1 the separator counts only as a whole: "-/" splits
    // ACME-/12 but neither ACME-12 nor ACME/12. A missing or empty separator gives no supplier,
    // and A#B#C is cut at the first one, giving A.
    const Case cases[] = {
        {0, 4, "#", "ACME1234", "ACME"}, {0, 4, "#", "AB1", "AB1"},    {0, 4, "#", "", ""},
        {0, 0, "#", "ACME1234", ""},     {0, -2, "#", "ACME1234", ""}, {1, 4, "#", "ACME#1234", "ACME"},
        {1, 4, "#", "#1234", ""},        {1, 4, "#", "ACME1234", ""},  {1, 4, "-/", "ACME-/12", "ACME"},
        {1, 4, "-/", "ACME-12", ""},     {1, 4, "-/", "ACME/12", ""},  {1, 4, "", "ACME#1234", ""},
        {1, 4, "#", "A#B#C", "A"},       {2, 4, "#", "ACME#1234", ""},
    };
    for (const Case& c : cases) {
        SupplierRule rule;
        rule.nType = c.type;
        rule.nNumChars = c.numChars;
        rule.sSeparator = c.separator;
        EXPECT_STREQ(DeriveSupplier(c.sku, rule), c.supplier)
            << c.type << " " << c.numChars << " '" << c.separator << "' " << c.sku;
    }
}

class GenerateSuppliersTest : public vqtest::SiteDatabaseTest {
protected:
    // The texts go into the SQL as they are, so a caller doubles any apostrophe itself, as in
    // O''Neil#5. The platform row's number is id * 10 + platform (product 2 on platform 2 gets
    // 22), which stays unique while platforms are below 10.
    void Product(long id, const char* sku, const char* supplier, std::vector<int> platforms) {
        CString sql;
        sql.Format("insert into TProductMain (nID, sSKU, sSupplier) values (%ld, '%s', '%s')", id, sku,
                   supplier);
        Exec(sql);
        for (int platform : platforms) {
            sql.Format("insert into TProductMinor (nSubID, nID, nSellingPlatform) values (%ld, %ld, %d)",
                       id * 10 + platform, id, platform);
            Exec(sql);
        }
    }
    // Copies the texts into a vector that can be sorted and compared whole, so that the tests need
    // not rely on the order of derivation.
    static std::vector<std::string> Texts(const CStringArray& texts) {
        std::vector<std::string> result;
        for (int i = 0; i < texts.GetSize(); ++i)
            result.push_back(texts[i].GetString());
        return result;
    }
};

TEST_F(GenerateSuppliersTest, SettingsReadTheirDefaultsAndReadBackWhatWasWritten) {
    const SupplierRule defaults = SupplierRule::Read();
    EXPECT_EQ(defaults.nType, 0);
    EXPECT_EQ(defaults.nNumChars, 4);
    EXPECT_STREQ(defaults.sSeparator, "#");
    EXPECT_TRUE(defaults.bUpdateProducts);
    EXPECT_FALSE(defaults.bOverwrite);

    // Each of the five values differs from its default, so a setting that was not written or not
    // read back would show.
    SupplierRule rule{1, 6, "-/", false, true};
    rule.Write();
    const SupplierRule read = SupplierRule::Read();
    EXPECT_EQ(read.nType, 1);
    EXPECT_EQ(read.nNumChars, 6);
    EXPECT_STREQ(read.sSeparator, "-/");
    EXPECT_FALSE(read.bUpdateProducts);
    EXPECT_TRUE(read.bOverwrite);
    // A flag is on only when its value is exactly 1.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Suppliers", "GetSuppliersUpdateProducts", 2);
    EXPECT_FALSE(SupplierRule::Read().bUpdateProducts);
}

TEST_F(GenerateSuppliersTest, DerivesDistinctSuppliersAndOnePairPerPlatformRow) {
    // The untouched rule takes four characters. Product 2 has two platform rows and so yields its
    // pair twice, while product 5 has none and yields neither a pair nor the supplier NORO. Names
    // that differ only in case stay separate suppliers.
    Product(1, "acme1", "", {0});
    Product(2, "ACME2", "", {0, 2});
    Product(3, "acme3", "", {1});
    Product(4, "AB", "", {0});
    Product(5, "NOROW", "", {});
    SupplierRule rule;
    const DerivedSuppliers derived = DeriveSuppliersFromSKUs(Db(), rule);
    std::vector<std::string> suppliers = Texts(derived.suppliers);
    std::sort(suppliers.begin(), suppliers.end());
    EXPECT_EQ(suppliers, (std::vector<std::string>{"AB", "ACME", "acme"}));
    std::vector<std::string> pairs = Texts(derived.pairs);
    std::sort(pairs.begin(), pairs.end());
    // A pair is the supplier, the mark ?#` and then the SKU.
    EXPECT_EQ(pairs, (std::vector<std::string>{"AB?#`AB", "ACME?#`ACME2", "ACME?#`ACME2", "acme?#`acme1",
                                               "acme?#`acme3"}));
}

TEST_F(GenerateSuppliersTest, EachSupplierGetsItsOwnRecordAndTheProductsTheirSupplier) {
    Product(1, "ACME#1", "", {0});
    Product(2, "ACME#2", "Kept Ltd", {0, 1});
    Product(3, "BOLT#9", "", {0});
    Product(4, "O''Neil#5", "", {0});
    // A customer that holds one of the names as its buyer id stays as it is.
    Exec("insert into TCustomer (nCustSeq, nType, nState, sBuyerID, sName) values (7, 0, 0, 'BOLT', 'Bolt "
         "Buyer')");
    SupplierRule rule;
    rule.nType = 1;
    const DerivedSuppliers derived = DeriveSuppliersFromSKUs(Db(), rule);
    // Three suppliers are derived but two records made: BOLT is already the buyer ID of a
    // customer, and such a name gets no second entry.
    EXPECT_EQ(CreateSuppliers(Db(), derived, rule), 2);

    EXPECT_STREQ(Value("select count(*) from TCustomer where nType = 2"), "2");
    EXPECT_STREQ(Value("select sName from TCustomer where sBuyerID = 'ACME' and nType = 2 and nState = 0"),
                 "ACME");
    EXPECT_STREQ(Value("select sName from TCustomer where sBuyerID = 'O''Neil' and nType = 2"), "O'Neil");
    // The highest number in use was 7, so the first new record gets 8.
    EXPECT_STREQ(Value("select nCustSeq from TCustomer where sBuyerID = 'ACME'"), "8");
    // Joining name and type into one text checks both at once: the customer keeps its name and its
    // type 0.
    EXPECT_STREQ(Value("select sName || nType from TCustomer where sBuyerID = 'BOLT'"), "Bolt Buyer0");
    EXPECT_STREQ(Value("select sSupplier from TProductMain where nID = 1"), "ACME");
    // Without overwrite a product that has a supplier keeps it. Product 3 had none and takes BOLT,
    // although no record was made for that name.
    EXPECT_STREQ(Value("select sSupplier from TProductMain where nID = 2"), "Kept Ltd");
    EXPECT_STREQ(Value("select sSupplier from TProductMain where nID = 3"), "BOLT");
    EXPECT_STREQ(Value("select sSupplier from TProductMain where nID = 4"), "O'Neil");

    // Again, with overwrite: no second record, and every product takes its derived supplier.
    rule.bOverwrite = true;
    // The names now all have an entry, so nothing is created and the table stays at Bolt Buyer
    // plus two suppliers.
    EXPECT_EQ(CreateSuppliers(Db(), derived, rule), 0);
    EXPECT_STREQ(Value("select count(*) from TCustomer"), "3");
    EXPECT_STREQ(Value("select sSupplier from TProductMain where nID = 2"), "ACME");
}

TEST_F(GenerateSuppliersTest, WithoutUpdateProductsOnlyTheRecordsAreMade) {
    Product(1, "ACME1", "", {0});
    SupplierRule rule;
    rule.bUpdateProducts = false;
    EXPECT_EQ(CreateSuppliers(Db(), DeriveSuppliersFromSKUs(Db(), rule), rule), 1);
    // Numbering starts at 1 in an empty customer table.
    EXPECT_STREQ(Value("select nCustSeq from TCustomer where sBuyerID = 'ACME'"), "1");
    EXPECT_STREQ(Value("select sSupplier from TProductMain where nID = 1"), "");
}

} // namespace
