// The Options window offscreen: its button rules, the rows it writes, add, delete and moves, what
// Close and Escape give back, and export and import through the file name windows.
#include "OrderProcessor/OrderProcessorOptionsDlg.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "OrderProcessor/DeliveryOptionsFile.h"
#include "OrderProcessor/MappingDlg.h"
#include "OrderProcessor/OptionsFileNameDlg.h"
#include "OrderProcessor/OrderProcessorDialogIds.h"
#include "OrderProcessor/RuleCatalogue.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QKeyEvent>

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Mapping records refer to these entries by position counted from 0, not by ID: a TestType of 1
// picks Rule2, "Unpaid", and a DeliveredAction of 1 picks Action2, "Set colour". Inserting an
// entry in the middle therefore shifts the expected texts. Some names end in a blank of their own
// and some don't, and the row texts below depend on that difference.
constexpr const char* kOptionsCatalogue =
    "[Rule1]\r\nID=1\r\nName=Colour is \r\nSQL=nColour = %s\r\nType=1\r\n"
    "[Rule2]\r\nID=2\r\nName=Unpaid\r\nSQL=bPaid = 0\r\nType=3\r\n"
    "[Action1]\r\nID=1\r\nName=Set status\r\nSQL=sStatus = '%s'\r\nType=2\r\n"
    "[Action2]\r\nID=2\r\nName=Set colour\r\nSQL=nColour = %s\r\nType=1\r\n"
    "[Action3]\r\nID=3\r\nName=Set the order colour to \r\nSQL=nColour = %s\r\nType=1\r\n";

// The fields not set here keep the record's defaults, which the row tests rely on: TestType 0 is
// "Colour is " and no delivery check is made.
MappingRecord NumberedMapping(int n) {
    MappingRecord mapping;
    mapping.Name.Format("Mapping %d", n);
    mapping.TestValue.Format("%d", n);
    return mapping;
}

// Numbers run from 0, so a name tells the mapping's starting row: NumberedList(3) gives "Mapping
// 0" to "Mapping 2". Calling it again gives an equal list, which the tests use as the expected
// value.
std::vector<MappingRecord> NumberedList(int count) {
    std::vector<MappingRecord> list;
    for (int n = 0; n < count; ++n)
        list.push_back(NumberedMapping(n));
    return list;
}

// Drives the real dialog without a person. A modal hook stands in for the user, and the tests read
// the dialog's own list and members, both while it is open and after DoModal has returned.
class OrderProcessorOptionsDlgTest : public vqtest::SiteDatabaseTest {
protected:
    // The base fixture goes first because the catalogue is written below its test folder. The Qt
    // application has to exist before a test builds a widget.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
        vqtest::WriteWholeFile(Path("catalogue.ini"), kOptionsCatalogue);
        catalogue.Load(Path("catalogue.ini").c_str(), false);
    }
    // The hook is static and Run leaves it set. Its lambda refers to locals of a Run that has
    // already returned, so it must be removed before another window can open.
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        SiteDatabaseTest::TearDown();
    }

    // Runs the window; work handles it, and each nested window goes to the next of nested.
    INT_PTR Run(COrderProcessorOptionsDlg& dialog,
                const std::function<void(COrderProcessorOptionsDlg&)>& work,
                std::vector<std::function<void(CWnd&)>> nested = {}) {
        // Counts the nested windows opened so far. The hook holds it by reference, which works
        // because DoModal runs the hook while this call is still on the stack.
        size_t next = 0;
        // The hook is called for the dialog itself and again for a modal window that work opens,
        // so the calls nest: a click on Add returns to work after the Rule window's script has
        // run. Message boxes answered through ScriptedMessageBoxes don't count among the nested
        // windows. Each script used here ends by leaving its window.
        CWnd::SetModalHook([&](CWnd& window) {
            if (&window == &dialog) {
                work(dialog);
                return;
            }
            // A failed ASSERT leaves just this lambda, not the test, but it keeps the index below
            // within the vector.
            ASSERT_LT(next, nested.size()) << "no window expected here";
            // The count moves on before the script runs, so a further window opened from inside
            // that script would get the following entry.
            nested[next++](window);
        });
        const INT_PTR result = dialog.DoModal();
        // Catches the opposite mistake: a script left over means that a click did not open its
        // window.
        EXPECT_EQ(next, nested.size()) << "a window expected was not opened";
        return result;
    }

    // The window has no Cancel button: Escape (and the close box) leave it.
    static void PressEscape(CWnd& window) {
        // sendEvent delivers at once and doesn't take ownership, so the event can live on the
        // stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window.GetWidget(), &press);
    }
    // The id must belong to a control of this window, because the pointer is used without a check.
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowEnabled(); }
    // Selecting a row doesn't clear the others here; ButtonRules expects GetSelectedMapping to
    // return the new row afterwards. A negative row clears the selection and focus of each row,
    // and does nothing on an empty list.
    static void Select(COrderProcessorOptionsDlg& w, int row) {
        if (row < 0) {
            for (int r = 0; r < w.m_mappingList.GetItemCount(); ++r)
                w.m_mappingList.SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
            return;
        }
        w.m_mappingList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Reduces a list to its names in order, so a failed comparison prints something readable.
    static std::vector<std::string> Names(const std::vector<MappingRecord>& list) {
        std::vector<std::string> names;
        for (const MappingRecord& mapping : list)
            names.push_back(mapping.Name.GetString());
        return names;
    }
    // A nested file name window: types the name and presses its OK.
    static std::function<void(CWnd&)> FileName(const std::string& path) {
        // The path is captured by value, since the script runs after the caller's temporary string
        // is gone.
        return [path](CWnd& window) {
            window.GetDlgItem(IDC_OPTIONS_FILE_NAME)->SetWindowText(path.c_str());
            vqtest::Click(window, IDOK);
        };
    }

    // Loaded afresh in SetUp and handed to the dialogs, except in the column width test, which
    // needs a longer rule name.
    CRuleCatalogue catalogue;
};

