/*
 * Checks how stored order codes, dates and payment methods become display text. The status
 * functions are tested as plain tables of code and text, while dates and payment methods depend on
 * state that outlives a call. The date order is taken from the registry setting or else the locale
 * and kept in g_nDataCountryCode; payment methods are loaded and kept until ClearCodeMap. Both
 * fixtures clear their kept state before and after each test, and a test that changes the source
 * has to clear it first or it sees the earlier answer.
 */
#include "Common/Orders/OrderCodeTables.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Orders/ViewField.h"
#include "Platform/Db/DBException.h"
#include "Platform/Db/OdbcInstaller.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(OrderCodeTablesTest, PrintStatusText) {
    // The code is read as a number: "" and "abc" count as 0, " 2" as 2 and "3x" as 3. A number
    // without a text, such as 4 or -1, is shown as it stands.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0", "Not Printed"},
        {"", "Not Printed"},
        {"abc", "Not Printed"},
        {"1", "Printed"},
        {"2", "Data Entry Printed"},
        {" 2", "Data Entry Printed"},
        {"3", "Exported"},
        {"4", "4"},
        {"7", "7"},
        {"-1", "-1"},
        {"3x", "Exported"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_STREQ(GetPrintStatusText(code), expected) << "'" << code << "'";
}

TEST(OrderCodeTablesTest, PaymentStatusTextInBothWordings) {
    struct Case {
        const char* code;
        const char* shortForm;
        const char* longForm;
    };
    // The two wordings differ only for 0 (and the empty code, which counts as 0), 9, 10 and 11.
    // Codes 7, 12 and -1 have no wording and come back unchanged.
    const std::vector<Case> cases = {
        {"0", "Payment pending", "PSP Pending"},
        {"", "Payment pending", "PSP Pending"},
        {"1", "Received", "Received"},
        {"2", "Rejected", "Rejected"},
        {"3", "Error", "Error"},
        {"4", "Preauthorised", "Preauthorised"},
        {"5", "Waiting for card details", "Waiting for card details"},
        {"6", "Pending", "Pending"},
        {"7", "7", "7"},
        {"8", "PSP Test Mode", "PSP Test Mode"},
        {"9", "Partly paid", "Partial Payment Received"},
        {"10", "Paid", "Full Payment Received"},
        {"11", "Overpaid", "Excessive Payment Received"},
        {"12", "12", "12"},
        {"-1", "-1", "-1"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetPaymentStatusText(c.code, true), c.shortForm) << "'" << c.code << "'";
        EXPECT_STREQ(GetPaymentStatusText(c.code, false), c.longForm) << "'" << c.code << "'";
    }
}

