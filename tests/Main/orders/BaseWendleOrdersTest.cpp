/*
 * Checks how a list's numbered view settings are read from and written to an ini file in the
 * program folder, and how ticked rows are counted. A test writes the file itself or lets SaveViews
 * do it, sets m_nNumViews, calls LoadViews and compares names and records. The caller has to set
 * m_nNumViews first, because LoadViews takes its bound from that member and not from the file.
 * View n of the file, counted from 1, fills m_ViewRecords[n - 1], while its name is appended to
 * m_arrViewNames.
 */
#include "Main/orders/BaseWendleOrders.h"
#include "Common/Settings/PrivateProfile.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ends every line with CRLF, the last one too, so the text has the same line ends that SaveViews
// writes.
std::string Crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// GoogleTest builds a new fixture for each test, so records changed in one test do not reach the
// next.
class BaseWendleOrdersTest : public vqtest::SandboxTest {
protected:
    // Has to name the same file that CPrivateProfile opens under the bare name, since tests write
    // or read it here and go through the profile on the other side.
    std::string UserFile() const { return ProgramFolder() + "/VQ_FennickOrderUsrFields.ini"; }
    vqtest::FakeSleep sleep;
    CBaseWendleOrders list{36};
};

// The construction values are not the load defaults: a new record has an empty Separator and
// ViewIgnoreNoOrderLine set, while a view loaded without those keys gets "," and false.
TEST_F(BaseWendleOrdersTest, NewListHasNoViewsAndRecordsWithTheirConstructionValues) {
    EXPECT_EQ(list.m_nNumViews, 0);
    EXPECT_EQ(list.m_nCurrentView, 0);
    EXPECT_TRUE(list.m_ColumnOrder.empty());
    // All 200 records exist before any load, so index 199 is valid even in a list without views.
    ASSERT_EQ(list.m_ViewRecords.size(), 200u);
    const ViewRecord& r = list.m_ViewRecords[199];
    EXPECT_TRUE(r.ViewStoreFilter);
    EXPECT_TRUE(r.ViewIgnoreNoOrderLine);
    EXPECT_TRUE(r.ViewShowAdjustments);
    EXPECT_TRUE(r.Separator.IsEmpty());
}

// The file does hold a ViewName1, so a load that ignored the count of 0 would show up as a second
// name after "Default View".
TEST_F(BaseWendleOrdersTest, ZeroViewsReadsNothingAndKeepsTheNames) {
    vqtest::WriteWholeFile(UserFile(), Crlf({"[Views]", "NumViews=0", "ViewName1=First"}));
    list.m_arrViewNames.Add("Default View");
    CPrivateProfile ini("VQ_FennickOrderUsrFields.ini", true, true);
    list.LoadViews(ini);
    ASSERT_EQ(list.m_arrViewNames.GetSize(), 1);
    EXPECT_EQ(list.m_arrViewNames[0], "Default View");
}

TEST_F(BaseWendleOrdersTest, MissingKeysTakeTheirDefaultsWhateverTheRecordHeld) {
    vqtest::WriteWholeFile(UserFile(), Crlf({"[Views]", "ViewName1=Only name", "IncAll1=2", "IncTots1=-1",
                                             "OutputFormat1=2", "Description1=Text"}));
    // The reference is checked again after the load, so LoadViews has to fill the existing records
    // in place; a vector that reallocated would leave it dangling. The values set below differ
    // from the load defaults, so a key that was skipped would be noticed.
    ViewRecord& r = list.m_ViewRecords[0];
    r.ViewStoreFilter = false;
    r.Exportable = true;
    r.ViewIgnoreNoOrderLine = true;
    r.HelpLink = "old";
    r.ViewID = 9;
    list.m_arrViewNames.Add("Default View");
    // The file has no NumViews key; the single view is read because of this member alone.
    list.m_nNumViews = 1;
    CPrivateProfile ini("VQ_FennickOrderUsrFields.ini", true, true);
    list.LoadViews(ini);

    // Names go behind those already in the array. With "Default View" there first, view 1 has its
    // name at index 1 but its record at index 0.
    ASSERT_EQ(list.m_arrViewNames.GetSize(), 2);
    EXPECT_EQ(list.m_arrViewNames[0], "Default View");
    EXPECT_EQ(list.m_arrViewNames[1], "Only name");
    EXPECT_TRUE(r.ViewStoreFilter);
    EXPECT_EQ(r.Separator, ",");
    EXPECT_TRUE(r.IncAll) << "a flag of 2 reads as set";
    EXPECT_TRUE(r.IncTots) << "a flag of -1 reads as set";
    EXPECT_EQ(r.OutputFormat, 2);
    EXPECT_EQ(r.Description, "Text");
    EXPECT_FALSE(r.Exportable);
    EXPECT_FALSE(r.ViewIgnoreNoOrderLine);
    EXPECT_TRUE(r.HelpLink.IsEmpty());
    EXPECT_EQ(r.ViewID, 0);
}