// Each case opens its own dialog, because the number of mappings is fixed when it is built.
TEST_F(OrderProcessorOptionsDlgTest, ButtonRules) {
    struct Case {
        int count;
        int row; // -1: no selection
        bool add, edit, up, down;
    };
    // Add is on with 498 mappings and off from 499. Edit and Delete need a selection, Move up
    // needs a row above and Move down a row below. With 499 mappings, row 498 can go up but not
    // down, and row 200 can go both ways. The case of 500 shows that a list past the Add limit is
    // still listed whole and can be edited.
    const Case cases[] = {
        {0, -1, true, false, false, false},   {1, 0, true, true, false, false},
        {1, -1, true, false, false, false},   {498, 0, true, true, false, true},
        {498, 497, true, true, true, false},  {499, 0, false, true, false, true},
        {499, 498, false, true, true, false}, {499, 200, false, true, true, true},
        {500, 499, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " mappings, row " << c.row);
        COrderProcessorOptionsDlg dialog(catalogue, NumberedList(c.count), "", "", Site());
        Run(dialog, [&](COrderProcessorOptionsDlg& w) {
            EXPECT_EQ(w.m_mappingList.GetItemCount(), c.count);
            // Has to be checked before Select changes what the window chose on opening.
            EXPECT_EQ(w.GetSelectedMapping(), c.count > 0 ? 0 : -1) << "opens on the first row";
            Select(w, c.row);
            EXPECT_EQ(w.GetSelectedMapping(), c.row);
            EXPECT_EQ(Enabled(w, IDC_OPTIONS_ADD), c.add);
            EXPECT_EQ(Enabled(w, IDC_OPTIONS_EDIT), c.edit);
            EXPECT_EQ(Enabled(w, IDC_OPTIONS_DELETE), c.edit);
            EXPECT_EQ(Enabled(w, IDC_OPTIONS_MOVE_UP), c.up);
            EXPECT_EQ(Enabled(w, IDC_OPTIONS_MOVE_DOWN), c.down);
            // The two website fields don't depend on the selection or on the number of mappings.
            EXPECT_TRUE(Enabled(w, IDC_OPTIONS_WEBSITE));
            EXPECT_TRUE(Enabled(w, IDC_OPTIONS_WEBSITE2));
            PressEscape(w);
        });
    }
}

