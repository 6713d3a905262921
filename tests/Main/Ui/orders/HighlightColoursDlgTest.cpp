// The highlight colours dialog offscreen over a real site database: what it lists, which buttons
// it offers, what a save writes to TColour, and that a failed save loses nothing.
#include "Main/Ui/orders/HighlightColoursDlg.h"

#include "Common/Ui/ColourButton.h"
#include "Common/Ui/ColourNameDlg.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kHcSaveQuestion = "Do you want to save the current colours?";
constexpr const char* kHcCannotWrite = "The colours can not be written to your database";

// Each test fills TColour by plain SQL, opens the dialog without a modal loop, drives its controls
// and then compares both the list and the stored table. An answer to a message box is set through
// boxes before the click that raises the question, because the box is answered while that click is
// still running.
class HighlightColoursDlgTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
    }
    // The dialog goes first, while the database is still open. The modal hook captures this
    // fixture, so it must not outlive the test. No event loop runs here, so deletions that Qt has
    // postponed are carried out by hand before the base class takes down the rest.
    void TearDown() override {
        dialog.reset();
        CWnd::SetModalHook(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // The name is put between the quotes as it stands, so it must not hold an apostrophe. The
    // colour is stored in decimal with red in the low byte: 0x0000FF is red and is read back as
    // 255.
    void Colour(long seq, long rgb, const char* name) {
        CString sql;
        sql.Format("insert into TColour (nColourSeq, nRGB, sName) values (%ld, %ld, '%s')", seq, rgb, name);
        Exec(sql);
    }
    // "None" and three named colours; orders 1 and 2 carry the second colour's value.
    void FourColours() {
        Colour(0, -1, "None");
        Colour(1, 0x0000FF, "Urgent");
        Colour(2, 0x00FF00, "Waiting");
        Colour(3, 0xFF0000, "Done");
        // The orders hold a colour value, not a sequence number: 65280 is 0x00FF00, the value of
        // Waiting, and 255 is 0x0000FF, the value of Urgent.
        Exec("insert into TOrder (nOrderSeq, nColourSeq) values (1, 65280)");
        Exec("insert into TOrder (nOrderSeq, nColourSeq) values (2, 255)");
    }
    // A second call replaces the dialog object of the first. A failed assertion leaves only this
    // helper, and the test that called it goes on.
    void Open() {
        dialog = std::make_unique<CHighlightColoursDlg>();
        ASSERT_TRUE(dialog->Create());
    }
    // The stored table, "seq:rgb:name" in sequence order.
    std::string Table() {
        // The inner select puts the rows in order before they are joined with spaces, giving for
        // example "0:-1:None 1:255:Urgent".
        return Value(
                   "select group_concat(x, ' ') from (select nColourSeq || ':' || nRGB || ':' || sName as x "
                   "from TColour order by nColourSeq)")
            .str();
    }
    std::string Orders() { return Value("select group_concat(nColourSeq, ',') from TOrder").str(); }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int row = 0; row < dialog->m_ColourList.GetItemCount(); ++row)
            rows.push_back(dialog->m_ColourList.GetItemText(row, 0).str());
        return rows;
    }
    // The control is used without a null check, so the id must belong to this dialog.
    bool Enabled(int id) const { return dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Up, down, add, edit, delete, save.
    std::string Buttons() const {
        // One digit for each button, 1 for enabled. "001000" means that only Add can be used, and
        // a last digit of 0 means that there is nothing to save.
        std::string shown;
        for (int id : {IDC_HILIGHT_UP, IDC_HILIGHT_DOWN, IDC_HILIGHT_ADD, IDC_HILIGHT_SWATCH,
                       IDC_HILIGHT_DELETE, IDC_HILIGHT_SAVE})
            shown += Enabled(id) ? '1' : '0';
        return shown;
    }
    // Only the list control is told. That Buttons() differs afterwards shows that the dialog hears
    // of the selection from the list.
    void Select(int row) {
        dialog->m_ColourList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Hands the dialog a click notification made by hand, so a test can name a cell by row and
    // column without working out where it is drawn.
    void ClickCell(int row, int column) {
        CNotify click;
        click.id = IDC_HILIGHT_LIST;
        click.code = NM_CLICK;
        click.item = row;
        click.subItem = column;
        dialog->Notify(click);
    }
    void Click(int id) {
        // Checked first, because a click on a disabled button does nothing and the test would fail
        // later at a less telling place.
        ASSERT_TRUE(Enabled(id)) << id;
        vqtest::Click(*dialog, id);
        vqtest::ProcessPendingEvents();
    }
    // The colour-and-name dialog takes this name and colour and OK; its caption and preset are noted.
    void NameDialogAnswers(const char* name, COLORREF colour) {
        // The hook must be in place before the click that opens the window, and it stays until
        // another one replaces it. It keeps the name as a pointer, so callers pass literals. Any
        // other kind of window makes the reference cast throw, which fails the test.
        CWnd::SetModalHook([this, name, colour](CWnd& window) {
            auto& nameDialog = dynamic_cast<CColourNameDlg&>(window);
            // What the window was opened with is read before the answers below overwrite it.
            namePreset = nameDialog.GetDlgItemText(IDC_COLOUR_NAME).str();
            auto* button = dynamic_cast<CColourButton*>(nameDialog.GetDlgItem(IDC_COLOUR_BUTTON));
            ASSERT_NE(button, nullptr);
            colourPreset = button->GetColour();
            nameCaption = nameDialog.GetWindowText().str();
            nameDialog.SetDlgItemText(IDC_COLOUR_NAME, name);
            button->SetColour(colour);
            vqtest::Click(nameDialog, IDOK);
        });
    }
    // The boxes add up over the whole test, so the texts come in the order shown, including those
    // of earlier openings of the dialog.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
    // With no modal loop to return from, the end of the dialog shows only as this flag turning
    // false. The object stays, so its result can still be read.
    bool Ended() const { return !dialog->ContinueModal(); }

    std::unique_ptr<CHighlightColoursDlg> dialog;
    // Written by the hook of NameDialogAnswers and valid once the click that opened the window has
    // returned.
    std::string namePreset, nameCaption;
    COLORREF colourPreset = 0;
};

TEST_F(HighlightColoursDlgTest, OnlyTheFirstColourListsNothingAndClosingUnchangedAsksAndWritesNothing) {
    Colour(0, -1, "None");
    Open();
    // The row with sequence 0 is stored but not listed, so a table of one row gives an empty list.
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Buttons(), "001000");
    // Nothing was changed, so closing raises no question and ends with IDCANCEL.
    dialog->GetWidget()->close();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(dialog->GetResult(), IDCANCEL);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Table(), "0:-1:None");
}