TEST_F(BaseWendleOrdersTest, SavedViewsReadBack) {
    list.m_nNumViews = 2;
    list.m_arrViewNames.Add("First");
    list.m_arrViewNames.Add("Second");
    ViewRecord& r = list.m_ViewRecords[1];
    r.ViewID = 42;
    r.ViewStoreFilter = false;
    // Two characters, a backslash and a t, not a tab. They must come back as the same two
    // characters.
    r.Separator = "\\t";
    r.QuoteChar = "\"";
    r.SpecialFormat = 2;
    r.InvoiceValue = "INV000007";
    r.ViewOnlyIncludeFullyPaidOrders = true;
    r.ViewIgnoreNoOrderLine = false;
    {
        // The inner scope destroys the writing profile before the file is read back below.
        CPrivateProfile out("VQ_FennickOrderUsrFields.ini", true, false);
        list.SaveViews(out);
    }
    const std::string text = vqtest::ReadWholeFile(UserFile());
    // The first 80 characters are exactly these six lines with their CRLFs. They fix the order of
    // the keys, the numbering from 1 and flags written as 1 or 0.
    EXPECT_EQ(text.substr(0, 80),
              "[Views]\r\nNumViews=2\r\nViewName1=First\r\nViewID1=0\r\nViewStoreFilter1=1\r\nIncAll1=0\r\n");

    CBaseWendleOrders back(36);
    CPrivateProfile in("VQ_FennickOrderUsrFields.ini", true, true);
    int numViews = 0;
    // Reading the count is the caller's step; LoadViews then works from m_nNumViews.
    ASSERT_TRUE(in.GetInt("Views", "NumViews", numViews, 0));
    back.m_nNumViews = numViews;
    back.LoadViews(in);
    ASSERT_EQ(back.m_arrViewNames.GetSize(), 2);
    EXPECT_EQ(back.m_arrViewNames[1], "Second");
    const ViewRecord& b = back.m_ViewRecords[1];
    EXPECT_EQ(b.ViewID, 42);
    EXPECT_FALSE(b.ViewStoreFilter);
    EXPECT_EQ(b.Separator, "\\t");
    EXPECT_EQ(b.QuoteChar, "\"");
    EXPECT_EQ(b.SpecialFormat, 2);
    EXPECT_EQ(b.InvoiceValue, "INV000007");
    EXPECT_TRUE(b.ViewOnlyIncludeFullyPaidOrders);
    EXPECT_FALSE(b.ViewIgnoreNoOrderLine);
    // View 1 was saved with the empty Separator of a new record. It reads back empty and not as
    // ",", so a key that is present but empty differs from a missing one.
    EXPECT_EQ(back.m_ViewRecords[0].Separator, "");
}