TEST_F(OrderProcessorOptionsDlgTest, RowsDescribeRuleAndActions) {
    MappingRecord check = NumberedMapping(0);
    check.DeliveryCheck = true;
    check.TestValue = "65535";
    check.DeliveredAction = 1;
    check.DeliveredValue = "4227072";
    check.NotDeliveredAction = 0;
    check.NotDeliveredValue = "late";
    MappingRecord noValue = check;
    noValue.TestType = 1;
    noValue.TestValue = "";
    // Without the delivery check the row loses its "Delivered and " prefix, and its fourth cell is
    // empty although the record still holds a second action and the value "late".
    MappingRecord noCheck = check;
    noCheck.DeliveryCheck = false;
    // Neither 7 nor -1 is a position in the catalogue. The names drop out while the values stay,
    // which is why the expected action text begins with a blank.
    MappingRecord outside = check;
    outside.TestType = 7;
    outside.DeliveredAction = -1;
    // A site without highlight colours: the values show as they stand.
    Exec("DELETE FROM TColour");
    COrderProcessorOptionsDlg dialog(catalogue, {check, noValue, noCheck, outside}, "", "", Site());
    Run(dialog, [](COrderProcessorOptionsDlg& w) {
        // The columns are the mapping's name, the rule, the action and the not delivered action.
        auto row = [&](int r) {
            std::vector<std::string> cells;
            for (int column = 0; column < 4; ++column)
                cells.push_back(w.m_mappingList.GetItemText(r, column).GetString());
            return cells;
        };
        using Cells = std::vector<std::string>;
        // "Set colour" has no blank at its end, so one is put before the value, while "Colour is "
        // brings its own.
        EXPECT_EQ(row(0), (Cells{"Mapping 0", "Delivered and Colour is 65535", "Set colour 4227072",
                                 "Set status late"}));
        EXPECT_EQ(row(1), (Cells{"Mapping 0", "DeliveredUnpaid", "Set colour 4227072", "Set status late"}));
        EXPECT_EQ(row(2), (Cells{"Mapping 0", "Colour is 65535", "Set colour 4227072", ""}));
        EXPECT_EQ(row(3), (Cells{"Mapping 0", "Delivered and 65535", " 4227072", "Set status late"}));
        PressEscape(w);
    });
}

// A colour value is shown by the site's name for it, its number in brackets; a value of no colour
// the site has, and a value that is not a colour, as it stands.
TEST_F(OrderProcessorOptionsDlgTest, ColourValuesShowTheSitesColourNames) {
    // Clears the colours already in the table, so that the names below come from these rows alone.
    Exec("DELETE FROM TColour");
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (0, -1, 'None')");
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (1, 65535, 'Yellow')");
    // Unnamed at position 2: the position's default name.
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (2, 4227072, '')");
    // Shares its number with the unnamed colour before it. The earlier position wins, so 4227072
    // is expected as "Butterscotch", not as "Second green".
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 4227072, 'Second green')");
    struct Case {
        const char* what;
        const char* testValue;
        int action;
        const char* actionValue;
        std::vector<std::string> cells; // rule, found action
    };
    // The same 65535 gets a name in a colour rule but stays bare under "Set status", so the kind
    // of rule or action decides and not the look of the value. An empty value leaves "Set colour "
    // with its blank, and "Set the order colour to " gets no second one.
    const Case cases[] = {
        {"named colours", "65535", 1, "4227072",
         {"Colour is Yellow (65535)", "Set colour Butterscotch (4227072)"}},
        {"a colour the site does not have", "255", 1, "16711680",
         {"Colour is 255", "Set colour 16711680"}},
        {"a status that reads as a number", "65535", 0, "65535",
         {"Colour is Yellow (65535)", "Set status 65535"}},
        {"a colour value that is not a number", "yellow", 1, "", {"Colour is yellow", "Set colour "}},
        {"an action name that ends in its own blank", "65535", 2, "65535",
         {"Colour is Yellow (65535)", "Set the order colour to Yellow (65535)"}},
    };
    // One dialog shows all the cases: case r becomes row r.
    std::vector<MappingRecord> mappings;
    for (const Case& c : cases) {
        MappingRecord mapping = NumberedMapping(0);
        mapping.TestValue = c.testValue;
        mapping.DeliveredAction = c.action;
        mapping.DeliveredValue = c.actionValue;
        mappings.push_back(mapping);
    }
    COrderProcessorOptionsDlg dialog(catalogue, mappings, "", "", Site());
    Run(dialog, [&](COrderProcessorOptionsDlg& w) {
        for (size_t r = 0; r < std::size(cases); ++r) {
            SCOPED_TRACE(cases[r].what);
            const int row = static_cast<int>(r);
            EXPECT_EQ((std::vector<std::string>{w.m_mappingList.GetItemText(row, 1).GetString(),
                                                w.m_mappingList.GetItemText(row, 2).GetString()}),
                      cases[r].cells);
        }
        PressEscape(w);
    });
}

