// The highlight colour picker offscreen on a real site database: the rows it lists and their
// names and colour blocks, and which colour each way of closing it gives back.
#include "OrderProcessor/SelectHighlightColourDlg.h"
#include "OrderProcessor/OrderProcessorDialogIds.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QKeyEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One row to store in TColour. The colour has red in its low byte: 65535 is 0x00FFFF, so red 255,
// green 255, blue 0, which is yellow.
struct ColourRow {
    long seq;
    const char* name;
    long rgb;
};

class SelectHighlightColourDlgTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
        // The tests depend on exact row counts, so they start from an empty table and store their
        // own colours.
        Exec("DELETE FROM TColour");
    }
    // The hook set by Run captures that call's arguments by reference, so it must not outlive the
    // test. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        SiteDatabaseTest::TearDown();
    }

    void Store(const std::vector<ColourRow>& rows) {
        for (const ColourRow& row : rows) {
            CString sql;
            sql.Format("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (%ld, %ld, '%s')", row.seq,
                       row.rgb, row.name);
            Exec(sql);
        }
    }

    // Runs the picker; work handles the open window. Returns the window's result.
    INT_PTR Run(CSelectHighlightColourDlg& dialog,
                const std::function<void(CSelectHighlightColourDlg&)>& work) {
        // The hook runs while DoModal is in progress, so work sees the filled list and has to
        // close the window itself, by a button, a key or the close box.
        CWnd::SetModalHook([&](CWnd& window) {
            // A different modal window ends the hook here, before work can act on the wrong one.
            ASSERT_EQ(&window, &dialog);
            work(dialog);
        });
        return dialog.DoModal();
    }

    static std::vector<std::string> Names(CSelectHighlightColourDlg& window) {
        std::vector<std::string> names;
        for (int row = 0; row < window.m_colourList.GetItemCount(); ++row)
            names.push_back(window.m_colourList.GetItemText(row, 0).GetString());
        return names;
    }
    // Sets the selected and focused bits together, as moving to a row with the keys would. The
    // last argument is the mask of the bits to change.
    static void Select(CSelectHighlightColourDlg& window, int row) {
        window.m_colourList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // sendEvent delivers the key before it returns, so a caller can check straight afterwards
    // whether the window is closing.
    static void PressEscape(CSelectHighlightColourDlg& window) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window.GetWidget(), &press);
    }
};

TEST_F(SelectHighlightColourDlgTest, ListsEveryColourButTheFirstWithTheDefaultNamesAndColourBlocks) {
    // Stored out of order: the list follows the sequence numbers.
    Store({{4, "", 65535},
           {1, "", 0},
           {2, "Light green", 4227072},
           {3, "", 3381759},
           {10, "", 8421504},
           {5, "Paper", 16777215},
           {6, "", 16776960},
           {7, "", 16711935},
           {8, "", 8388736},
           {9, "", 12632256}});
    CSelectHighlightColourDlg dialog(Site());
    Run(dialog, [](CSelectHighlightColourDlg& window) {
        // Sequence 1 is left out, so row 0 is sequence 2. Blank names are filled in, as with
        // sequence 3 becoming Butterscotch, while the stored name Paper is kept. Sequence 10 has
        // no default and stays blank.
        EXPECT_EQ(Names(window), (std::vector<std::string>{"Light green", "Butterscotch", "Yellow", "Paper",
                                                           "Cyan", "Violet", "Purple", "Grey", ""}));
        QTreeWidget* tree = window.m_colourList.GetTreeWidget();
        // Row 2 is sequence 4, stored as 65535.
        const QTreeWidgetItem* yellow = tree->topLevelItem(2);
        EXPECT_EQ(yellow->background(1).color(), QColor(255, 255, 0));
        // Text and background share one colour, so the cell shows as a plain block even when its
        // row has a text colour of its own.
        EXPECT_EQ(yellow->foreground(1).color(), QColor(255, 255, 0));
        EXPECT_EQ(yellow->text(1), "");
        // 4227072 is 0x408000: red 0x00, green 0x80 and blue 0x40, hence 0, 128, 64. Reading it
        // with red in the high byte would swap red and blue.
        EXPECT_EQ(tree->topLevelItem(0)->background(1).color(), QColor(0, 128, 64)) << "red in the low byte";
        EXPECT_EQ(yellow->foreground(0).color(), QColor(Qt::black));
        EXPECT_EQ(tree->headerItem()->text(0), "Name");
        EXPECT_EQ(tree->headerItem()->text(1), "Colour");
        vqtest::Click(window, IDOK);
    });
    EXPECT_TRUE(boxes.Shown().empty());
}

