// The company recordset on a real site database: which row it delivers, how NULLs read, that a
// change writes only the columns it touched, and what a missing table does.
#include "Common/Database/CompanyRS.h"

#include "support/AfxText.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vqtest::Text;

// Each test begins with an empty TCompany, whatever rows the site database brings along, and
// inserts the rows it needs.
class CompanyRSTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        Exec("DELETE FROM TCompany");
    }
};

TEST_F(CompanyRSTest, AnEmptyTableIsAtItsEndAtOnce) {
    CCompanyRS set;
    ASSERT_TRUE(set.Open());
    EXPECT_TRUE(set.IsEOF());
    // The 18 text columns checked in the next test and the one behind m_ID make 19.
    EXPECT_EQ(set.GetODBCFieldCount(), 19);
    set.Close();
}

TEST_F(CompanyRSTest, EveryColumnReachesItsMemberAndNullsReadEmpty) {
    Exec("INSERT INTO TCompany (sSellerID, sContactName, sCompany, sPhone, sFax, sEmail, sWebsite, sVat, "
         "sReg, sAddress1, sAddress2, sAddress3, sAddress4, sCounty, sPostcode, sCountry, sInvoiceID, "
         "sProductID) VALUES ('seller', 'contact', 'O''Brien & Co', 'phone', 'fax', 'mail', 'web', 'vat', "
         "'reg', 'a1', 'a2', 'a3', 'a4', 'county', 'pc', 'country', '00000042', 'SKU000077')");
    Exec("INSERT INTO TCompany (sCompany) VALUES ('Second')");
    CCompanyRS set;
    // A value set before Open must be replaced by the one fetched from the first row.
    set.m_sCompany = "left over";
    ASSERT_TRUE(set.Open());
    ASSERT_FALSE(set.IsEOF());
    // Every column has a text of its own, so two members bound to each other's columns would both
    // fail. The pairs hold pointers, so the loop reads the members themselves.
    const std::pair<const CString*, const char*> columns[] = {
        {&set.m_sSellerID, "seller"},
        {&set.m_sContactName, "contact"},
        {&set.m_sCompany, "O'Brien & Co"},
        {&set.m_sPhone, "phone"},
        {&set.m_sFax, "fax"},
        {&set.m_sEmail, "mail"},
        {&set.m_sWebsite, "web"},
        {&set.m_sVat, "vat"},
        {&set.m_sReg, "reg"},
        {&set.m_sAddress1, "a1"},
        {&set.m_sAddress2, "a2"},
        {&set.m_sAddress3, "a3"},
        {&set.m_sAddress4, "a4"},
        {&set.m_sCounty, "county"},
        {&set.m_sPostcode, "pc"},
        {&set.m_sCountry, "country"},
        {&set.m_sInvoiceID, "00000042"},
        {&set.m_sProductID, "SKU000077"},
    };
    for (const auto& [member, expected] : columns)
        EXPECT_EQ(Text(*member), expected);
    // The insert names no ID; the database assigns it.
    EXPECT_GT(set.m_ID, 0);
    // The second row: NULL columns read as empty texts, not as what the first row left.
    set.MoveNext();
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(Text(set.m_sCompany), "Second");
    EXPECT_EQ(Text(set.m_sSellerID), "");
    EXPECT_EQ(Text(set.m_sInvoiceID), "");
    set.Close();
}

TEST_F(CompanyRSTest, AnEditWritesOnlyTheColumnsItChanged) {
    Exec("INSERT INTO TCompany (sCompany, sInvoiceID, sProductID) VALUES ('Shop', '00000042', 'SKU000077')");
    {
        CCompanyRS set;
        ASSERT_TRUE(set.Open());
        // Edit has to come before the member is changed: Update writes what differs from the
        // values held at that moment. A change made earlier would count as the old value.
        set.Edit();
        set.m_sCompany = "Shop's New Name";
        // Another program moves the numbering on while this one edits.
        Exec("UPDATE TCompany SET sInvoiceID = '00000043'");
        // The member m_sInvoiceID still holds 00000042 here. Writing the whole row would set the
        // numbering back from 00000043, and the next invoice could get a number already used.
        ASSERT_TRUE(set.Update());
        set.Close();
    }
    // Joining the three columns with a bar lets one comparison show the changed column and both
    // untouched ones.
    EXPECT_EQ(Text(Value("SELECT sCompany || '|' || sInvoiceID || '|' || sProductID FROM TCompany")),
              "Shop's New Name|00000043|SKU000077");
}

TEST_F(CompanyRSTest, AMissingTableFailsTheOpen) {
    Exec("DROP TABLE TCompany");
    CCompanyRS set;
    // The failure arrives as an exception, not as a false result, so callers that test only the
    // return value of Open do not catch it. The recordset stays closed afterwards.
    EXPECT_THROW(set.Open(), CDBException);
    EXPECT_FALSE(set.IsOpen());
}

} // namespace