TEST_F(OrderProcessorOptionsDlgTest, AddProposesTheSampleFirstThenAnEmptyMapping) {
    COrderProcessorOptionsDlg dialog(catalogue, {}, "a", "b", Site());
    std::vector<MappingRecord> proposals;
    // Runs once for each Add. The proposal is stored before the name is typed, so it is exactly
    // what the dialog offered. The size is already 1 on the first run, which picks the first name.
    // The cast to a reference throws if some other window opens.
    auto accept = [&](CWnd& window) {
        auto& rule = dynamic_cast<CMappingDlg&>(window);
        proposals.push_back(rule.m_mapping);
        rule.GetDlgItem(IDC_MAPPING_NAME)
            ->SetWindowText(proposals.size() == 1 ? "Test Yellow Orders" : "Second");
        vqtest::Click(rule, IDOK);
    };
    const INT_PTR result = Run(dialog,
                               [](COrderProcessorOptionsDlg& w) {
                                   vqtest::Click(w, IDC_OPTIONS_ADD);
                                   vqtest::Click(w, IDC_OPTIONS_ADD);
                                   // Both Rule windows have closed by now, since a click on Add
                                   // returns only after its nested window is done.
                                   EXPECT_EQ(w.m_mappingList.GetItemCount(), 2);
                                   EXPECT_EQ(w.m_mappingList.GetItemText(1, 0), "Second");
                                   vqtest::Click(w, IDOK);
                               },
                               {accept, accept});
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(proposals.size(), 2u);
    // Comparing with SampleMapping alone would still pass if the sample itself changed, so its
    // main values are spelled out as well.
    EXPECT_EQ(proposals[0], COrderProcessorOptionsDlg::SampleMapping());
    EXPECT_EQ(proposals[0].Name, "Test Yellow Orders");
    EXPECT_EQ(proposals[0].TestValue, "65535");
    EXPECT_EQ(proposals[0].DeliveredValue, "4227072");
    EXPECT_EQ(proposals[0].NotDeliveredValue, "255");
    // A default record is what the second Add must offer.
    MappingRecord empty;
    EXPECT_EQ(proposals[1], empty);
    EXPECT_EQ(Names(dialog.m_mappings), (std::vector<std::string>{"Test Yellow Orders", "Second"}));
}

TEST_F(OrderProcessorOptionsDlgTest, DeleteAndMovesKeepRowsAndMappingsInStep) {
    COrderProcessorOptionsDlg dialog(catalogue, NumberedList(4), "", "", Site());
    // The answers are used up in order, one for each Delete: No, Yes, Yes. The moves ask nothing,
    // so three questions are expected at the end.
    vqtest::ScriptedMessageBoxes answers;
    answers.Answer(IDNO);
    answers.Answer(IDYES);
    answers.Answer(IDYES);
    Run(dialog, [](COrderProcessorOptionsDlg& w) {
        Select(w, 3);
        vqtest::Click(w, IDC_OPTIONS_DELETE); // No
        EXPECT_EQ(w.m_mappings.size(), 4u);
        vqtest::Click(w, IDC_OPTIONS_DELETE); // the last: the new last row is selected
        EXPECT_EQ(w.GetSelectedMapping(), 2);
        // By their numbers the mappings now stand as 0, 1, 2 with the last selected. Moving it up
        // gives 0, 2, 1, the next move up 2, 0, 1, and the move down 0, 2, 1 again. Deleting the
        // first row then leaves 2, 1.
        vqtest::Click(w, IDC_OPTIONS_MOVE_UP);
        EXPECT_EQ(w.GetSelectedMapping(), 1) << "the moved mapping stays selected";
        vqtest::Click(w, IDC_OPTIONS_MOVE_UP);
        vqtest::Click(w, IDC_OPTIONS_MOVE_DOWN);
        Select(w, 0);
        vqtest::Click(w, IDC_OPTIONS_DELETE); // the first: the row at its place is selected
        EXPECT_EQ(w.GetSelectedMapping(), 0);
        // Compares the visible rows with the records behind them, which a move or delete has to
        // change together.
        for (int row = 0; row < w.m_mappingList.GetItemCount(); ++row)
            EXPECT_EQ(w.m_mappingList.GetItemText(row, 0), w.m_mappings[static_cast<size_t>(row)].Name);
        vqtest::Click(w, IDOK);
    });
    EXPECT_EQ(Names(dialog.m_mappings), (std::vector<std::string>{"Mapping 2", "Mapping 1"}));
    ASSERT_EQ(answers.Shown().size(), 3u);
    EXPECT_EQ(answers.Shown()[0].text, COrderProcessorOptionsDlg::kRemoveQuestion);
}