// With sequence 1 left out, row 0 is Light green (4227072) and row 1 is Yellow (65535). OK alone
// is not a pick: the result is IDOK, but the colour stays empty.
TEST_F(SelectHighlightColourDlgTest, OnlyAPickedRowGivesAColour) {
    Store({{1, "None", 0}, {2, "Light green", 4227072}, {3, "Yellow", 65535}});
    struct Case {
        const char* name;
        std::function<void(CSelectHighlightColourDlg&)> work;
        INT_PTR result;
        std::optional<COLORREF> picked;
    };
    const Case cases[] = {
        {"selected by keys, then OK",
         [](CSelectHighlightColourDlg& w) {
             Select(w, 1);
             vqtest::Click(w, IDOK);
         },
         IDOK, 65535},
        {"another selection replaces the first",
         [](CSelectHighlightColourDlg& w) {
             Select(w, 1);
             Select(w, 0);
             vqtest::Click(w, IDOK);
         },
         IDOK, 4227072},
        {"OK with nothing picked", [](CSelectHighlightColourDlg& w) { vqtest::Click(w, IDOK); }, IDOK,
         std::nullopt},
        {"a double click picks and closes",
         [](CSelectHighlightColourDlg& w) {
             QTreeWidget* tree = w.m_colourList.GetTreeWidget();
             tree->setCurrentItem(tree->topLevelItem(1));
             // The signal is emitted directly, with the row made current first. No button is
             // clicked in this case, so the double click alone has to end the modal loop and give
             // IDOK.
             emit tree->itemDoubleClicked(tree->topLevelItem(1), 1);
             EXPECT_FALSE(w.ContinueModal());
         },
         IDOK, 65535},
        {"Escape cancels, as the close box does",
         [](CSelectHighlightColourDlg& w) {
             // A row is selected before cancelling, to show that a selection is dropped unless the
             // picker is closed with OK.
             Select(w, 1);
             PressEscape(w);
             EXPECT_FALSE(w.ContinueModal()) << "Escape left the picker open";
         },
         IDCANCEL, std::nullopt},
        {"the close box cancels",
         [](CSelectHighlightColourDlg& w) {
             Select(w, 1);
             w.GetWidget()->close();
         },
         IDCANCEL, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picker for each case, so that a colour picked in one cannot show up in the next.
        CSelectHighlightColourDlg dialog(Site());
        EXPECT_EQ(Run(dialog, c.work), c.result);
        EXPECT_EQ(dialog.GetPickedColour(), c.picked);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SelectHighlightColourDlgTest, ShortAndLongTables) {
    struct Case {
        const char* name;
        int rows;
        int listed;
        std::vector<std::string> messages;
    };
    // The message depends on the table and not on the list: one stored row leaves the list empty
    // too, as it is the first colour, yet nothing is said. With 300 rows the list holds sequences
    // 2 to 255, which makes 254.
    const Case cases[] = {
        {"no rows", 0, 0, {CSelectHighlightColourDlg::kNoColoursMessage}},
        {"one row", 1, 0, {}},
        {"more than the picker holds", 300, 254, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM TColour");
        for (int n = 1; n <= c.rows; ++n) {
            CString sql;
            sql.Format("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (%d, %d, 'Colour %d')", n, n, n);
            Exec(sql);
        }
        // The record of shown boxes carries on from case to case, so only those added after this
        // point belong to the current one.
        const size_t before = boxes.Shown().size();
        CSelectHighlightColourDlg dialog(Site());
        Run(dialog, [&](CSelectHighlightColourDlg& w) {
            EXPECT_EQ(w.m_colourList.GetItemCount(), c.listed);
            if (c.listed > 0) {
                // Row 253 is the last one listed and holds sequence 255, so it is the later
                // colours that are cut off.
                EXPECT_EQ(w.m_colourList.GetItemText(c.listed - 1, 0), "Colour 255");
            }
            vqtest::Click(w, IDOK);
        });
        std::vector<std::string> shown;
        for (size_t n = before; n < boxes.Shown().size(); ++n)
            shown.push_back(boxes.Shown()[n].text);
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(dialog.GetPickedColour(), std::nullopt);
    }
}

// A failed read gives its own message and then the one for an empty table, and the picker still
// opens with no rows.
TEST_F(SelectHighlightColourDlgTest, AColourTableThatCannotBeReadIsSaidTwice) {
    Exec("DROP TABLE TColour");
    CSelectHighlightColourDlg dialog(Site());
    Run(dialog, [](CSelectHighlightColourDlg& w) {
        EXPECT_EQ(w.m_colourList.GetItemCount(), 0);
        vqtest::Click(w, IDOK);
    });
    std::vector<std::string> shown;
    for (const auto& box : boxes.Shown())
        shown.push_back(box.text);
    // Only the last two messages are compared, so others may come before them. The size is checked
    // first because size() - 2 would wrap round on a shorter list.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], CSelectHighlightColourDlg::kCannotReadMessage);
    EXPECT_EQ(shown.back(), CSelectHighlightColourDlg::kNoColoursMessage);
    EXPECT_EQ(dialog.GetPickedColour(), std::nullopt);
}

} // namespace