TEST_F(HighlightColoursDlgTest, UnnamedRowsBelowNineTakeTheDefaultNamesAndAnEmptyTableSaysSo) {
    // Eleven rows are stored and ten listed, since sequence 0 is left out. Sequences 1 to 8 have
    // default names, but 4 keeps its own, "Mine"; 9 and 10 have no default and stay empty.
    for (long seq = 0; seq < 11; ++seq)
        Colour(seq, seq, seq == 4 ? "Mine" : "");
    Open();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Light green", "Butterscotch", "Yellow", "Mine", "Cyan",
                                                "Violet", "Purple", "Grey", "", ""}));
    dialog->DestroyWindow();

    Exec("delete from TColour");
    // An empty table does not stop the window from opening. The single message belongs to this
    // second opening, as the first one showed none.
    Open();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Texts(), std::vector<std::string>{"The colours can't be retrieved. "});
}

TEST_F(HighlightColoursDlgTest, ButtonsFollowTheSelectedRowAndAddStopsAt27Rows) {
    FourColours();
    Open();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Urgent", "Waiting", "Done"}));
    struct Case {
        int row;
        const char* buttons;
    };
    // The first row can not go up ("011110"), the last can not go down ("101110"), and the middle
    // one can do both. Selecting changes nothing, so Save stays 0.
    for (const Case& c : {Case{0, "011110"}, Case{1, "111110"}, Case{2, "101110"}}) {
        Select(c.row);
        EXPECT_EQ(Buttons(), c.buttons) << c.row;
        // The swatch shows the selected colour.
        EXPECT_EQ(dialog->m_ColourButton.GetColour(),
                  static_cast<COLORREF>(dialog->GetRowEntry(c.row)->nRGB));
    }

    // These 24 rows join the three named ones to make 27 listed rows, with sequence 0 stored
    // besides.
    for (long seq = 4; seq <= 27; ++seq)
        Colour(seq, 0, "Extra");
    dialog->DestroyWindow();
    Open();
    ASSERT_EQ(Rows().size(), 27u);
    EXPECT_FALSE(Enabled(IDC_HILIGHT_ADD));
    // The last row is taken out of the list control itself, not through the dialog's Delete
    // button. The selection that follows gives the dialog a reason to look at the number of rows
    // again.
    dialog->m_ColourList.DeleteItem(26);
    Select(0);
    EXPECT_TRUE(Enabled(IDC_HILIGHT_ADD));
}