TEST_F(OrderProcessorOptionsDlgTest, CloseKeepsColumnWidthsAndEscapeNothing) {
    // The Escape round must come first. Close stores the width 99, which would then be found by
    // the check for an unwritten value and by the check for the opening width of 150.
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        COrderProcessorOptionsDlg dialog(catalogue, NumberedList(1), "a", "b", Site());
        const INT_PTR result = Run(dialog, [&](COrderProcessorOptionsDlg& w) {
            EXPECT_EQ(w.m_mappingList.GetColumnWidth(0), 150);
            w.m_mappingList.SetColumnWidth(0, 99);
            w.GetDlgItem(IDC_OPTIONS_WEBSITE2)->SetWindowText("typed");
            if (close)
                vqtest::Click(w, IDOK);
            else
                PressEscape(w);
        });
        EXPECT_EQ(result, close ? IDOK : IDCANCEL);
        CRegistryKey key;
        // The default of -1 comes back when no width was stored, which is how Escape is seen to
        // write nothing.
        EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, "\\FennickDelivery", "ColWidth0", -1), close ? 99 : -1);
        EXPECT_EQ(dialog.m_strWebsite2, close ? "typed" : "b");
    }
}

TEST_F(OrderProcessorOptionsDlgTest, ExportThenImportGivesTheListBack) {
    const std::string file = Path("home/shared.zvo");
    {
        // The exporting dialog ends with this block, so the import below can get the list from the
        // file alone.
        COrderProcessorOptionsDlg dialog(catalogue, NumberedList(3), "site one", "site two", Site());
        Run(dialog,
            [](COrderProcessorOptionsDlg& w) {
                vqtest::Click(w, IDC_OPTIONS_EXPORT);
                // Leaving by Escape undoes neither the exported file nor the remembered file name.
                PressEscape(w);
            },
            {FileName(file)});
    }
    EXPECT_EQ(ReadLastDeliveryOptionsFileName(), CString(file.c_str()));

    vqtest::ScriptedMessageBoxes answers;
    answers.Answer(IDNO);
    answers.Answer(IDYES);
    // Starts with one mapping and empty websites, so everything compared at the end has to come
    // from the file.
    COrderProcessorOptionsDlg dialog(catalogue, NumberedList(1), "", "", Site());
    auto sameName = [](CWnd& window) {
        EXPECT_EQ(dynamic_cast<COptionsFileNameDlg&>(window).m_strFileName, ReadLastDeliveryOptionsFileName())
            << "starts from the last name used";
        vqtest::Click(window, IDOK);
    };
    // The file name window opens before the overwrite question, so it appears for the No as well
    // as for the Yes, and two scripts are needed.
    Run(dialog,
        [](COrderProcessorOptionsDlg& w) {
            vqtest::Click(w, IDC_OPTIONS_IMPORT); // No: nothing changes
            EXPECT_EQ(w.m_mappingList.GetItemCount(), 1);
            vqtest::Click(w, IDC_OPTIONS_IMPORT); // Yes
            EXPECT_EQ(w.m_mappingList.GetItemCount(), 3);
            EXPECT_EQ(w.GetSelectedMapping(), 0);
            // The import fills the open window; pressing OK is what hands the result to the
            // dialog's members checked below.
            vqtest::Click(w, IDOK);
        },
        {sameName, sameName});
    ASSERT_EQ(answers.Shown().size(), 2u);
    EXPECT_EQ(answers.Shown()[0].text, kOverwriteOptionsQuestion);
    EXPECT_EQ(dialog.m_mappings, NumberedList(3));
    EXPECT_EQ(dialog.m_strWebsite, "site one");
    EXPECT_EQ(dialog.m_strWebsite2, "site two");
}

