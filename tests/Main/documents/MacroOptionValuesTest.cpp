/*
 * Runs the loading of the macro list against a real site database and looks at both ends of it:
 * the rows left in TText and the entries left in the page's list. The tests bring the table to a
 * known state with Exec, call LoadMacros and then compare. The table is read back through a
 * separate recordset and both ends are turned into the same rows of texts, so one expected list
 * can check them both. Message boxes are caught by the base fixture in `boxes`, which shows
 * whether a load reported anything. The image test at the end needs no database and compares the
 * built file with the bytes in the code.
 */
#include "Main/documents/MacroOptionValues.h"

#include "Common/Database/ReportText.h"
#include "Main/documents/BlankImage.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The adjacent literals join into one text without a line break, and the whole of it is compared
// with the seeded footer row. A space lost at the end of one literal would already fail the
// defaults test.
const char kFooter[] =
    "<div align=\"center\">[%COMPANY_NAME%] [%COMPANY_ADD1%] [%COMPANY_ADD2%] [%COMPANY_ADD3%] "
    "[%COMPANY_ADD4%] [%COMPANY_POST_CODE%]<br>Tel:[%COMPANY_TEL%] | Email:[%COMPANY_EMAIL%]|VAT "
    "No:[%COMPANY_VAT%]|Reg No:[%COMPANY_REG%]</div>";

// One row as the table holds it: key, value, description, kind, check field, check value.
using MacroRow = std::vector<std::string>;

// The entry's ID is left out, so rows compare equal whatever numbers the table has given out by
// then. The test of 600 rows checks an ID by itself.
MacroRow RowOf(const MacroEntry& e) {
    return {e.sField.GetString(),    e.sValue.GetString(),      e.sDesc.GetString(),
            std::to_string(e.nType), e.sCheckField.GetString(), e.sCheckValue.GetString()};
}

class MacroOptionValuesTest : public vqtest::SiteDatabaseTest {
protected:
    // The table in ID order, read apart from the code under test.
    std::vector<MacroRow> TableRows() {
        std::vector<MacroRow> rows;
        CReportText text(&Db().GetDatabase());
        // The sort must be set before Open, because Open builds its query from it.
        text.m_strSort = "ID";
        text.Open();
        for (; !text.IsEOF(); text.MoveNext())
            rows.push_back({text.m_sField.GetString(), text.m_sValue.GetString(), text.m_sDesc.GetString(),
                            std::to_string(text.m_nType), text.m_sCheckField.GetString(),
                            text.m_sCheckValue.GetString()});
        return rows;
    }
    std::vector<MacroRow> ListRows() const {
        std::vector<MacroRow> rows;
        for (const MacroEntry& e : macros.m_Macros)
            rows.push_back(RowOf(e));
        return rows;
    }
    // The rows stand in the order of their IDs, as TableRows reads them. `blank` is the full path
    // of the blank image, expected in both picture rows.
    std::vector<MacroRow> Defaults(const std::string& blank) const {
        return {
            {"[%INV_LABEL_TEXT%]", "Sent by: [%COMPANY_NAME%]", "Invoice label text", "0", "", ""},
            {"[%DEL_LABEL_TEXT%]", "Sent by: [%COMPANY_NAME%]", "Delivery label text", "0", "", ""},
            {"[%MSG_TEXT%]", "Thank you for shopping with us", "General message text", "0", "", ""},
            {"[%FOOT_TEXT%]", kFooter, "Footer information", "0", "", ""},
            {"[%LABEL_LOGO%]", blank, "Logo to put on the label (as a JPG or GIF image file)", "1", "", ""},
            {"[%LABEL_PPI%]", blank, "Printed Postage Impression (PPI) image file (as a JPG or GIF)", "1", "",
             ""}};
    }

    // One object serves a whole test, so a repeated LoadMacros also proves that the list is
    // replaced and not added to.
    CMacroOptionValues macros;
};

// LoadMacros is not called here, so these are the values the object is constructed with.
TEST_F(MacroOptionValuesTest, NewPageHoldsNoMacrosAndItsAddressFieldsUnset) {
    EXPECT_TRUE(macros.m_Macros.empty());
    EXPECT_EQ(macros.m_nIncludeCountryPrintName, -1);
    EXPECT_EQ(macros.m_nAddressBlockWidth, 0);
    EXPECT_FALSE(macros.m_bEUFormatForAddresses);
}