TEST(OrderCodeTablesTest, ShippedStatusTextIsCaseSensitive) {
    // The whole text is compared, so " S" does not match "S", unlike the print status, where " 2"
    // is read as the number 2.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"N", "Pending"}, {"F", "Complete"}, {"S", "Shipped"}, {"s", "s"},
        {"n", "n"},       {"SS", "SS"},      {"", ""},         {" S", " S"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_STREQ(GetShippedStatusText(code), expected) << "'" << code << "'";
}

TEST(OrderCodeTablesTest, ViewFieldKinds) {
    // Runs past 20, the highest numeric type, so that a type wrongly counted as numeric or as a
    // date would show.
    for (long type = 0; type <= 25; ++type) {
        CViewField field(1, "Total", 0, 80, "dGrandTotal", type, 1, 0, 0, false, true, 80);
        bool numeric =
            type == 3 || type == 10 || type == 14 || type == 15 || type == 18 || type == 19 || type == 20;
        EXPECT_EQ(field.IsNumeric(), numeric) << type;
        EXPECT_EQ(field.IsDate(), type == 2) << type;
    }
}

TEST(OrderCodeTablesTest, ViewFieldConstruction) {
    // Neighbouring arguments of the same kind get different values, such as class 4 and view order
    // 3 or true and false for the two flags, so that swapping them in the constructor would fail
    // the checks.
    CViewField field(17, "Order Date", 2, 90, "sOrderDate", 2, 1, 4, 3, true, false, 120);
    EXPECT_EQ(field.m_nID, 17);
    EXPECT_STREQ(field.m_strName, "Order Date");
    EXPECT_EQ(field.m_nSortType, 2);
    EXPECT_EQ(field.m_nWidth, 90);
    EXPECT_EQ(field.m_nDefaultWidth, 120);
    EXPECT_STREQ(field.m_strFieldSQL, "sOrderDate");
    EXPECT_TRUE(field.m_bEnabled);
    EXPECT_EQ(field.m_nClass, 4);
    EXPECT_TRUE(field.m_bNoExport);
    EXPECT_FALSE(field.m_bTotal);
    EXPECT_EQ(field.m_nViewOrder[0], 3) << "the first view's value is given";
    for (int i = 1; i < CViewField::kViewCount; ++i)
        ASSERT_EQ(field.m_nViewOrder[i], 0) << i;
    EXPECT_TRUE(field.m_strViewNames[199].IsEmpty());
    EXPECT_EQ(field.m_arrRememberedValues.GetSize(), 0);
    // The definition's "Enabled" is a number: only 1 enables the column.
    for (int enabled : {0, 2, -1})
        EXPECT_FALSE(CViewField(1, "x", 0, 1, "x", 1, enabled, 0, 0, false, false, 1).m_bEnabled) << enabled;
}

// ---- dates ----------------------------------------------------------------------------------------

class StoredDateTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Zero stands for "not read yet" and makes the next lookup go back to the setting.
        g_nDataCountryCode = 0;
    }
    void TearDown() override {
        g_nDataCountryCode = 0;
        SandboxTest::TearDown();
    }
    // Clears the kept code as well as writing the setting; writing alone would have no effect once
    // a code has been read.
    void UseCountryCode(long code) {
        g_nDataCountryCode = 0;
        CRegistryKey().WriteDword(RegKeyUtilities, "", "DataCountryCode", static_cast<DWORD>(code));
    }
    // Deletes the value itself, which is a different case from storing 0. If the key cannot be
    // opened the deletion is skipped, but the kept code is cleared either way.
    void RemoveSetting() {
        HKEY key = nullptr;
        CString path = CRegistryKey().BuildKeyPath(RegKeyUtilities, "");
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "DataCountryCode");
            RegCloseKey(key);
        }
        g_nDataCountryCode = 0;
    }
    // The default -5 is no expected code, so a setting that was never written cannot pass for a
    // stored one.
    static long StoredSetting() {
        return CRegistryKey().ReadLong(RegKeyUtilities, "", "DataCountryCode", -5);
    }
};

TEST_F(StoredDateTest, DisplayInTheUsersDateOrder) {
    struct Case {
        const char* stored;
        bool withTime;
        const char* dayFirst;
        const char* monthFirst;
    };
    // Midnight counts as having no time: 00:00 is left out even when the time is asked for, while
    // 00:01 is shown. The display has a lower limit on the year: 1900/12/31 comes back as stored,
    // though ParseStoredDate below accepts even 1899/12/31. Dashes and a "T" between date and time
    // are accepted too.
    const std::vector<Case> cases = {
        {"2009/03/12 14:05", true, "12 Mar 2009 14:05", "Mar 12 2009 14:05"},
        {"2009/03/12 14:05", false, "12 Mar 2009", "Mar 12 2009"},
        {"2009/03/12 00:00", true, "12 Mar 2009", "Mar 12 2009"},
        {"2009/03/12 00:01", true, "12 Mar 2009 00:01", "Mar 12 2009 00:01"},
        {"2009/03/12", true, "12 Mar 2009", "Mar 12 2009"},
        {"2009/12/05 09:30", true, "05 Dec 2009 09:30", "Dec 05 2009 09:30"},
        {"2009-01-02T23:59", true, "02 Jan 2009 23:59", "Jan 02 2009 23:59"},
        // Outside the years a 32-bit time covers.
        {"1960/07/01 08:00", true, "01 Jul 1960 08:00", "Jul 01 1960 08:00"},
        {"2050/07/01", false, "01 Jul 2050", "Jul 01 2050"},
        // No real date: the stored text comes back.
        {"", true, "", ""},
        {"2009/13/01 10:00", true, "2009/13/01 10:00", "2009/13/01 10:00"},
        {"2009/00/01", true, "2009/00/01", "2009/00/01"},
        {"2009/01/32", true, "2009/01/32", "2009/01/32"},
        {"1899/01/01", true, "1899/01/01", "1899/01/01"},
        {"1900/12/31", true, "1900/12/31", "1900/12/31"},
        {"2009/02/31", true, "2009/02/31", "2009/02/31"},
        {"2009/03/12 25:00", true, "2009/03/12 25:00", "2009/03/12 25:00"},
        {"yesterday", true, "yesterday", "yesterday"},
        {"12/03/2009", true, "12/03/2009", "12/03/2009"},
    };
    // Of these codes only 1 expects the month first; 44 and 49 must give the same day-first texts.
    for (long code : {44L, 1L, 49L}) {
        UseCountryCode(code);
        for (const Case& c : cases)
            EXPECT_STREQ(FormatStoredDate(c.stored, c.withTime), code == 1 ? c.monthFirst : c.dayFirst)
                << code << " '" << c.stored << "'";
    }
}