TEST_F(OrderProcessorOptionsDlgTest, ABadFileChangesNothing) {
    struct Case {
        const char* text;
        bool invalidSaid;
    };
    // The first two files, one with version 0 and one announcing 501 options, are refused with a
    // message. A file without the [DespatchDetails] section is passed over in silence.
    for (const Case& c : {Case{"[DespatchDetails]\r\nVersion=0\r\nNumOptions=1\r\n", true},
                          Case{"[DespatchDetails]\r\nVersion=2\r\nNumOptions=501\r\n", true},
                          Case{"[Other]\r\nVersion=2\r\n", false}}) {
        SCOPED_TRACE(c.text);
        vqtest::WriteWholeFile(Path("bad.zvo"), c.text);
        std::vector<std::string> said;
        std::vector<std::function<void(CWnd&)>> nested{FileName(Path("bad.zvo"))};
        // Without this entry Run fails if a message window opens, so the third case also proves
        // that none does.
        if (c.invalidSaid)
            nested.push_back([&](CWnd& window) {
                said.push_back(dynamic_cast<CAssistantMessageDlg&>(window).m_strMessage.GetString());
                window.PostCommand(IDOK);
            });
        COrderProcessorOptionsDlg dialog(catalogue, NumberedList(2), "a", "b", Site());
        Run(
            dialog,
            [](COrderProcessorOptionsDlg& w) {
                vqtest::Click(w, IDC_OPTIONS_IMPORT);
                // Closes with OK, not Escape, so the lists compared below are what the window
                // really held after the failed import.
                vqtest::Click(w, IDOK);
            },
            nested);
        EXPECT_EQ(dialog.m_mappings, NumberedList(2));
        EXPECT_EQ(dialog.m_strWebsite, "a");
        EXPECT_EQ(said, c.invalidSaid ? std::vector<std::string>{kInvalidOptionsFileMessage}
                                      : std::vector<std::string>{});
    }
}

// Columns nobody sized show their headings and rows whole; a width the user chose is kept.
TEST_F(OrderProcessorOptionsDlgTest, ColumnsFitTheirTextsUntilTheUserSizesThem) {
    // A name much wider than a usual column, so that a column left at a fixed default width would
    // cut it off.
    vqtest::WriteWholeFile(Path("long.ini"),
                           "[Rule1]\r\nID=1\r\nName=Paid, not shipped and paid at least this many days ago: "
                           "\r\nSQL=nDays > %s\r\nType=1\r\n"
                           "[Action1]\r\nID=1\r\nName=Set status\r\nSQL=sStatus = '%s'\r\nType=2\r\n");
    CRuleCatalogue long_;
    long_.Load(Path("long.ini").c_str(), false);
    MappingRecord mapping = NumberedMapping(0);
    mapping.TestType = 0;
    mapping.TestValue = "14";
    // The round without a stored width has to run first, because the value written for the second
    // stays in the registry.
    for (bool sizedByUser : {false, true}) {
        SCOPED_TRACE(sizedByUser);
        if (sizedByUser)
            CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FennickDelivery", "ColWidth1", 120);
        COrderProcessorOptionsDlg dialog(long_, {mapping}, "", "", Site());
        Run(dialog, [&](COrderProcessorOptionsDlg& w) {
            auto* tree = qobject_cast<QTreeWidget*>(w.m_mappingList.GetWidget());
            ASSERT_NE(tree, nullptr);
            const QFontMetrics metrics(tree->font());
            const QString rule = tree->topLevelItem(0)->text(1);
            // Makes sure the long text is really in the row; with a short one the width check
            // would prove little.
            EXPECT_TRUE(rule.contains("many days ago")) << rule.toStdString();
            // The user's 120 must hold even though the rule text needs more room.
            if (sizedByUser)
                EXPECT_EQ(w.m_mappingList.GetColumnWidth(1), 120);
            else
                EXPECT_GE(w.m_mappingList.GetColumnWidth(1), metrics.horizontalAdvance(rule));
            // This column has no stored width in either round, so it must fit its heading both
            // times, even when another column was sized by the user.
            const QString heading = tree->headerItem()->text(3);
            EXPECT_EQ(heading, "Not Delivered Action (if applicable)");
            EXPECT_GE(w.m_mappingList.GetColumnWidth(3),
                      tree->header()->fontMetrics().horizontalAdvance(heading));
            PressEscape(w);
        });
    }
}

} // namespace