TEST_F(BaseWendleOrdersTest, ReadingStopsAtTwoHundredViews) {
    std::string text = "[Views]\r\nNumViews=250\r\n";
    for (int n = 1; n <= 250; ++n)
        text += "ViewName" + std::to_string(n) + "=V" + std::to_string(n) + "\r\nViewID" + std::to_string(n) +
                "=" + std::to_string(n) + "\r\n";
    vqtest::WriteWholeFile(UserFile(), text);
    CPrivateProfile in("VQ_FennickOrderUsrFields.ini", true, true);
    // The member takes 250 as it is, so the stop at the 200 records has to come from LoadViews
    // itself.
    list.m_nNumViews = 250;
    list.LoadViews(in);
    ASSERT_EQ(list.m_arrViewNames.GetSize(), 200);
    EXPECT_EQ(list.m_arrViewNames[199], "V200");
    EXPECT_EQ(list.m_ViewRecords[199].ViewID, 200);
}

// The count in the file bounds the reading, and the records end at the 200th view; a view past
// the count is never read.
TEST_F(BaseWendleOrdersTest, ViewCountsReadExactlyTheirViews) {
    // No view, one, a few, the exact limit and the first count above it.
    for (int count : {0, 1, 3, 200, 201}) {
        SCOPED_TRACE(count);
        std::string text = "[Views]\r\nNumViews=" + std::to_string(count) + "\r\n";
        // The file holds one view more than the count. With a count of 3 it also has V4, whose
        // record must be left alone.
        for (int n = 1; n <= count + 1; ++n)
            text += "ViewName" + std::to_string(n) + "=V" + std::to_string(n) + "\r\nViewID" +
                    std::to_string(n) + "=" + std::to_string(n) + "\r\n";
        vqtest::WriteWholeFile(UserFile(), text);
        CBaseWendleOrders views(36);
        // The IDs in the file start at 1 and a missing ViewID loads as 0, so -7 can only remain in
        // a record that was not touched.
        for (ViewRecord& record : views.m_ViewRecords)
            record.ViewID = -7;
        views.m_nNumViews = count;
        CPrivateProfile in("VQ_FennickOrderUsrFields.ini", true, true);
        views.LoadViews(in);

        const int read = std::min(count, 200);
        ASSERT_EQ(views.m_arrViewNames.GetSize(), read);
        for (int n = 1; n <= read; ++n) {
            EXPECT_EQ(views.m_arrViewNames[n - 1], CString(("V" + std::to_string(n)).c_str()));
            EXPECT_EQ(views.m_ViewRecords[n - 1].ViewID, n);
        }
        // From 200 views on there is no record behind the last one read, and the index would be
        // out of range.
        if (read < 200) {
            EXPECT_EQ(views.m_ViewRecords[read].ViewID, -7) << "a view past the count was read";
        }
        ASSERT_EQ(views.m_ViewRecords.size(), 200u);
    }
}

// Any stored number but 0 reads as set, and an empty text reads as not set.
TEST_F(BaseWendleOrdersTest, StoredFlagTextsReadAsTheMainProgramWroteThem) {
    struct Row {
        const char* stored;
        bool set;
    };
    const Row rows[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"", false}};
    for (const Row& row : rows) {
        // ViewStoreFilter is set when its key is missing, the other two are not. Its empty text
        // must still give false, so an empty value may not fall back to the default.
        for (const char* key : {"IncAll", "ViewStoreFilter", "ViewOnlyIncludeFullyPaidOrders"}) {
            SCOPED_TRACE(std::string(key) + "=" + row.stored);
            vqtest::WriteWholeFile(UserFile(),
                                   Crlf({"[Views]", "ViewName1=One", std::string(key) + "1=" + row.stored}));
            CBaseWendleOrders views(36);
            views.m_nNumViews = 1;
            CPrivateProfile in("VQ_FennickOrderUsrFields.ini", true, true);
            views.LoadViews(in);
            const ViewRecord& r = views.m_ViewRecords[0];
            const bool value = std::string(key) == "IncAll"            ? r.IncAll
                               : std::string(key) == "ViewStoreFilter" ? r.ViewStoreFilter
                                                                       : r.ViewOnlyIncludeFullyPaidOrders;
            EXPECT_EQ(value, row.set);
        }
    }
}

