/*
 * Tests how the orders window loads, repairs and saves its views. Load merges a catalogue of
 * fields with the user's copy by section position, and a saved copy or the delivered default views
 * step in when the user's copy is missing or empty. Most tests write small ini files into the
 * sandbox's program folder, load, and then check the order list, the program log and the files
 * left behind. The window is made on first use and kept, so list values can be set before a load,
 * and dropping it gives the next load a new one. The last tests load in child processes, because a
 * yes to the restore question ends the process.
 */
#include "Common/Orders/ViewField.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/WinApp.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The expected log lines further down spell this name out again, so a change here has to be made
// there as well.
constexpr const char* kUser = "VQ_FennickOrderUsrFields.ini";
constexpr const char* kBackup = "VQ_FennickOrderUsrFields.bak";
// A save that writes goes through this file and leaves it behind; a save with nothing to write
// does not make it.
constexpr const char* kStaging = "VQ_FennickOrderUsrFields.new";
constexpr const char* kViewsCatalogue = "VQ_FennickOrderFields.ini";
constexpr const char* kDeliveredDefaultViews = "VQ_FennickOrderDefaultViews.ini";
// Compared with the box text character for character. In the program log the same text stands on
// one line, with marks for the line breaks.
constexpr const char* kQuestion =
    "Do you want to use the previously saved views (to resolve the problem)?\n\n"
    "This will automatically close Fennick Order Processing.";

// The last line gets its line break too, so results can be joined to each other and compared byte
// for byte with a written file.
std::string CrlfLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// A catalogue section: id, name, class and anything more.
std::string Field(int n, int id, const std::string& name, int fieldClass = 1,
                  std::initializer_list<std::string> more = {}) {
    // The section number n is the field's position, which ties it to the same section of the
    // user's copy; id is the field's own number. Field(2, 12, "Two") gives [Field2] with ID=12 and
    // FieldSQL=[TOrder].[sField12]. Keeping the two numbers apart lets a test notice when one is
    // used for the other.
    std::string text = CrlfLines({"[Field" + std::to_string(n) + "]", "ID=" + std::to_string(id),
                                  "Name=" + name, "FieldSQL=[TOrder].[sField" + std::to_string(id) + "]",
                                  "Class=" + std::to_string(fieldClass)});
    for (const auto& line : more)
        text += line + "\r\n";
    return text;
}

// The program log's lines without their time stamps and without the file's header lines.
std::vector<std::string> ProgramLogLines(const std::string& folder) {
    // Returns the lines in file order, so tests can check the order of messages as well as their
    // wording.
    std::vector<std::string> lines;
    std::string text = vqtest::ReadWholeFile(folder + "/QuarlLog.txt");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without a line break runs to the end of the text; start then lies past the
        // end and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 2;
        // "2026/01/02-03:04.05 " before each line.
        if (line.find(", Version: ") != std::string::npos)
            continue;
        // The stamp is 20 characters long with its closing space, and three fixed positions
        // identify it. A line without a stamp is kept whole.
        if (line.size() >= 20 && line[4] == '/' && line[10] == '-' && line[19] == ' ')
            line = line.substr(20);
        lines.push_back(line);
    }
    return lines;
}

