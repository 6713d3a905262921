// The RomanCart options window: it opens with the site's extra field names and the type's first
// column, refuses two names in one column and a first column outside 1 to 50, and what it stores
// is what the next import reads.
#include "../../channels/RomanCartExportFiles.h"
#include "ChannelWindowFixture.h"

#include "Common/Helpers/TextHelpers.h"
#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/RomanCartOptionsDlg.h"
#include "Main/channels/RomanCartCustom.h"
#include "Main/channels/RomanCartImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::Click;

// Opens the options window on a name table and registry values, drives it from a modal hook that
// runs while DoModal is active, and checks what was stored. AddName and StoreFirstColumn seed the
// two stores, and Table and StoredFirstColumn read them back. ImportFields then runs a real import
// for a settings number and reports the columns it filled. The hook is one shared slot: a test
// sets it before DoModal, a nested window takes it over, and it is cleared afterwards.
class RomanCartOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    // The base set-up runs first because the next line already uses Db(). The table has to exist
    // before AddName inserts into it or a test empties it.
    void SetUp() override {
        ChannelWindowTest::SetUp();
        CRomanCartCustom(Db()).CreateIfMissing();
    }
    // Writes past the window, so none of its checks apply. The values are bound, so the apostrophe
    // in "Buyer's note" needs no escaping.
    void AddName(const char* name, long number) {
        Db().ExecuteBound("insert into TRomanCartV (sName, nValue) VALUES (?, ?)",
                          {std::string(name), static_cast<long long>(number)});
    }
    // Builds the value name with the same call as StoredFirstColumn, so both reach the same
    // registry value for a given settings number.
    static void StoreFirstColumn(long number, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD",
                                 AppendIndexIfAbove("RomanCartCustomNum", number, 0), value);
    }
    // A missing value gives -1, which lies outside 1 to 50 and so can't be mistaken for a stored
    // column.
    static long StoredFirstColumn(long number) {
        return CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD",
                                       AppendIndexIfAbove("RomanCartCustomNum", number, 0), -1);
    }
    // The list as "number|name" rows.
    static std::vector<std::string> Rows(CRomanCartOptionsDlg& dialog) {
        // Keeps the list's own order, so the comparisons in the tests also fix how the window
        // sorts.
        std::vector<std::string> rows;
        for (int i = 0; i < dialog.m_list.GetItemCount(); ++i)
            rows.push_back(Text(dialog.m_list.GetItemText(i, 0)) + "|" +
                           Text(dialog.m_list.GetItemText(i, 1)));
        return rows;
    }
    // Reads the table afresh through CRomanCartCustom, so it shows what was saved and not what an
    // open window holds.
    std::vector<std::string> Table() {
        std::vector<std::string> rows;
        std::vector<CRomanCartCustom::Row> read;
        CRomanCartCustom(Db()).ReadRows(read);
        for (const CRomanCartCustom::Row& row : read)
            rows.push_back(std::to_string(row.number) + "|" + Text(row.name));
        return rows;
    }
    // Picks the row and gives it the number through the custom value number window.
    static void ChangeNumber(CRomanCartOptionsDlg& dialog, int row, const char* number) {
        // The row is selected before the click so that the change applies to it. The same bits are
        // passed as state and as mask, which switches both on.
        dialog.m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Set before the click, because the click opens the number window and returns only when
        // that closes. The lambda holds this call's parameters by reference, so callers clear the
        // hook as soon as ChangeNumber returns.
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_CUSTNUM_NUMBER, number);
            Click(window, IDOK);
        });
        Click(dialog, IDC_RCOPT_CHANGE);
    }
    // Imports an export with one order and these custom fields for the type; the values stored.
    std::string ImportFields(long settingsNumber, const std::vector<vqtest::ExportRow>& fields) {
        // Both tables are emptied so that order R1 can be imported again and the result shows this
        // call's fields alone.
        Exec("delete from TOrder");
        Exec("delete from TCustomValues");
        vqtest::MakeZip(
            Path("export.zip"),
            vqtest::Export(vqtest::OrdersFile({vqtest::ExportOrder("R1")}),
                           vqtest::LinesFile({vqtest::ExportLine("R1", "MUG-1", "Mug", "10.00", "1")}),
                           vqtest::CustomFile(fields)));
        OrderImporterValues values;
        values.site = "My Shop";
        values.fileName = Path("export.zip").c_str();
        // Selects whose stored first column the importer works with.
        values.settingsNumber = settingsNumber;
        long count = 0;
        CRomanCartImport importer(values);
        // An EXPECT, since an ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(importer.Import(count));
        std::string stored;
        // Goes through C1 to C50 and skips empty columns: "Hi" in C20 and "Ring" in C21 give
        // "C20=Hi,C21=Ring".
        for (int i = 1; i <= 50; ++i) {
            const CString value = Value(AppendNumber("select C", i) + " from TCustomValues");
            if (!value.IsEmpty())
                stored += (stored.empty() ? "C" : ",C") + std::to_string(i) + "=" + Text(value);
        }
        return stored;
    }
};