TEST_F(StoredDateTest, ParseStoredDate) {
    struct Case {
        const char* stored;
        int year, month = 0, day = 0, hour = 0, minute = 0; // year 0: no date
    };
    // Missing minutes count as 0 and seconds are dropped, so 14:05:59 gives the same value as
    // 14:05. 2009 is no leap year, so 29 February gives no date.
    const std::vector<Case> cases = {
        {"2009/03/31 14:05", 2009, 3, 31, 14, 5},
        {"2009/03/31", 2009, 3, 31, 0, 0},
        {"2009/03/31 14", 2009, 3, 31, 14, 0},
        {"1899/12/31 12:00", 1899, 12, 31, 12, 0},
        {"2009/03/31 14:05:59", 2009, 3, 31, 14, 5},
        {"", 0},
        {"2009/02/29", 0},
        {"2009/13/01", 0},
        {"2009/03/31 24:00", 0},
        {"2009/03/31 12:60", 0},
        {"rubbish", 0},
    };
    for (const Case& c : cases) {
        // Zero is the answer for text that is no date.
        DATE expected = 0;
        if (c.year != 0)
            expected = COleDateTime(c.year, c.month, c.day, c.hour, c.minute, 0).m_dt;
        EXPECT_DOUBLE_EQ(ParseStoredDate(c.stored), expected) << "'" << c.stored << "'";
    }
    // A DATE counts days from 30 December 1899, so 1 January 1900 is day 2 and 18:00 adds three
    // quarters of a day.
    EXPECT_DOUBLE_EQ(ParseStoredDate("1900/01/01 18:00"), 2.75);
    // Formatting the parsed value with kStoredDateFormat must give back the stored text.
    COleDateTime back(ParseStoredDate("2009/03/31 14:05"));
    EXPECT_STREQ(back.Format(kStoredDateFormat), "2009/03/31 14:05");
}

TEST_F(StoredDateTest, DateOrderFromTheSettingOrElseTheLocale) {
    struct Case {
        const char* name;
        long setting; // -1: not set
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        int expected;
        long stored;
    };
    // LC_ALL comes before LC_TIME, and LC_TIME before LANG; an empty one is passed over. The
    // country part decides, so "de_DE.ISO-8859-15@euro" gives 49, and 44 is used where no known
    // country is found. A code found this way is also written back as the setting, which is why a
    // setting of 0 ends up stored as 1 under the American locale.
    const std::vector<Case> cases = {
        {"American locale", -1, "", "", "en_US.UTF-8", 1, 1},
        {"British locale", -1, "", "", "en_GB.UTF-8", 44, 44},
        {"setting 0 counts as missing", 0, "", "", "en_US.UTF-8", 1, 1},
        {"LC_TIME before LANG", -1, "", "en_US.UTF-8", "en_GB.UTF-8", 1, 1},
        {"LC_ALL before both", -1, "en_GB.UTF-8", "en_US.UTF-8", "en_US.UTF-8", 44, 44},
        {"modifier and codeset", -1, "", "", "de_DE.ISO-8859-15@euro", 49, 49},
        {"Canada is day first", -1, "", "", "fr_CA.UTF-8", 2, 2},
        {"no country", -1, "C", "", "", 44, 44},
        {"nothing set", -1, "", "", "", 44, 44},
        {"unknown country", -1, "", "", "xx_QQ", 44, 44},
        {"the setting wins", 44, "en_US.UTF-8", "", "", 44, 44},
        {"month first by setting", 1, "en_GB.UTF-8", "", "", 1, 1},
    };
    for (const Case& c : cases) {
        // All three variables are set in each case, even to empty, so the locale of the machine
        // running the tests cannot decide the result.
        vqtest::ScopedEnv env;
        env.Set("LC_ALL", c.lcAll);
        env.Set("LC_TIME", c.lcTime);
        env.Set("LANG", c.lang);
        if (c.setting < 0)
            RemoveSetting();
        else
            UseCountryCode(c.setting);
        // This call has to come before the StoredSetting check, because it is what writes the code
        // found from the locale.
        EXPECT_EQ(GetDateOrderCode(), c.expected) << c.name;
        EXPECT_EQ(StoredSetting(), c.stored) << c.name;
    }
}