class WendleOrdersViewsTest : public vqtest::SandboxTest {
protected:
    // The base class has to come first, since the program folder that the helpers write to belongs
    // to the sandbox.
    void SetUp() override {
        SandboxTest::SetUp();
        sleep.emplace();
    }
    // Takes things down in the reverse order, so the window never outlives the fake sleep or the
    // sandbox it worked in.
    void TearDown() override {
        dlg.reset();
        sleep.reset();
        SandboxTest::TearDown();
    }
    std::string File(const std::string& name) const { return ProgramFolder() + "/" + name; }
    void Write(const std::string& name, const std::string& text) { vqtest::WriteWholeFile(File(name), text); }
    std::string Read(const std::string& name) const { return vqtest::ReadWholeFile(File(name)); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
    // Four plain fields with the ids 11 to 14.
    void WriteFourFields() {
        Write(kViewsCatalogue,
              Field(1, 11, "One") + Field(2, 12, "Two") + Field(3, 13, "Three") + Field(4, 14, "Four"));
    }
    // Makes the window on the first call and returns the same one until dlg is reset. References
    // taken from it, as by FieldAt or GetOrderList, must not be used after a reset.
    CWendleOrdersDlg& Dlg() {
        if (!dlg)
            dlg = std::make_unique<CWendleOrdersDlg>();
        return *dlg;
    }
    // Returns the number of fields read, not the number of views.
    int Load() { return Dlg().LoadViewsSilently(); }
    // Goes by the length of the name array and not by m_nNumViews, so tests that care about the
    // count check it separately.
    std::vector<CString> ViewNames() {
        std::vector<CString> names;
        for (int i = 0; i < Dlg().GetOrderList().m_arrViewNames.GetSize(); ++i)
            names.push_back(Dlg().GetOrderList().m_arrViewNames[i]);
        return names;
    }
    // i is the field's position in the catalogue, counted from 0, so section [Field1] is
    // FieldAt(0).
    CViewField& FieldAt(size_t i) { return *Dlg().GetOrderList().m_arrViewFields.at(i); }
    // The place of each field in one view, in catalogue order. Views count from 0 and places from
    // 1, with 0 for a field the view does not show: {0, 1, 0, 0} means that only the second field
    // is shown.
    std::vector<long> Orders(long view) {
        std::vector<long> orders;
        for (CViewField* field : Dlg().GetOrderList().m_arrViewFields)
            orders.push_back(field->m_nViewOrder[view]);
        return orders;
    }

    // Optional, so that the fake sleep is in force only between SetUp and TearDown and not for the
    // fixture's whole life.
    std::optional<vqtest::FakeSleep> sleep;
    // Stands in for real message boxes: it records what would be shown and gives the answers
    // queued by a test.
    vqtest::ScriptedMessageBoxes boxes;
    std::unique_ptr<CWendleOrdersDlg> dlg;
};

// With NumViews=0 the names are counted from ViewName1 up to the first missing number. ViewName3
// is absent, so the count is 2 and ViewName4 is not read.
TEST_F(WendleOrdersViewsTest, ZeroViewsCountsTheViewNames) {
    WriteFourFields();
    Write(kUser, CrlfLines({"[Field1]", "Order0=1", "[Views]", "NumViews=0", "ViewName1=Orders",
                            "ViewName2=Lines", "ViewName4=Lost"}));
    EXPECT_EQ(Load(), 4);
    EXPECT_EQ(Dlg().GetOrderList().m_nNumViews, 2);
    EXPECT_THAT(ViewNames(), ElementsAre("Orders", "Lines"));
    EXPECT_THAT(ProgramLogLines(ProgramFolder()),
                ElementsAre("0 Views found in VQ_FennickOrderUsrFields.ini"));
    EXPECT_THAT(boxes.Shown(), IsEmpty());
}

// The default view still takes the first view's other keys. Keys in the file count views from 1
// and records count from 0, so Separator1 ends up in record 0.
TEST_F(WendleOrdersViewsTest, ZeroViewsWithoutNamesGivesTheDefaultView) {
    WriteFourFields();
    Write(kUser, CrlfLines({"[Views]", "NumViews=0", "Separator1=;"}));
    Load();
    EXPECT_THAT(ViewNames(), ElementsAre("Default View"));
    EXPECT_EQ(Dlg().GetOrderList().m_ViewRecords[0].Separator, ";");
    EXPECT_THAT(ProgramLogLines(ProgramFolder()),
                ElementsAre("0 Views found in VQ_FennickOrderUsrFields.ini",
                            "No view details found in VQ_FennickOrderUsrFields.ini"));
}

// A user copy that has field settings but no [Views] section counts as having no views. The saved
// copy then replaces it whole, so the Width=80 of the old file is gone afterwards.
TEST_F(WendleOrdersViewsTest, UserCopyWithoutViewsIsReplacedByTheSavedCopy) {
    WriteFourFields();
    Write(kUser, CrlfLines({"[Field1]", "Width=80"}));
    const std::string saved =
        CrlfLines({"[Field2]", "Order1=1", "[Views]", "NumViews=2", "ViewName1=Orders", "ViewName2=Lines"});
    Write(kBackup, saved);
    Dlg().GetOrderList().m_nCurrentView = 1;
    Load();
    EXPECT_EQ(Read(kUser), saved);
    EXPECT_THAT(ViewNames(), ElementsAre("Orders", "Lines"));
    // Order1 is the place in the view with index 1, the one named Lines, and it stands in the
    // second field's section.
    EXPECT_THAT(Orders(1), ElementsAre(0, 1, 0, 0));
    EXPECT_THAT(
        ProgramLogLines(ProgramFolder()),
        ElementsAre("No Views found in VQ_FennickOrderUsrFields.ini", "Copying backup file and re-trying"));
    EXPECT_THAT(vqtest::ListTree(ProgramFolder()),
                ElementsAre("QuarlLog.txt", kViewsCatalogue, kBackup, kUser));
}

// The "No Views found" line comes twice: once for the missing user copy and once more after the
// attempt to bring back a saved one. Only then is the default view made and written.
TEST_F(WendleOrdersViewsTest, NoUserCopyAndNoSavedCopyShowsEveryFieldInTheDefaultViewWrittenOnce) {
    Write(kViewsCatalogue, Field(1, 11, "One") + Field(2, 12, "Lines", 10) + Field(3, 13, "Cost", 14));
    // An index that the single default view cannot have; the load has to bring it back to 0.
    Dlg().GetOrderList().m_nCurrentView = 3;
    EXPECT_EQ(Load(), 3);
    EXPECT_THAT(ViewNames(), ElementsAre("Default View"));
    EXPECT_EQ(Dlg().GetOrderList().m_nCurrentView, 0);
    EXPECT_EQ(Dlg().GetOrderList().m_ViewRecords[0].ViewID, 0);
    EXPECT_TRUE(Dlg().GetOrderList().m_ViewRecords[0].ViewStoreFilter);
    EXPECT_THAT(Orders(0), ElementsAre(1, 2, 3));
    // Class 10 sets the order lines flag and class 14 the cost price flag, as both fields are
    // shown in the default view.
    EXPECT_TRUE(Dlg().GetOrderList().m_bViewShowsOrderLines);
    EXPECT_TRUE(Dlg().GetOrderList().m_bViewShowsCostPrice);
    EXPECT_THAT(Dlg().GetOrderList().m_ColumnOrder, ElementsAre(0, 1, 2));
    EXPECT_THAT(ProgramLogLines(ProgramFolder()),
                ElementsAre("No Views found in VQ_FennickOrderUsrFields.ini",
                            "Copying backup file and re-trying",
                            "No Views found in VQ_FennickOrderUsrFields.ini",
                            "VQ_FennickOrderUsrFields.ini made with the view \"Default View\""));
    EXPECT_THAT(vqtest::ListTree(ProgramFolder()), ElementsAre("QuarlLog.txt", kViewsCatalogue, kUser));

    // The next load (each import makes one) reads the same view from the user copy, logging nothing.
    dlg.reset();
    EXPECT_EQ(Load(), 3);
    EXPECT_THAT(ViewNames(), ElementsAre("Default View"));
    EXPECT_EQ(Dlg().GetOrderList().m_ViewRecords[0].ViewID, 0);
    EXPECT_TRUE(Dlg().GetOrderList().m_ViewRecords[0].ViewStoreFilter);
    EXPECT_THAT(Orders(0), ElementsAre(1, 2, 3));
    EXPECT_EQ(ProgramLogLines(ProgramFolder()).size(), 4u) << "the fall-back is logged once";
}

// The catalogue and the default views as the build delivers them beside the programs.
void CopyDeliveredViewFiles(const std::string& folder) {
    // Overwrites what is there, so it can be called for a folder that already holds these files.
    for (const char* name : {kViewsCatalogue, kDeliveredDefaultViews})
        std::filesystem::copy_file(std::string(VQ_PROGRAMS_FOLDER) + "/" + name, folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(WendleOrdersViewsTest, AFreshFolderTakesTheDeliveredDefaultViewOfOrderColumns) {
    CopyDeliveredViewFiles(ProgramFolder());
    // Kept to compare with the second load, which has to find the same number of fields through
    // the user's copy.
    const int fields = Load();
    const CBaseWendleOrders& list = Dlg().GetOrderList();
    EXPECT_THAT(ViewNames(), ElementsAre("Default View"));
    std::vector<std::string> columns;
    // The column order also holds the fields that the view does not show, so a field counts as a
    // column only if its place is not 0.
    for (const int index : list.m_ColumnOrder)
        if (list.m_arrViewFields[static_cast<size_t>(index)]->m_nViewOrder[0] != 0)
            columns.emplace_back(
                list.m_arrViewFields[static_cast<size_t>(index)]->m_strViewNames[0].GetString());
    EXPECT_THAT(columns, ElementsAre("Order No", "Sales No", "Checkout Date", "Sales Source", "Invoice Name",
                                     "Invoice Email", "Delivery Country", "Total Items", "Grand Total",
                                     "Payment Status", "Dispatch Date"));
    // No column of a line, a product or a cost price: one row an order. Those fields stay offered.
    EXPECT_FALSE(list.m_bViewShowsOrderLines);
    EXPECT_FALSE(list.m_bViewShowsCostPrice);
    // Only a lower bound, so that fields can be added to the catalogue without changing this test.
    EXPECT_GT(fields, 190);
    const auto itemTitle = std::find_if(list.m_arrViewFields.begin(), list.m_arrViewFields.end(),
                                        [](const CViewField* f) { return f->m_strName == "Item Title"; });
    ASSERT_NE(itemTitle, list.m_arrViewFields.end());
    EXPECT_EQ((*itemTitle)->m_nViewOrder[0], 0);
    EXPECT_TRUE((*itemTitle)->m_bEnabled);
    EXPECT_EQ(Read(kUser), Read(kDeliveredDefaultViews)) << "the default became the user's copy";
    EXPECT_THAT(ProgramLogLines(ProgramFolder()),
                ElementsAre("No Views found in VQ_FennickOrderUsrFields.ini",
                            "Copying backup file and re-trying",
                            "VQ_FennickOrderUsrFields.ini made from VQ_FennickOrderDefaultViews.ini"));
    EXPECT_THAT(boxes.Shown(), IsEmpty());

    // From then on the user's copy is read, and the default is not taken again.
    dlg.reset();
    EXPECT_EQ(Load(), fields);
    EXPECT_EQ(ProgramLogLines(ProgramFolder()).size(), 3u);
}

// The default views are taken only where there is neither a user copy with content nor a saved
// copy. In the second case the file has content but no views: it stays as it is and the window
// merely shows a default view. An empty file, as in the fourth case, is treated like a missing
// one.
TEST_F(WendleOrdersViewsTest, TheDefaultViewsNeverReplaceAUserCopyOrItsSavedCopy) {
    const std::string views = CrlfLines({"[Field2]", "Order0=1", "[Views]", "NumViews=1", "ViewName1=Mine"});
    const std::string noViews = CrlfLines({"[Field1]", "Width=80"});
    struct Case {
        const char* name;
        std::optional<std::string> user;
        std::optional<std::string> saved;
        std::optional<std::string> userAfter; // none: the default views
        const char* view;
    };
    const Case cases[] = {
        {"a user copy with views", views, std::nullopt, views, "Mine"},
        {"a user copy without views, and no saved copy", noViews, std::nullopt, noViews, "Default View"},
        {"no user copy but a saved one", std::nullopt, views, views, "Mine"},
        {"an empty user copy and no saved copy", std::string(), std::nullopt, std::nullopt, "Default View"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder; otherwise the user copy made by one case would be
        // found by the next.
        std::filesystem::remove_all(ProgramFolder());
        std::filesystem::create_directories(ProgramFolder());
        CopyDeliveredViewFiles(ProgramFolder());
        if (c.user)
            Write(kUser, *c.user);
        if (c.saved)
            Write(kBackup, *c.saved);
        // A new window for each case, so that no views or fields of the case before are carried
        // over.
        dlg.reset();
        Load();
        EXPECT_EQ(Read(kUser), c.userAfter ? *c.userAfter : Read(kDeliveredDefaultViews));
        EXPECT_THAT(ViewNames(), ElementsAre(c.view));
    }
}

// The fields come from the catalogue alone. Without it a user copy that names a view adds none,
// and no box is shown.
TEST_F(WendleOrdersViewsTest, MissingCatalogueGivesNoFields) {
    Write(kUser, CrlfLines({"[Views]", "NumViews=1", "ViewName1=Orders"}));
    EXPECT_EQ(Load(), 0);
    EXPECT_TRUE(Dlg().GetOrderList().m_arrViewFields.empty());
    EXPECT_THAT(boxes.Shown(), IsEmpty());
}

// Covers which file wins for each kind of value: per-view keys before plain ones, and the user's
// copy before the catalogue where both have the same key.
TEST_F(WendleOrdersViewsTest, FieldValuesComeFromBothFilesByPosition) {
    Write(kViewsCatalogue,
          Field(1, 11, "One", 1, {"SortType=3", "FilterType=15", "Enabled=1", "Width=70"}) +
              Field(2, 12, "Two", 11, {"Enabled=2", "Name0=Catalogue zero", "LookupSQL=plain"}) +
              Field(3, 13, "Three", 12, {"Name0=Catalogue zero"}) + Field(4, 14, "Four"));
    // Section 2 of the user copy belongs to the catalogue's second field whatever id that has.
    Write(kUser, CrlfLines({"[Field1]", "Width=90", "NoExport=1", "Total=1", "Value1=a", "Value3=c",
                            "Order0=2", "LastString0=abc", "CriteriaSelected0=16", "[Field2]",
                            "Name1=User one", "LookupSQL1=[%11%]", "Order0=1", "[Field3]", "Name=User plain",
                            "[Views]", "NumViews=2", "ViewName1=A", "ViewName2=B"}));
    EXPECT_EQ(Load(), 4);
    CViewField& one = FieldAt(0);
    EXPECT_EQ(one.m_nID, 11);
    EXPECT_EQ(one.m_nSortType, 3);
    EXPECT_EQ(one.m_nFilterType, 15);
    // The user's width is the one in use, while the catalogue's width stays on as the default.
    EXPECT_EQ(one.m_nWidth, 90);
    EXPECT_EQ(one.m_nDefaultWidth, 70);
    EXPECT_TRUE(one.m_bEnabled);
    EXPECT_TRUE(one.m_bNoExport);
    EXPECT_TRUE(one.m_bTotal);
    ASSERT_EQ(one.m_arrRememberedValues.GetSize(), 1) << "Value3 follows a missing Value2";
    EXPECT_EQ(one.m_arrRememberedValues[0], "a");
    EXPECT_EQ(one.m_nViewOrder[0], 2);
    EXPECT_EQ(one.m_strViewTexts[0][0], "abc");
    EXPECT_EQ(one.m_nViewCriteria[0], 16);
    // Neither file names this field for view 0, so the catalogue's plain name serves.
    EXPECT_EQ(one.m_strViewNames[0], "One");
    EXPECT_EQ(one.m_strFieldSQL, "[TOrder].[sField11]");

    CViewField& two = FieldAt(1);
    EXPECT_EQ(two.m_nID, 12);
    EXPECT_FALSE(two.m_bEnabled) << "only Enabled=1 enables";
    // No width in either file gives 100, both as the width and as the default.
    EXPECT_EQ(two.m_nWidth, 100);
    EXPECT_EQ(two.m_nDefaultWidth, 100);
    EXPECT_EQ(two.m_strViewNames[0], "Catalogue zero");
    EXPECT_EQ(two.m_strViewNames[1], "User one");
    // The plain LookupSQL serves a view that has no numbered key of its own; LookupSQL1 replaces
    // it for view 1 only.
    EXPECT_EQ(two.m_strViewValues[0], "plain");
    EXPECT_EQ(two.m_strViewValues[1], "[%11%]");

    CViewField& three = FieldAt(2);
    // The catalogue's Name0 wins over the user's plain Name in view 0. View 1 has no numbered
    // name, so there the user's plain Name wins over the catalogue's.
    EXPECT_EQ(three.m_strViewNames[0], "Catalogue zero");
    EXPECT_EQ(three.m_strViewNames[1], "User plain");
    EXPECT_EQ(FieldAt(3).m_strViewNames[1], "Four");
    // The second field has place 1 and the first has place 2, which gives 1, 0. Fields without a
    // place fill the slots from the end: the third takes the last slot and the fourth the one
    // before it.
    EXPECT_THAT(Dlg().GetOrderList().m_ColumnOrder, ElementsAre(1, 0, 3, 2));
}

TEST_F(WendleOrdersViewsTest, RegistryWidthWinsAndIsNotWrittenBack) {
    Write(kViewsCatalogue, Field(1, 11, "One", 1, {"Width=70"}) + Field(2, 12, "Two"));
    Write(kUser, CrlfLines({"[Field1]", "Width=90", "Order0=1", "[Field2]", "Width=120", "Order0=2",
                            "[Views]", "NumViews=1", "ViewName1=A"}));
    // Registry widths are stored under the field's id, here 11, and not under its section number.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\IDWidths", "11", 250);
    Load();
    EXPECT_EQ(FieldAt(0).m_nWidth, 250);
    // The registry width becomes the default as well. The save leaves out a width equal to the
    // default, which is why [Field1] is written without one below.
    EXPECT_EQ(FieldAt(0).m_nDefaultWidth, 250);
    EXPECT_EQ(FieldAt(1).m_nWidth, 120);

    // Without this flag the save leaves the user's copy as it is, and the checks below would read
    // the old text.
    Dlg().GetOrderList().m_bViewsChanged = true;
    Dlg().SaveViewFiles();
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\IDWidths", "12", 0), 120);
    const std::string text = Read(kUser);
    // Width would be the first key of a written section, so looking for it directly after the
    // heading is enough.
    EXPECT_EQ(text.find("[Field1]\r\nWidth"), std::string::npos) << text;
    EXPECT_NE(text.find("[Field2]\r\nWidth=120\r\n"), std::string::npos) << text;
}

// With no Order key for any view, the first view gets every field in catalogue order and the
// others stay empty, even when another view is the current one.
TEST_F(WendleOrdersViewsTest, ViewsWithoutPerViewKeysShowEveryFieldInTheFirstView) {
    Write(kViewsCatalogue, Field(1, 11, "One") + Field(2, 12, "Lines", 15) + Field(3, 13, "Three"));
    Write(kUser, CrlfLines({"[Field1]", "Name1=x", "[Views]", "NumViews=2", "ViewName1=A", "ViewName2=B"}));
    Dlg().GetOrderList().m_nCurrentView = 1;
    Load();
    EXPECT_THAT(Orders(0), ElementsAre(1, 2, 3));
    EXPECT_THAT(Orders(1), ElementsAre(0, 0, 0));
    EXPECT_TRUE(Dlg().GetOrderList().m_bViewShowsOrderLines) << "set by class alone";
    EXPECT_FALSE(Dlg().GetOrderList().m_bViewShowsCostPrice);
}

// The field of class 10 has a place in view 0 only, so with view 1 current its flag stays off. The
// field of class 14 has a place in view 1 and sets its flag.
TEST_F(WendleOrdersViewsTest, ClassFlagsFollowTheCurrentView) {
    Write(kViewsCatalogue, Field(1, 11, "One") + Field(2, 12, "Lines", 10) + Field(3, 13, "Cost", 14));
    Write(kUser, CrlfLines({"[Field1]", "Order0=1", "Order1=1", "[Field2]", "Order0=2", "[Field3]",
                            "Order1=2", "[Views]", "NumViews=2", "ViewName1=A", "ViewName2=B"}));
    Dlg().GetOrderList().m_nCurrentView = 1;
    Load();
    EXPECT_FALSE(Dlg().GetOrderList().m_bViewShowsOrderLines);
    EXPECT_TRUE(Dlg().GetOrderList().m_bViewShowsCostPrice);
}

// Three views have the indexes 0 to 2, so 5 is brought down to 2, the last view, and nothing is
// logged.
TEST_F(WendleOrdersViewsTest, CurrentViewIsBroughtWithinTheViews) {
    WriteFourFields();
    Write(kUser, CrlfLines({"[Field1]", "Order2=1", "[Views]", "NumViews=3", "ViewName1=A", "ViewName2=B",
                            "ViewName3=C"}));
    Dlg().GetOrderList().m_nCurrentView = 5;
    Load();
    EXPECT_EQ(Dlg().GetOrderList().m_nCurrentView, 2);
    EXPECT_THAT(ProgramLogLines(ProgramFolder()), IsEmpty());
}

// A negative count is handled differently from 0: the names are not counted, so ViewName1 is
// ignored and the default view is used.
TEST_F(WendleOrdersViewsTest, NegativeViewCountGivesTheDefaultView) {
    WriteFourFields();
    Write(kUser, CrlfLines({"[Field1]", "Order0=1", "[Views]", "NumViews=-3", "ViewName1=A"}));
    Load();
    EXPECT_THAT(ViewNames(), ElementsAre("Default View"));
    EXPECT_THAT(ProgramLogLines(ProgramFolder()), ElementsAre("Error in number of views"));
}

TEST_F(WendleOrdersViewsTest, PastTwoHundredViewsTheFirstTwoHundredAreRead) {
    Write(kViewsCatalogue, Field(1, 11, "One"));
    // Index 199 is the last of 200 views. Order200 belongs to the 201st view and lies just past
    // the limit.
    std::string user =
        CrlfLines({"[Field1]", "Order199=1", "Name199=Last", "Order200=1", "[Views]", "NumViews=230"});
    // The names are added at the end of the text and so fall into [Views], the last section
    // opened.
    for (int n = 1; n <= 230; ++n)
        user += "ViewName" + std::to_string(n) + "=V" + std::to_string(n) + "\r\n";
    Write(kUser, user);
    Dlg().GetOrderList().m_nCurrentView = 220;
    EXPECT_EQ(Load(), 1);
    EXPECT_EQ(Dlg().GetOrderList().m_nNumViews, 200);
    EXPECT_EQ(Dlg().GetOrderList().m_arrViewNames.GetSize(), 200);
    EXPECT_EQ(Dlg().GetOrderList().m_nCurrentView, 199);
    EXPECT_EQ(FieldAt(0).m_strViewNames[199], "Last");
    EXPECT_THAT(ProgramLogLines(ProgramFolder()),
                ElementsAre("230 Views found in VQ_FennickOrderUsrFields.ini, the first 200 are read"));
}

// Saves once without a change and once with the changed flag set, then loads the result into a
// second window and compares the two.
TEST_F(WendleOrdersViewsTest, SaveWritesOnlyWhatDiffersAndReadsBack) {
    Write(kViewsCatalogue,
          Field(1, 11, "One", 1, {"Width=70"}) + Field(2, 12, "Two") + Field(3, 13, "Three"));
    const std::string before = CrlfLines({"[Field1]",      "NoExport=1",        "Value1=a",
                                          "Value2=b",      "Order0=1",          "CriteriaSelected0=3",
                                          "LastString0=x", "[Field2]",          "Total=1",
                                          "Name1=Second",  "LookupSQL1=[%11%]", "Order0=2",
                                          "Order1=1",      "[Field3]",          "Width=55",
                                          "[Views]",       "NumViews=2",        "ViewName1=A",
                                          "ViewName2=B",   "Separator2=;",      "ViewID2=12"});
    Write(kUser, before);
    Load();
    Dlg().SaveViewFiles();
    // The saved copy is made even when there is nothing to write.
    EXPECT_EQ(Read(kBackup), before);
    EXPECT_EQ(Read(kUser), before) << "nothing changed, nothing written";
    EXPECT_FALSE(Exists(kStaging));

    Dlg().GetOrderList().m_bViewsChanged = true;
    Dlg().SaveViewFiles();
    const std::string written = Read(kUser);
    EXPECT_EQ(Read(kStaging), written) << "the staging file stays until the next save";
    // The field sections are compared exactly, because they hold only values that differ from the
    // defaults. The [Views] section holds all of its keys and is checked in parts.
    const std::string fields = written.substr(0, written.find("[Views]"));
    // The save has its own key order: in [Field2] the Order keys now come before Name1 and
    // LookupSQL1, unlike in the text that was loaded. The first field gets no Width, as its 70 is
    // the catalogue's.
    EXPECT_EQ(fields, CrlfLines({"[Field1]", "NoExport=1", "Value1=a", "Value2=b", "Order0=1",
                                 "CriteriaSelected0=3", "LastString0=x", "[Field2]", "Total=1", "Order0=2",
                                 "Order1=1", "Name1=Second", "LookupSQL1=[%11%]", "[Field3]", "Width=55"}));
    EXPECT_NE(written.find("[Views]\r\nNumViews=2\r\nViewName1=A\r\nViewID1=0\r\nViewStoreFilter1=1\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("Description2=\r\n"), std::string::npos) << "every key, whatever its value";

    // A separate window, so that the values of the first are still there to compare with.
    auto back = std::make_unique<CWendleOrdersDlg>();
    back->LoadViewsSilently();
    ASSERT_EQ(back->GetOrderList().m_arrViewFields.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const CViewField& a = FieldAt(i);
        const CViewField& b = *back->GetOrderList().m_arrViewFields[i];
        EXPECT_EQ(a.m_nWidth, b.m_nWidth);
        EXPECT_EQ(a.m_bNoExport, b.m_bNoExport);
        EXPECT_EQ(a.m_bTotal, b.m_bTotal);
        EXPECT_EQ(a.m_arrRememberedValues.GetSize(), b.m_arrRememberedValues.GetSize());
        for (int v = 0; v < 2; ++v) {
            EXPECT_EQ(a.m_nViewOrder[v], b.m_nViewOrder[v]);
            EXPECT_EQ(a.m_nViewCriteria[v], b.m_nViewCriteria[v]);
            EXPECT_EQ(a.m_strViewTexts[0][v], b.m_strViewTexts[0][v]);
            EXPECT_EQ(a.m_strViewNames[v], b.m_strViewNames[v]);
            EXPECT_EQ(a.m_strViewValues[v], b.m_strViewValues[v]);
        }
    }
    EXPECT_EQ(back->GetOrderList().m_ViewRecords[1].Separator, ";");
    EXPECT_EQ(back->GetOrderList().m_ViewRecords[1].ViewID, 12);
}

// Column order: one row per case, the order numbers of the fields in the current view.
struct ColumnOrderCase {
    std::vector<long> orders;
    // Slot by slot, the index of the field in that column. A slot that nothing was put into holds
    // 0, which looks the same as field 0.
    std::vector<int> columns;
    std::string message; // empty: none
};

// GoogleTest finds this by the argument's type and uses it to describe a failing case; without it
// the case would be printed as raw bytes.
void PrintTo(const ColumnOrderCase& c, std::ostream* out) {
    *out << "orders";
    for (long order : c.orders)
        *out << " " << order;
}

class ColumnOrderTest : public WendleOrdersViewsTest,
                        public ::testing::WithParamInterface<ColumnOrderCase> {};

TEST_P(ColumnOrderTest, BuildsTheColumnsAndReportsTheFirstProblem) {
    const ColumnOrderCase& c = GetParam();
    CBaseWendleOrders& list = Dlg().GetOrderList();
    // A view other than the first, so a build that always read view 0 would find no places and
    // fail.
    list.m_nCurrentView = 1;
    for (size_t i = 0; i < c.orders.size(); ++i) {
        auto* field =
            new CViewField(static_cast<long>(i) + 1, "F", 1, 100, "", 1, 1, 1, 0, false, false, 100);
        field->m_nViewOrder[1] = c.orders[i];
        list.m_arrViewFields.push_back(field);
    }
    // False means that no saved views were brought back. That holds for the cases with a problem
    // too, as none of them answers yes.
    EXPECT_FALSE(Dlg().BuildColumnOrder());
    EXPECT_THAT(list.m_ColumnOrder, ElementsAreArray(c.columns));
    if (c.message.empty()) {
        EXPECT_THAT(boxes.Shown(), IsEmpty());
        EXPECT_THAT(ProgramLogLines(ProgramFolder()), IsEmpty());
        return;
    }
    // Two boxes: first the problem, then the question whether to restore.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, c.message);
    EXPECT_EQ(boxes.Shown()[1].text, kQuestion);
    // The second button, No, is the default, so pressing Enter alone does not replace the user's
    // copy.
    EXPECT_EQ(boxes.Shown()[1].type, static_cast<UINT>(MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2));
    // One line of the log, its line breaks marked.
    std::string expected;
    // Joins the message's lines with the log's mark between them. When no further line break is
    // found, end is the message's length, start goes one past it and the loop stops.
    for (size_t start = 0, end; start <= c.message.size(); start = end + 1) {
        end = c.message.find('\n', start);
        if (end == std::string::npos)
            end = c.message.size();
        expected += (start > 0 ? CLogFile::kLineBreakMark : "") + c.message.substr(start, end - start);
    }
    EXPECT_EQ(ProgramLogLines(ProgramFolder()), std::vector<std::string>{expected});
}

// Orders {1, 2, 0, 0} put fields 0 and 1 into slots 0 and 1; fields 2 and 3 have no place and fill
// from the end, giving {0, 1, 3, 2}. In {1, 2, 4, 0} field 2 takes slot 3 by its place, and field
// 3, the first without one, is due there too: the message names slot 3 and field 2, and field 3
// ends up in it. A place below 0 or above the number of fields is reported as a gap, and that
// field gets no slot.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnOrderTest,
    ::testing::Values(
        ColumnOrderCase{{1, 2, 0, 0}, {0, 1, 3, 2}, ""},
        // A slot holding field 0 counts as free.
        ColumnOrderCase{{1, 1}, {1, 0}, ""},
        ColumnOrderCase{{1, 2, 2, 0}, {0, 2, 0, 3}, "There are at least 2 items with an Order number of 2"},
        ColumnOrderCase{{1, 2, 4, 0},
                        {0, 1, 0, 3},
                        "There is a problem with the order sequence.\nOrder value of 3 is already used by 2"},
        ColumnOrderCase{{1, 2, 5, 0}, {0, 1, 0, 3}, "There is a gap in the allocated IDs 5"},
        ColumnOrderCase{{2, -1, 1}, {2, 0, 0}, "There is a gap in the allocated IDs -1"},
        // One message per call: the duplicate after the gap is not reported.
        ColumnOrderCase{{9, 1, 2, 2}, {1, 3, 0, 0}, "There is a gap in the allocated IDs 9"}));

TEST_F(WendleOrdersViewsTest, ViewCaptionTextPairsIdsAndColumnNames) {
    WriteFourFields();
    Write(kUser, CrlfLines({"[Field2]", "Order0=1", "Name0=Second", "[Field4]", "Order0=2", "[Views]",
                            "NumViews=1", "ViewName1=A"}));
    Load();
    // Each shown field gives its id and its name in this view, in column order, with a mark on
    // both sides of each. The literals are split because a hex escape takes in every hex digit
    // after it, so \xAC12 would be read as one character.
    EXPECT_EQ(g_sViewCaptionText, "\xAC"
                                  "12\xAC"
                                  "Second\xAC\xAC"
                                  "14\xAC"
                                  "Four\xAC");
}

TEST_F(WendleOrdersViewsTest, RestoreAnsweredYesCopiesTheSavedViews) {
    const std::string saved = CrlfLines({"[Views]", "NumViews=1", "ViewName1=Saved"});
    Write(kBackup, saved);
    Write(kUser, "damaged\r\n");
    // Three fields are needed for a problem: the second may take the slot of field 0, which counts
    // as free, and only the third finds it taken by field 1.
    for (long order : {1, 1, 1}) {
        auto* field = new CViewField(1, "F", 1, 100, "", 1, 1, 1, 0, false, false, 100);
        field->m_nViewOrder[0] = order;
        Dlg().GetOrderList().m_arrViewFields.push_back(field);
    }
    // Answers are used up in the order of the boxes: OK for the problem, then yes for the
    // question.
    boxes.Answer(IDOK);
    boxes.Answer(IDYES);
    EXPECT_TRUE(Dlg().BuildColumnOrder());
    EXPECT_EQ(Read(kUser), saved);
}

// A damaged views file in a run: two fields share place 1 of the current view.
void WriteDamagedViews(const std::string& folder) {
    // The second and third fields share the place, not the first, since a clash with field 0 would
    // go unreported.
    vqtest::WriteWholeFile(folder + "/" + kViewsCatalogue,
                           Field(1, 11, "One") + Field(2, 12, "Two") + Field(3, 13, "Three"));
    vqtest::WriteWholeFile(folder + "/" + kUser, CrlfLines({"[Field2]", "Order0=1", "[Field3]", "Order0=1",
                                                            "[Views]", "NumViews=1", "ViewName1=A"}));
    vqtest::WriteWholeFile(folder + "/" + kBackup, CrlfLines({"[Views]", "NumViews=1", "ViewName1=Saved"}));
}

// The first argument chooses between answering yes and running unattended; the second is a file
// that gets the field count.
VQ_CHILD(LoadDamagedViews) {
    const bool answerYes = args.at(0) == "yes";
    vqtest::FakeSleep sleep;
    std::optional<vqtest::ScriptedMessageBoxes> boxes;
    if (answerYes) {
        boxes.emplace();
        boxes->Answer(IDOK);
        boxes->Answer(IDYES);
    } else {
        // As an unattended program has it: nobody to answer, the boxes become log lines.
        g_Log.SetSilent(true);
        InstallUiServices();
    }
    CWendleOrdersDlg dlg;
    const int fields = dlg.LoadViewsSilently();
    // Reached only if the load returns, so the file's existence shows that the process went on.
    std::ofstream(args.at(1)) << fields;
    // Not 0, so the parent can tell a run that came this far from one that the restore ended.
    return 3;
}

TEST_F(WendleOrdersViewsTest, UnattendedRunLogsTheProblemKeepsTheFileAndGoesOn) {
    WriteDamagedViews(ProgramFolder());
    const std::string damaged = Read(kUser);
    EXPECT_EQ(vqtest::RunChildren({{"LoadDamagedViews", {"no", Path("went-on")}}}), 3);
    EXPECT_EQ(vqtest::ReadWholeFile(Path("went-on")), "3");
    EXPECT_EQ(Read(kUser), damaged);
    // The problem stands here twice, once from the log itself and once as the text of its box,
    // which in a silent run becomes a log line. The question follows as the second box and counts
    // as not answered yes.
    EXPECT_THAT(
        ProgramLogLines(ProgramFolder()),
        ElementsAre("There are at least 2 items with an Order number of 1",
                    "There are at least 2 items with an Order number of 1",
                    std::string("Do you want to use the previously saved views (to resolve the problem)?") +
                        CLogFile::kLineBreakMark +
                        "This will automatically close Fennick Order Processing."));
    EXPECT_THAT(vqtest::ListTree(ProgramFolder()),
                ElementsAre("QuarlLog.txt", kViewsCatalogue, kBackup, kUser));
}

// With yes the process ends inside the load with code 0, so the child neither writes its file nor
// returns 3. By then the saved copy has replaced the user's.
TEST_F(WendleOrdersViewsTest, RestoreAnsweredYesEndsTheProcessWithTheSavedViews) {
    WriteDamagedViews(ProgramFolder());
    EXPECT_EQ(vqtest::RunChildren({{"LoadDamagedViews", {"yes", Path("went-on")}}}), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("went-on")));
    EXPECT_EQ(Read(kUser), Read(kBackup));
}

} // namespace