TEST_F(HighlightColoursDlgTest, AddPresetsTheClickedRowOrAnEmptyWhiteColour) {
    FourColours();
    Open();
    NameDialogAnswers("Fresh", 0x123456);
    Click(IDC_HILIGHT_ADD);
    EXPECT_EQ(nameCaption, "Add a colour");
    EXPECT_EQ(namePreset, "");
    // With no row selected the window starts with an empty name and white, all three colour bytes
    // at 255.
    EXPECT_EQ(colourPreset, 0x00FFFFFFu);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Urgent", "Waiting", "Done", "Fresh"}));
    // The new colour is put at the end, index 3, and becomes the selected row.
    EXPECT_EQ(dialog->m_ColourList.GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_TRUE(dialog->IsChanged());

    // A click in the colour column selects the row as well.
    ClickCell(1, 1);
    EXPECT_EQ(dialog->m_ColourList.GetNextItem(-1, LVNI_SELECTED), 1);
    NameDialogAnswers("Waiting too", 0x00FF00);
    Click(IDC_HILIGHT_ADD);
    EXPECT_EQ(namePreset, "Waiting");
    EXPECT_EQ(colourPreset, 0x00FF00u);
}

TEST_F(HighlightColoursDlgTest, EditMoveAndDeleteThenSaveRenumbersTheTableAndLeavesTheOrdersAlone) {
    FourColours();
    Open();
    Select(0);
    NameDialogAnswers("Very urgent", 0x0000AA);
    Click(IDC_HILIGHT_SWATCH);
    EXPECT_EQ(nameCaption, "Edit a colour");
    EXPECT_EQ(namePreset, "Urgent");
    Select(2);
    Click(IDC_HILIGHT_UP);
    // Done stood at index 2 and changes places with Waiting. The selection goes with the moved
    // colour to index 1, so a further click would move the same colour again.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Very urgent", "Done", "Waiting"}));
    EXPECT_EQ(dialog->m_ColourList.GetNextItem(-1, LVNI_SELECTED), 1);

    // The second shown colour goes: No keeps it, Yes deletes it and selects the row now there.
    Select(2);
    boxes.Answer(IDNO);
    Click(IDC_HILIGHT_DELETE);
    EXPECT_EQ(Rows().size(), 3u);
    boxes.Answer(IDYES);
    Click(IDC_HILIGHT_DELETE);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Very urgent", "Done"}));
    // The deleted row was the last one, so no row takes its place and nothing is selected.
    EXPECT_EQ(dialog->m_ColourList.GetNextItem(-1, LVNI_SELECTED), -1);
    Select(0);
    boxes.Answer(IDYES);
    Click(IDC_HILIGHT_DELETE);
    EXPECT_EQ(Rows(), std::vector<std::string>{"Done"});
    // Done has moved up from index 1 into the place of the deleted row and is selected there.
    EXPECT_EQ(dialog->m_ColourList.GetNextItem(-1, LVNI_SELECTED), 0);

    boxes.Answer(IDYES);
    Click(IDOK);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(dialog->GetResult(), IDOK);
    // Waiting is named twice because the first question was answered No.
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Are you sure that you want to delete the Waiting colour entry?",
                                        "Are you sure that you want to delete the Waiting colour entry?",
                                        "Are you sure that you want to delete the Very urgent colour entry?",
                                        kHcSaveQuestion}));
    // Done had sequence 3 and is now 1, as the rows are numbered by their place in the list.
    // 16711680 is 0xFF0000. Row 0 is kept although the list does not show it.
    EXPECT_EQ(Table(), "0:-1:None 1:16711680:Done");
    // The orders keep their values even though the colours they match, Waiting and Urgent, are
    // gone from the table.
    EXPECT_EQ(Orders(), "65280,255");
}