TEST_F(RomanCartOptionsDlgTest, OpensWithTheSitesNamesAndTheTypesFirstColumn) {
    struct Case {
        const char* what;
        bool upgraded;
        // The value that should count; the upgraded flag decides under which name it is stored.
        long stored;
        bool names;
        const char* first;
    };
    const Case cases[] = {
        {"no names yet: the first column may be chosen", false, 9, false, "9"},
        {"a stored column outside 1 to 50 shows as 1", false, 77, false, "1"},
        {"once upgraded the type's own number", true, 12, false, "12"},
        {"with names the first column is spent", false, 9, true, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database and registry, so each one rewrites the names, the flag and
        // both columns.
        Exec("delete from TRomanCartV");
        StoreFlag("SettingsUpgraded5", c.upgraded);
        // The name that should be ignored gets a decoy. Before the upgrade the unnumbered value
        // holds 9 and type 2 holds 4, and 9 is shown; after it the unnumbered value holds 3 and
        // type 2 holds 12, and 12 is shown.
        StoreFirstColumn(0, c.upgraded ? 3 : c.stored);
        StoreFirstColumn(2, c.upgraded ? c.stored : 4);
        if (c.names) {
            // Inserted with 8 before 7, so the expected rows show that the list is ordered by
            // number and not by insertion.
            AddName("Gift Message", 8);
            AddName("Buyer's note", 7);
        }
        CRomanCartOptionsDlg dialog(2, {});
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetWindowText()), "RomanCart Options");
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_RCOPT_FIRST_NUMBER)), c.first);
            // The two controls exclude each other: the first column is open only while there are
            // no names, the change button only once there are.
            EXPECT_EQ(Enabled(window, IDC_RCOPT_FIRST_NUMBER), !c.names);
            EXPECT_EQ(Enabled(window, IDC_RCOPT_CHANGE), c.names);
            const std::vector<std::string> rows =
                c.names ? std::vector<std::string>{"7|Buyer's note", "8|Gift Message"}
                        : std::vector<std::string>{};
            EXPECT_EQ(Rows(dialog), rows);
            EXPECT_EQ(dialog.m_list.GetColumnWidth(0), 55);
            EXPECT_EQ(dialog.m_list.GetColumnWidth(1), 333);
            Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        CWnd::SetModalHook(nullptr);
    }
    // Opening raises no message, not even for the stored 77.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(RomanCartOptionsDlgTest, RefusesTwoNamesInOneColumnAndAFirstColumnOutsideTheRange) {
    AddName("Gift Message", 7);
    AddName("Buyer's note", 8);
    {
        CRomanCartOptionsDlg dialog(0, {});
        bool stayedOpen = false;
        CWnd::SetModalHook([&](CWnd& window) {
            // Row 1 is "Buyer's note", as 7 sorts before 8. The list takes the duplicate at once;
            // the refusal comes with OK.
            ChangeNumber(dialog, 1, "7");
            EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"7|Gift Message", "7|Buyer's note"}));
            CWnd::SetModalHook(nullptr);
            Click(window, IDOK);
            // A refused OK leaves the modal loop running, so Cancel has to end it or DoModal would
            // not return.
            stayedOpen = window.ContinueModal();
            if (stayedOpen)
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        CWnd::SetModalHook(nullptr);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "You have used the same custom value number more than 1");
        EXPECT_EQ(Table(), (std::vector<std::string>{"7|Gift Message", "8|Buyer's note"}));
        // The flag is still off and the table unchanged, so the refusal comes before anything is
        // written.
        EXPECT_FALSE(CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded5", false));
    }

    // With the names gone the first column can be edited again.
    Exec("delete from TRomanCartV");
    StoreFirstColumn(0, 5);
    // The nearest values outside the range on either side.
    for (const char* entered : {"0", "51"}) {
        SCOPED_TRACE(entered);
        // Messages add up over the whole test, so the count before the window opens is the index
        // of the new one.
        const size_t shown = boxes.Shown().size();
        CRomanCartOptionsDlg dialog(0, {});
        bool stayedOpen = false;
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_RCOPT_FIRST_NUMBER, entered);
            Click(window, IDOK);
            stayedOpen = window.ContinueModal();
            if (stayedOpen)
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        CWnd::SetModalHook(nullptr);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown()[shown].text, "The custom value must be between 1 and 50 (inclusive)");
        EXPECT_EQ(StoredFirstColumn(0), 5);
    }
}

