// The seller's details load from and save to the current site's TCompany row: the first row only,
// NULLs as empty texts, the numbering columns untouched, and a missing table reported without
// losing what the fields held.
#include "Main/orders/OrderOptionValues.h"

#include "support/AfxText.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::Text;

// The sixteen fields in one text, in the page's order.
std::string CompanyFields(const CCompanyDetailsValues& v) {
    // The order here, in Filled and in kAllColumns must stay the same, because the tests compare a
    // stored row with the fields as one joined text.
    const CString* fields[] = {&v.strAddress1, &v.strAddress2,    &v.strAddress3, &v.strAddress4,
                               &v.strSellerID, &v.strCompany,     &v.strCountry,  &v.strCounty,
                               &v.strEmail,    &v.strContactName, &v.strPhone,    &v.strFax,
                               &v.strPostcode, &v.strReg,         &v.strVat,      &v.strWebsite};
    std::string joined;
    for (const CString* field : fields)
        joined += Text(*field) + "|";
    return joined;
}

// Gives each field the tag, an apostrophe and its position, so the sixth field, strCompany,
// becomes "new'6" for the tag "new". The differing numbers reveal two swapped columns, and the
// apostrophe would break an SQL text it was pasted into unescaped.
CCompanyDetailsValues Filled(const char* tag) {
    CCompanyDetailsValues v;
    CString* fields[] = {&v.strAddress1, &v.strAddress2,    &v.strAddress3, &v.strAddress4,
                         &v.strSellerID, &v.strCompany,     &v.strCountry,  &v.strCounty,
                         &v.strEmail,    &v.strContactName, &v.strPhone,    &v.strFax,
                         &v.strPostcode, &v.strReg,         &v.strVat,      &v.strWebsite};
    int i = 0;
    for (CString* field : fields)
        field->Format("%s'%d", tag, ++i);
    return v;
}

// Ends with a bar after the last column, as CompanyFields does. Joining with NULL gives NULL in
// SQL, so a single column left NULL spoils the whole text and the comparison fails.
const char kAllColumns[] =
    "SELECT sAddress1 || '|' || sAddress2 || '|' || sAddress3 || '|' || sAddress4 || '|' || sSellerID || '|' "
    "|| "
    "sCompany || '|' || sCountry || '|' || sCounty || '|' || sEmail || '|' || sContactName || '|' || sPhone "
    "|| '|' || sFax || '|' || sPostcode || '|' || sReg || '|' || sVat || '|' || sWebsite || '|' FROM "
    "TCompany "
    "ORDER BY ID";

// Every test starts with an empty TCompany and inserts the rows it needs.
class CompanyDetailsValuesTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the delete needs the site's database.
        SiteDatabaseTest::SetUp();
        Exec("DELETE FROM TCompany");
    }
    // Returns the first column of each row, which is why the queries join their columns into one.
    // A failed query marks the test as failed but still returns, with whatever rows it got.
    std::vector<std::string> Rows(const char* sql) {
        std::vector<CStringArray> rows;
        EXPECT_TRUE(Db().QueryRowsBound(sql, {}, rows));
        std::vector<std::string> texts;
        for (const CStringArray& row : rows)
            texts.push_back(row.GetSize() ? Text(row[0]) : "");
        return texts;
    }
};

// An empty table is no error: the load returns true and leaves the fields as they were. The save
// then has no row to update and inserts one.
TEST_F(CompanyDetailsValuesTest, AnEmptyTableLoadsNothingAndSavingAddsTheRow) {
    CCompanyDetailsValues values = Filled("kept");
    EXPECT_TRUE(values.LoadFromDatabase());
    EXPECT_EQ(CompanyFields(values), CompanyFields(Filled("kept")));
    ASSERT_TRUE(values.SaveToDatabase());
    EXPECT_EQ(Rows(kAllColumns), std::vector<std::string>{CompanyFields(Filled("kept"))});
    // The numbering columns are not the page's to set.
    EXPECT_EQ(Rows("SELECT ifnull(sInvoiceID, '<null>') || ifnull(sProductID, '<null>') FROM TCompany"),
              std::vector<std::string>{"<null><null>"});
    EXPECT_TRUE(boxes.Shown().empty());
}

// The second row is there to catch a save that updates without naming its row, and a load that
// runs on past the first.
TEST_F(CompanyDetailsValuesTest, OnlyTheFirstRowIsReadAndSavedAndTheNumberingStays) {
    Exec("INSERT INTO TCompany (sCompany, sPostcode, sInvoiceID, sProductID) "
         "VALUES ('First', 'AB1', '00000042', 'SKU000077')");
    Exec("INSERT INTO TCompany (sCompany, sInvoiceID) VALUES ('Second', '00000099')");
    // Filled beforehand, so an empty strVat or strAddress1 after the load proves that the NULL was
    // carried over and the old text is gone.
    CCompanyDetailsValues values = Filled("old");
    ASSERT_TRUE(values.LoadFromDatabase());
    // NULL columns of the row replace what the fields held by empty texts.
    EXPECT_EQ(Text(values.strCompany), "First");
    EXPECT_EQ(Text(values.strPostcode), "AB1");
    EXPECT_EQ(Text(values.strVat), "");
    EXPECT_EQ(Text(values.strAddress1), "");
    const std::string firstLoad = CompanyFields(values);
    ASSERT_TRUE(values.LoadFromDatabase());
    EXPECT_EQ(CompanyFields(values), firstLoad);

    CCompanyDetailsValues changed = Filled("new");
    ASSERT_TRUE(changed.SaveToDatabase());
    // Only sCompany of the first row has changed. Both numbering values of that row stay, and the
    // second row keeps its name and its NULL product number.
    EXPECT_EQ(
        Rows("SELECT sCompany || '|' || sInvoiceID || '|' || ifnull(sProductID, '<null>') FROM TCompany "
             "ORDER BY ID"),
        (std::vector<std::string>{"new'6|00000042|SKU000077", "Second|00000099|<null>"}));
    // Starts from empty fields, so the texts compared below can only have come from the table.
    CCompanyDetailsValues reread;
    ASSERT_TRUE(reread.LoadFromDatabase());
    EXPECT_EQ(CompanyFields(reread), CompanyFields(Filled("new")));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Unlike an empty table, a missing one makes both calls return false, and each adds one message
// box: one after the load, two after the save.
TEST_F(CompanyDetailsValuesTest, AMissingTableIsReportedAndTheFieldsAreKept) {
    Exec("DROP TABLE TCompany");
    CCompanyDetailsValues values = Filled("kept");
    EXPECT_FALSE(values.LoadFromDatabase());
    EXPECT_EQ(CompanyFields(values), CompanyFields(Filled("kept")));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("CompanyDetails Error"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_FALSE(values.SaveToDatabase());
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

} // namespace