TEST_F(StoredDateTest, TheDateOrderIsReadOnce) {
    UseCountryCode(1);
    EXPECT_STREQ(FormatStoredDate("2009/03/12", false), "Mar 12 2009");
    // Written directly, without clearing the kept code as UseCountryCode would, so the new 44 must
    // go unnoticed.
    CRegistryKey().WriteDword(RegKeyUtilities, "", "DataCountryCode", 44);
    EXPECT_STREQ(FormatStoredDate("2009/03/12", false), "Mar 12 2009");
    EXPECT_EQ(g_nDataCountryCode, 1);
}

// ---- payment methods ------------------------------------------------------------------------------

const char* const kCreatePaymentMethods =
    "CREATE TABLE PaymentMethods (nID LONG, bInBuilt YESNO, bEnabled YESNO, bDefault YESNO, bAllLocations "
    "YESNO, "
    "nSort LONG, bDescriptionInPrompts YESNO, nPromptPhase LONG, nPromptID LONG, sDescription TEXT(255), "
    "bCustomerUseOnly YESNO, sPreprocessedMethodName TEXT(255))";

struct MethodRow {
    long id;
    bool enabled;
    bool customerUseOnly;
    const char* description;
    const char* preprocessed;
};

// The texts go between apostrophes as they are, so a row's description and name must not contain
// one. In the statement the description comes before the customer flag, the reverse of the
// struct's order.
CString InsertMethod(const MethodRow& row) {
    CString sql;
    sql.Format(
        "INSERT INTO PaymentMethods (nID, bInBuilt, bEnabled, bDefault, bAllLocations, nSort, "
        "bDescriptionInPrompts, nPromptPhase, nPromptID, sDescription, bCustomerUseOnly, "
        "sPreprocessedMethodName) VALUES (%ld, FALSE, %s, FALSE, FALSE, 0, FALSE, 0, 0, '%s', %s, '%s')",
        row.id, row.enabled ? "TRUE" : "FALSE", row.description, row.customerUseOnly ? "TRUE" : "FALSE",
        row.preprocessed);
    return sql;
}

// Offers the two combo box calls that FillPaymentMethodCombo needs. AddString returns the new
// item's index, and SetItemData uses that index to attach the method's number to the text.
struct FakeCombo {
    int AddString(const CString& text) {
        items.emplace_back(text.GetString(), 0);
        return static_cast<int>(items.size()) - 1;
    }
    int SetItemData(int index, std::uintptr_t data) {
        items.at(static_cast<size_t>(index)).second = data;
        return 0;
    }
    std::vector<std::pair<std::string, std::uintptr_t>> items;
};

using Methods = std::vector<std::pair<std::string, std::string>>;

// The storefront's own database beside the site's order database, each with payment methods.
class PaymentMethodsTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // Loaded methods outlive a test, so a list left by an earlier one would be used instead of
        // this database.
        ClearCodeMap();
        std::string file = Path("storefront.db");
        vqtest::WriteWholeFile(file, "");
        ASSERT_TRUE(CreateSQLiteDataSource("VQ_StorefrontMethods", file.c_str(), "storefront"));
        store = std::make_unique<CDBAccess>(false, "ODBC;DSN=VQ_StorefrontMethods");
        ASSERT_TRUE(store->IsOpen());
        ASSERT_TRUE(store->Execute(kCreatePaymentMethods));
        // Inserted out of number order so that sorting shows. Method 7 has no texts at all, method
        // 2 has only the second name, method 1 only a description, and method 3 has both.
        for (const MethodRow& row : std::vector<MethodRow>{
                 {7, false, true, "", ""},
                 {3, true, false, "Card", "Credit card (Visa)"},
                 {1, false, false, "Cheque", ""},
                 {2, true, true, "", "Invoice"},
             })
            ASSERT_TRUE(store->Execute(InsertMethod(row)));
    }
    void TearDown() override {
        ClearCodeMap();
        store.reset();
        SiteDatabaseTest::TearDown();
    }
    // Number 4 is not in the storefront's table, so the answer for "4" tells which database the
    // methods came from.
    void AddSiteMethods() {
        Exec(kCreatePaymentMethods);
        Exec(InsertMethod({4, true, false, "Site method", ""}));
    }
    // The two arrays run in parallel: the same index in both is one method.
    static Methods Loaded() {
        CStringArray codes, names;
        GetPaymentMethods(codes, names);
        Methods methods;
        for (int i = 0; i < codes.GetSize(); ++i)
            methods.emplace_back(codes[i].GetString(), names[i].GetString());
        return methods;
    }

    std::unique_ptr<CDBAccess> store;
};