// Every one of the keys is written by a full save; a later file that names only the view must
// bring each back to its load default, not keep what the record held.
TEST_F(BaseWendleOrdersTest, EveryMissingKeyOfALaterViewTakesItsDefault) {
    // Each value here is the opposite of, or at least different from, its load default.
    // ViewStoreFilter is therefore false while the other flags are true.
    for (ViewRecord& r : list.m_ViewRecords) {
        r.ViewID = 5;
        r.ViewStoreFilter = false;
        r.IncAll = r.IncHeaders = r.IncQuotes = r.IncFooter = r.IncHeader = r.IncTots = r.IncMemo = true;
        r.ExportFile = r.QuoteChar = r.FooterTxt = r.HeaderTxt = r.ExportMemo = r.Description = "x";
        r.Separator = ";";
        r.ExportAllFields = r.OrdersSameLine = r.GroupOrdersByDay = r.InvoiceNumber = r.IncludeColumn = true;
        r.OutputFormat = 3;
        r.SpecialFormat = 4;
        r.InvoiceValue = r.IncludeColumnValue = r.HelpLink = "y";
        r.Exportable = r.ViewIgnoreNoOrderLine = r.ViewShowAdjustments = r.ViewHideCancelledOrders =
            r.ViewOnlyIncludeFullyPaidOrders = true;
    }
    vqtest::WriteWholeFile(UserFile(), Crlf({"[Views]", "NumViews=3", "ViewName1=A", "ViewID1=1",
                                             "ViewName2=B", "ViewID2=2", "ViewName3=C"}));
    list.m_nNumViews = 3;
    CPrivateProfile in("VQ_FennickOrderUsrFields.ini", true, true);
    list.LoadViews(in);

    ASSERT_EQ(list.m_arrViewNames.GetSize(), 3);
    EXPECT_EQ(list.m_arrViewNames[2], "C");
    EXPECT_EQ(list.m_ViewRecords[1].ViewID, 2);
    // The third view has only a name in the file, so all its other values have to come from the
    // defaults.
    const ViewRecord& r = list.m_ViewRecords[2];
    EXPECT_EQ(r.ViewID, 0);
    EXPECT_TRUE(r.ViewStoreFilter);
    for (bool flag : {r.IncAll, r.IncHeaders, r.IncQuotes, r.IncFooter, r.IncHeader, r.IncTots, r.IncMemo,
                      r.ExportAllFields, r.OrdersSameLine, r.GroupOrdersByDay, r.InvoiceNumber,
                      r.IncludeColumn, r.Exportable, r.ViewIgnoreNoOrderLine, r.ViewShowAdjustments,
                      r.ViewHideCancelledOrders, r.ViewOnlyIncludeFullyPaidOrders})
        EXPECT_FALSE(flag);
    EXPECT_EQ(r.OutputFormat, 0);
    EXPECT_EQ(r.SpecialFormat, 0);
    EXPECT_EQ(r.Separator, ",");
    for (const CString* text : {&r.ExportFile, &r.QuoteChar, &r.FooterTxt, &r.HeaderTxt, &r.ExportMemo,
                                &r.Description, &r.InvoiceValue, &r.IncludeColumnValue, &r.HelpLink})
        EXPECT_TRUE(text->IsEmpty()) << *text;
    EXPECT_EQ(list.m_ViewRecords[3].ViewID, 5) << "only the counted views are overwritten";
}

// Ticking row 3 twice counts once, and clearing row 9, which was never ticked, takes nothing off:
// rows 3 and 7 make 2. Clearing row 3 then leaves 1.
TEST_F(BaseWendleOrdersTest, TickedRowsAreCountedOnce) {
    list.SetCheck(3, true);
    list.SetCheck(3, true);
    list.SetCheck(7, true);
    list.SetCheck(9, false);
    EXPECT_EQ(list.GetCheckedCount(), 2);
    list.SetCheck(3, false);
    EXPECT_EQ(list.GetCheckedCount(), 1);
    EXPECT_TRUE(list.GetCheck(7));
}

} // namespace