TEST_F(RomanCartOptionsDlgTest, WhatItStoresIsWhatTheNextImportReads) {
    // The first column of a site without names, saved for type 3; type 4 keeps reading the value
    // it read before the save.
    StoreFirstColumn(0, 5);
    {
        // The second argument names the other type. Neither 3 nor 4 has its own value yet, so both
        // read the unnumbered 5; the save ends that fallback, and type 4 must therefore receive
        // its own copy of 5.
        CRomanCartOptionsDlg dialog(3, {4});
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_RCOPT_FIRST_NUMBER, "20");
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        CWnd::SetModalHook(nullptr);
    }
    EXPECT_EQ(StoredFirstColumn(3), 20);
    EXPECT_EQ(StoredFirstColumn(4), 5);
    EXPECT_TRUE(CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded5", false));
    // The first new name takes column 20 and the next one 21. The import also records both names,
    // which the next window lists.
    EXPECT_EQ(ImportFields(3, {vqtest::ExportField("R1", "Gift Message", "Hi"),
                               vqtest::ExportField("R1", "Buyer's note", "Ring")}),
              "C20=Hi,C21=Ring");

    // A name moved to another column, and the widths of the list's columns.
    {
        CRomanCartOptionsDlg dialog(3, {4});
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"20|Gift Message", "21|Buyer's note"}));
            // Moves "Buyer's note" from 21 to 12, which also changes the order of the rows
            // afterwards.
            ChangeNumber(dialog, 1, "12");
            CWnd::SetModalHook(nullptr);
            dialog.m_list.SetColumnWidth(0, 70);
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        CWnd::SetModalHook(nullptr);
    }
    EXPECT_EQ(Table(), (std::vector<std::string>{"12|Buyer's note", "20|Gift Message"}));
    // OK stores both widths: the changed 70 and the 333 the second column opened with.
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "RomanCartCol0", -1), 70);
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "", "RomanCartCol1", -1), 333);
    // A known name goes to its column in the table, so the stored first column 20 plays no part
    // here.
    EXPECT_EQ(ImportFields(3, {vqtest::ExportField("R1", "Buyer's note", "Ring")}), "C12=Ring");
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
