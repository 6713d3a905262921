#include "Main/orders/BaseWendleOrders.h"
#include "Common/Settings/PrivateProfile.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

std::string Crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

class BaseWendleOrdersTest : public vqtest::SandboxTest {
protected:
    std::string UserFile() const { return ProgramFolder() + "/VQ_FennickOrderUsrFields.ini"; }
    vqtest::FakeSleep sleep;
    CBaseWendleOrders list{36};
};

TEST_F(BaseWendleOrdersTest, NewListHasNoViewsAndRecordsWithTheirConstructionValues) {
    EXPECT_EQ(list.m_nNumViews, 0);
    EXPECT_EQ(list.m_nCurrentView, 0);
    EXPECT_TRUE(list.m_ColumnOrder.empty());
    ASSERT_EQ(list.m_ViewRecords.size(), 200u);
    const ViewRecord& r = list.m_ViewRecords[199];
    EXPECT_TRUE(r.ViewStoreFilter);
    EXPECT_TRUE(r.ViewIgnoreNoOrderLine);
    EXPECT_TRUE(r.ViewShowAdjustments);
    EXPECT_TRUE(r.Separator.IsEmpty());
}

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
    ViewRecord& r = list.m_ViewRecords[0];
    r.ViewStoreFilter = false;
    r.Exportable = true;
    r.ViewIgnoreNoOrderLine = true;
    r.HelpLink = "old";
    r.ViewID = 9;
    list.m_arrViewNames.Add("Default View");
    list.m_nNumViews = 1;
    CPrivateProfile ini("VQ_FennickOrderUsrFields.ini", true, true);
    list.LoadViews(ini);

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
    r.Separator = "\\t";
    r.QuoteChar = "\"";
    r.SpecialFormat = 2;
    r.InvoiceValue = "INV000007";
    r.ViewOnlyIncludeFullyPaidOrders = true;
    r.ViewIgnoreNoOrderLine = false;
    {
        CPrivateProfile out("VQ_FennickOrderUsrFields.ini", true, false);
        list.SaveViews(out);
    }
    const std::string text = vqtest::ReadWholeFile(UserFile());
    EXPECT_EQ(text.substr(0, 80),
              "[Views]\r\nNumViews=2\r\nViewName1=First\r\nViewID1=0\r\nViewStoreFilter1=1\r\nIncAll1=0\r\n");

    CBaseWendleOrders back(36);
    CPrivateProfile in("VQ_FennickOrderUsrFields.ini", true, true);
    int numViews = 0;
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
    EXPECT_EQ(back.m_ViewRecords[0].Separator, "");
}

TEST_F(BaseWendleOrdersTest, ReadingStopsAtTwoHundredViews) {
    std::string text = "[Views]\r\nNumViews=250\r\n";
    for (int n = 1; n <= 250; ++n)
        text += "ViewName" + std::to_string(n) + "=V" + std::to_string(n) + "\r\nViewID" + std::to_string(n) +
                "=" + std::to_string(n) + "\r\n";
    vqtest::WriteWholeFile(UserFile(), text);
    CPrivateProfile in("VQ_FennickOrderUsrFields.ini", true, true);
    list.m_nNumViews = 250;
    list.LoadViews(in);
    ASSERT_EQ(list.m_arrViewNames.GetSize(), 200);
    EXPECT_EQ(list.m_arrViewNames[199], "V200");
    EXPECT_EQ(list.m_ViewRecords[199].ViewID, 200);
}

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