const Methods kFixedMethods = {
    {"0", "Credit Card"},
    {"1", "Cash On Delivery"},
    {"2", "Check On Delivery"},
    {"3", "Invoice With Order"},
    {"4", "Invoice And Payment Before Order"},
    {"5", "Send Credit Card Details Separately"},
};

TEST_F(PaymentMethodsTest, WhatIsLoaded) {
    struct Case {
        const char* name;
        bool enabledOnly;
        int version;
        Methods expected;
    };
    // Version 5 is the first to read the table; 4 and 0 give the fixed names. With enabledOnly,
    // method 1 drops out because it is neither enabled nor for customers only, while method 7
    // stays: it is not enabled but is for customers only.
    const std::vector<Case> cases = {
        {"all, by number; the name falls back to the description, then the number",
         false,
         30,
         {{"1", "Cheque"}, {"2", "Invoice"}, {"3", "Credit card (Visa)"}, {"7", "7"}}},
        {"enabled or for customers only",
         true,
         30,
         {{"2", "Invoice"}, {"3", "Credit card (Visa)"}, {"7", "7"}}},
        {"first version with the table",
         false,
         5,
         {{"1", "Cheque"}, {"2", "Invoice"}, {"3", "Credit card (Visa)"}, {"7", "7"}}},
        {"old storefront: fixed names whatever the database holds", false, 4, kFixedMethods},
        {"old storefront, enabled only", true, 0, kFixedMethods},
    };
    for (const Case& c : cases) {
        // Without this each case would see the methods loaded by the one before.
        ClearCodeMap();
        LoadPaymentMethods(c.enabledOnly, &store->GetDatabase(), c.version);
        EXPECT_EQ(Loaded(), c.expected) << c.name;
    }
}

TEST_F(PaymentMethodsTest, TheLoadedMethodsStayUntilCleared) {
    AddSiteMethods();
    // As the storefront import asks: cleared first, then with the storefront's database.
    ClearCodeMap();
    EXPECT_STREQ(GetPaymentMethodText("3", &store->GetDatabase(), 30), "Credit card (Visa)");
    EXPECT_STREQ(GetPaymentMethodText("99", &store->GetDatabase(), 30), "99");

    // Later calls name no database and another filter, and still get the storefront's names.
    EXPECT_STREQ(GetPaymentMethodText("4"), "4");
    FakeCombo combo;
    FillPaymentMethodCombo(combo, true);
    // Cheque is neither enabled nor for customers only, so its presence despite the filter shows
    // that the list was not loaded again.
    const std::vector<std::pair<std::string, std::uintptr_t>> storefront = {
        {"Cheque", 1}, {"Invoice", 2}, {"Credit card (Visa)", 3}, {"7", 7}};
    EXPECT_EQ(combo.items, storefront);

    ClearCodeMap();
    FakeCombo siteCombo;
    FillPaymentMethodCombo(siteCombo, true);
    const std::vector<std::pair<std::string, std::uintptr_t>> site = {{"Site method", 4}};
    EXPECT_EQ(siteCombo.items, site) << "after clearing, the current site's database by default";
    EXPECT_STREQ(GetPaymentMethodText("4"), "Site method");
}

TEST_F(PaymentMethodsTest, ADatabaseErrorReachesTheCallerAndTheNextCallTriesAgain) {
    // The site's database has no PaymentMethods table yet.
    EXPECT_THROW(LoadPaymentMethods(false), CDBException);
    // The failed load must not count as loaded. If it did, the call after the table is added would
    // find no method 4 and return "4" instead of its name.
    EXPECT_TRUE(Loaded().empty());
    AddSiteMethods();
    EXPECT_STREQ(GetPaymentMethodText("4"), "Site method");
}

} // namespace