TEST_F(HighlightColoursDlgTest, ResetAnsweredNoOrCancelAtTheSaveQuestion) {
    struct Case {
        int answer;
        bool ended;
    };
    // Cancel returns to the open dialog and No closes it. In both cases the table must still hold
    // the four colours.
    for (const Case& c : {Case{IDCANCEL, false}, Case{IDNO, true}}) {
        FourColours();
        Open();
        // This answer is for the reset, the one set before OK is for the save question.
        boxes.Answer(IDYES);
        Click(IDC_HILIGHT_RESET);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"Light green", "Butterscotch", "Yellow", "White", "Cyan",
                                                    "Violet", "Purple", "Grey"}));
        boxes.Answer(c.answer);
        Click(IDOK);
        EXPECT_EQ(Ended(), c.ended) << c.answer;
        EXPECT_EQ(Table(), "0:-1:None 1:255:Urgent 2:65280:Waiting 3:16711680:Done") << c.answer;
        // After Cancel the window is still open. Both tables are emptied so that FourColours() can
        // insert the same sequence numbers again.
        dialog->DestroyWindow();
        Exec("delete from TColour");
        Exec("delete from TOrder");
    }

    // Saved, the defaults replace the table.
    FourColours();
    Open();
    boxes.Answer(IDYES);
    Click(IDC_HILIGHT_RESET);
    boxes.Answer(IDYES);
    Click(IDC_HILIGHT_SAVE);
    // Save writes without closing, and then has nothing left to save, so its button is disabled.
    EXPECT_FALSE(Ended());
    EXPECT_FALSE(Enabled(IDC_HILIGHT_SAVE));
    EXPECT_EQ(Table(), "0:-1:None 1:65280:Light green 2:52479:Butterscotch 3:65535:Yellow 4:16777215:White "
                       "5:16776960:Cyan 6:16750199:Violet 7:16751052:Purple 8:12632256:Grey");
}

// Escape closes the window as its close box does: the question about the changes, Cancel there
// keeps the window, Yes saves and closes.
TEST_F(HighlightColoursDlgTest, EscapeAndTheCloseBoxAskAboutTheChangesAndSaveOnYes) {
    // Filled once for both passes: the second one starts from the table that the first one saved.
    FourColours();
    const std::pair<const char*, std::function<void(CHighlightColoursDlg&)>> closings[] = {
        {"Escape",
         [](CHighlightColoursDlg& window) {
             // Sent to the widget directly, then the waiting events are run, so that whatever the
             // key has only queued is done before the checks.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(window.GetWidget(), &escape);
             vqtest::ProcessPendingEvents();
         }},
        {"the close box", [](CHighlightColoursDlg& window) { window.GetWidget()->close(); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        Open();
        Select(1);
        Click(IDC_HILIGHT_DOWN);
        // The boxes of the earlier pass are still counted, so the test looks at the difference.
        const size_t asked = boxes.Shown().size();
        boxes.Answer(IDCANCEL);
        close(*dialog);
        EXPECT_EQ(boxes.Shown().size(), asked + 1);
        EXPECT_FALSE(Ended()) << "Cancel in the question keeps the window";
        boxes.Answer(IDYES);
        close(*dialog);
        EXPECT_TRUE(Ended());
        // Yes has saved the colours, yet closing in this way still ends with IDCANCEL, so the
        // result does not tell whether anything was written.
        EXPECT_EQ(dialog->GetResult(), IDCANCEL);
        // Each pass moves the second colour down once more.
        EXPECT_EQ(Table(), std::string(name) == std::string("Escape")
                               ? "0:-1:None 1:255:Urgent 2:16711680:Done 3:65280:Waiting"
                               : "0:-1:None 1:255:Urgent 2:65280:Waiting 3:16711680:Done");
    }
}

TEST_F(HighlightColoursDlgTest, ASaveWhileAnotherConnectionHoldsTheTableKeepsEveryColourAndTheDialog) {
    FourColours();
    Open();
    Select(0);
    boxes.Answer(IDYES);
    Click(IDC_HILIGHT_DELETE);

    // Another program is writing: the save cannot have the table.
    ASSERT_TRUE(Db().GetDatabase().BeginWriteTrans());
    Exec("update TColour set sName = 'Held' where nColourSeq = 3");
    boxes.Answer(IDYES);
    Click(IDOK);
    EXPECT_FALSE(Ended());
    // The last text, because the save question came just before it.
    EXPECT_EQ(Texts().back(), kHcCannotWrite);
    EXPECT_TRUE(dialog->IsChanged());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Waiting", "Done"}));
    // This undoes the test's own 'Held' as well, so a full set of old names below shows that the
    // failed save left nothing behind.
    Db().GetDatabase().Rollback();
    EXPECT_EQ(Table(), "0:-1:None 1:255:Urgent 2:65280:Waiting 3:16711680:Done");

    // Free again, the same changes are saved.
    boxes.Answer(IDYES);
    Click(IDOK);
    EXPECT_TRUE(Ended());
    // Urgent was deleted before the failed save. Its removal is still pending in the dialog and is
    // written now, with Waiting and Done renumbered from 1.
    EXPECT_EQ(Table(), "0:-1:None 1:65280:Waiting 2:16711680:Done");
}

} // namespace