// The program folder's name goes into the seeding statements; an apostrophe in it must neither
// break them nor lose the image rows.
TEST_F(MacroOptionValuesTest, AnEmptyTableGetsTheSixDefaultsOnceWhateverTheProgramFolderIsCalled) {
    for (const std::string& folder : {std::string("program"), std::string("O'Brien's Orders")}) {
        SCOPED_TRACE(folder);
        // Seeding needs an empty table; without this the second folder would find the first
        // folder's rows and keep them.
        Exec("DELETE FROM TText");
        const std::string programFolder = Path(folder);
        std::filesystem::create_directories(programFolder);
        vqtest::ScopedEnv env;
        env.Set("VQ_PROGRAM_FOLDER", programFolder);
        // The expected path holds each apostrophe of the folder's name once, so a quote doubled
        // for the SQL statement must be single again in the stored value.
        const std::vector<MacroRow> expected = Defaults(programFolder + "/blank.gif");

        macros.LoadMacros();
        EXPECT_EQ(TableRows(), expected);
        EXPECT_EQ(ListRows(), expected);
        // A second load neither seeds again nor grows the list.
        macros.LoadMacros();
        EXPECT_EQ(TableRows(), expected);
        EXPECT_EQ(ListRows(), expected);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MacroOptionValuesTest, RowsLoadAsTheTableHoldsThemAndAnyRowStopsTheSeeding) {
    // One letter over the limit, so the loaded value must lose exactly its last letter.
    const std::string longValue(CReportText::kValueLength + 1, 'v');
    // A two-byte letter that would end past the limit is left out whole.
    const std::string longUtf8 = std::string(CReportText::kValueLength - 1, 'w') + "\xC3\xA9";
    struct Case {
        const char* name;
        std::vector<const char*> inserts;
        // The same rows are expected in the list and in the table, since loading must not change a
        // table that already has a row.
        std::vector<MacroRow> expected;
    };
    const std::vector<Case> cases = {
        {"one row of none of the default keys",
         {"INSERT INTO TText (sField, sValue, sDesc, nType) VALUES ('[%MY_TEXT%]', 'Hello', 'Mine', 0)"},
         {{"[%MY_TEXT%]", "Hello", "Mine", "0", "", ""}}},
        {"NULL columns read as empty texts",
         {"INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
          "('[%A%]', NULL, NULL, 2, NULL, NULL)"},
         {{"[%A%]", "", "", "2", "", ""}}},
        {"rows of one key with conditions keep the table's order",
         {"INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
          "('[%LABEL_PPI%]', '/x/ppi2.jpg', 'Second class', 1, 'Shipping Method', 'Second')",
          "INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
          "('[%LABEL_PPI%]', '/x/ppi1.jpg', 'Default', 1, '', '')",
          "INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
          "('[%BANNER%]', 'www.example.com/b.png', 'Banner', 2, 'Order Total', '>100')"},
         {{"[%LABEL_PPI%]", "/x/ppi2.jpg", "Second class", "1", "Shipping Method", "Second"},
          {"[%LABEL_PPI%]", "/x/ppi1.jpg", "Default", "1", "", ""},
          {"[%BANNER%]", "www.example.com/b.png", "Banner", "2", "Order Total", ">100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM TText");
        for (const char* sql : c.inserts)
            Exec(sql);
        macros.LoadMacros();
        EXPECT_EQ(ListRows(), c.expected);
        EXPECT_EQ(TableRows(), c.expected) << "no default row may be added";
    }

    Exec("DELETE FROM TText");
    // Both rows have the same key and both are expected back, so the list must not be indexed or
    // merged by key.
    for (const std::string& value : {longValue, longUtf8})
        Exec(CString("INSERT INTO TText (sField, sValue, sDesc, nType) VALUES ('[%LONG%]', '") +
             value.c_str() + "', '', 0)");
    macros.LoadMacros();
    ASSERT_EQ(macros.m_Macros.size(), 2u);
    EXPECT_EQ(std::string(macros.m_Macros[0].sValue), longValue.substr(0, CReportText::kValueLength));
    // The text is one byte over the limit: the limit less one of 'w', then two bytes of one
    // letter. A cut at the limit would keep the first of those two bytes alone, so the expected
    // value ends one byte earlier.
    EXPECT_EQ(std::string(macros.m_Macros[1].sValue), longUtf8.substr(0, CReportText::kValueLength - 1));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The main program's page stopped offering macros at 512; a table that holds more is read whole.
TEST_F(MacroOptionValuesTest, MoreRowsThanTheOldPageHeldAllLoadWithTheirIds) {
    Exec("DELETE FROM TText");
    for (int n = 1; n <= 600; ++n)
        Exec(CString("INSERT INTO TText (sField, sValue, sDesc, nType) VALUES ('[%M") +
             std::to_string(n).c_str() + "%]', 'v', '', 0)");
    macros.LoadMacros();
    ASSERT_EQ(macros.m_Macros.size(), 600u);
    // Index 599 is the row inserted last, so this also checks that the list follows the order of
    // insertion.
    EXPECT_EQ(macros.m_Macros[599].sField, "[%M600%]");
    EXPECT_EQ(std::to_string(macros.m_Macros[599].ID),
              std::string(Value("SELECT ID FROM TText WHERE sField = '[%M600%]'")));
}

TEST_F(MacroOptionValuesTest, ATableThatCannotBeReadIsReportedAndLeavesTheListEmpty) {
    // The old entry shows that the list is emptied even when the read that should fill it fails.
    macros.m_Macros.push_back({"[%OLD%]", "old", "", 0, 1, "", ""});
    Exec("DROP TABLE TText");
    macros.LoadMacros();
    EXPECT_TRUE(macros.m_Macros.empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Macro Options Error");
    // The step is the connect string builder's own by then, as for every recordset of the site.
    EXPECT_NE(boxes.Shown()[0].text.find("Macro Options Error, no such table: TText"), std::string::npos)
        << boxes.Shown()[0].text;
    // The text is matched up to the colon, leaving out the source line number, so that edits to
    // that source do not break the test.
    EXPECT_NE(boxes.Shown()[0].text.find("(Error code: -3 at MacroOptionValues.cpp:"), std::string::npos)
        << boxes.Shown()[0].text;
}

// The build puts the image beside the programs; a browser must read it as one transparent pixel.
TEST(BlankImageTest, TheBuildWritesTheBlankImageBesideThePrograms) {
    const std::string written = vqtest::ReadWholeFile(VQ_PROGRAMS_FOLDER "/blank.gif");
    const auto bytes = BlankGifBytes();
    EXPECT_EQ(written, std::string(bytes.begin(), bytes.end()));
    // A GIF begins with a 6-byte signature and a 7-byte screen descriptor, 13 bytes in all. The
    // assertion also stops the test before back() is called on an empty string.
    ASSERT_GE(written.size(), 13u);
    EXPECT_EQ(written.substr(0, 6), "GIF89a");
    // A semicolon is the byte that ends a GIF stream, so a file cut short fails here.
    EXPECT_EQ(written.back(), ';');
}

} // namespace
