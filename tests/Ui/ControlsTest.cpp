/*
 * Drives the list control, list box, combo box, progress bar and spin button of one dialog
 * template, and checks both their values and the notifications their dialog hears. The two list
 * control tests use ListDlg, which records each item change: they clear the record, act through
 * the control or the Qt widget under it, then compare. The last test attaches control objects to a
 * plain CDialog instead. Steps within a test build on the rows, ticks and selection left by
 * earlier ones, so their order matters.
 */
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/ListCtrl.h"
#include "Platform/Ui/ProgressCtrl.h"
#include "Platform/Ui/SpinButtonCtrl.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Order matters here: UDS_AUTOBUDDY pairs the up-down control with the control just before it, so
// edit 1040 must stay directly above 1041. UDS_SETBUDDYINT makes the position appear in that edit,
// and the two SORT styles are what the ordering checks rely on.
const char* const kControlsTemplate = R"rc(
700 DIALOGEX 0, 0, 300, 200
CAPTION "Manage assistant messages"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "",1010,"SysListView32",LVS_REPORT | WS_BORDER | WS_TABSTOP,7,7,280,100
    LISTBOX 1020,7,110,100,50,LBS_SORT | LBS_NOTIFY
    COMBOBOX 1030,120,110,80,60,CBS_DROPDOWNLIST | CBS_SORT
    CONTROL "",1302,"msctls_progress32",WS_BORDER,120,130,100,10
    EDITTEXT 1040,120,150,40,14
    CONTROL "",1041,"msctls_updown32",UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT,160,150,10,14
    DEFPUSHBUTTON "OK",IDOK,240,180,50,14
END
)rc";

// Keeps the item changes of list 1010 in the order they arrive, so tests can check how many were
// sent as well as what they said.
class ListDlg : public CDialog {
public:
    using CDialog::CDialog;
    CListCtrl m_list;
    std::vector<CNotify> m_changes;

protected:
    BOOL OnInitDialog() override {
        // Registered before the base class initialises the dialog, so the recorder is already in
        // place during that step.
        On(LVN_ITEMCHANGED, 1010, [this](const CNotify& notify) { m_changes.push_back(notify); });
        return CDialog::OnInitDialog();
    }
    // Ties m_list to the template's list, which is why the tests can use it as soon as Create
    // succeeds.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1010, m_list); }
};

class ControlsTest : public vqtest::UiTest {};

TEST_F(ControlsTest, ListControlCheckBoxesAndSelectionAreTold) {
    ListDlg dialog(Template(kControlsTemplate));
    ASSERT_TRUE(dialog.Create());
    CListCtrl& list = dialog.m_list;
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.InsertColumn(0, "Show", LVCFMT_LEFT, 45), 0);
    EXPECT_EQ(list.InsertColumn(1, "Message", LVCFMT_LEFT, 200), 1);
    for (const char* text : {"first", "second", "third"}) {
        // Inserting at the current count appends. Column 0 stays empty beside its check box and
        // the text goes into column 1.
        int row = list.InsertItem(list.GetItemCount(), "");
        list.SetItemText(row, 1, text);
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetColumnWidth(0), 45);
    EXPECT_FALSE(list.GetCheck(1));
    // Filling the list may have been recorded too; the counts below must start from nothing.
    dialog.m_changes.clear();

    list.SetCheck(1, TRUE);
    list.SetCheck(1, TRUE); // no change, no notification
    ASSERT_EQ(dialog.m_changes.size(), 1u);
    EXPECT_EQ(dialog.m_changes[0].item, 1);
    // The check box travels as a state image index: 1 is unticked and 2 is ticked, held in bits 12
    // to 15. This tick therefore goes from 0x1000 to 0x2000.
    EXPECT_EQ(dialog.m_changes[0].oldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(dialog.m_changes[0].newState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_EQ(list.GetItemState(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));

    // The user ticking a box in the widget is told the same way.
    dialog.m_changes.clear();
    list.GetTreeWidget()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    ASSERT_EQ(dialog.m_changes.size(), 1u);
    EXPECT_EQ(dialog.m_changes[0].item, 2);
    EXPECT_TRUE(list.GetCheck(2));

    dialog.m_changes.clear();
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Adds to the selection instead of replacing it, since the template does not ask for a
    // single-selection list.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // The search starts after the given row, so -1 takes in row 0, 0 finds row 2, and 2 finds
    // nothing and gives -1.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
    std::vector<int> selected;
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));
    ASSERT_EQ(dialog.m_changes.size(), 2u);
    EXPECT_EQ(dialog.m_changes[0].item, 0);
    // Compared without a mask: a selection notice carries no check box bits, although the list has
    // check boxes.
    EXPECT_EQ(dialog.m_changes[0].newState, LVIS_SELECTED);
    EXPECT_EQ(dialog.m_changes[1].item, 2);

    // A column put in the middle moves the subitems after it along.
    list.InsertColumn(1, "Key");
    EXPECT_EQ(list.GetItemText(0, 2), "first");
    EXPECT_EQ(list.GetItemText(0, 1), "");
    // Row 2 is "third", ticked earlier through the widget. Once row 0 is deleted it becomes row 1,
    // and both its data and its tick must have moved with it.
    list.SetItemData(2, 77);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 2), "second");
    EXPECT_EQ(list.FindItemByData(77), 1);
    EXPECT_TRUE(list.GetCheck(1));
    // Two rows are left, so row 5 is out of range and is refused.
    EXPECT_FALSE(list.SetItemText(5, 0, "no such row"));
}

// An arrow key moves the focus and the selection: the row left is told before the row reached,
// each with its selection and focus, so that the last notice is the row the user is on. A tick
// carries the row's selection and focus too.
TEST_F(ControlsTest, ListRowNoticesTellTheRowLeftFirstAndCarryTheFocus) {
    ListDlg dialog(Template(kControlsTemplate));
    ASSERT_TRUE(dialog.Create());
    CListCtrl& list = dialog.m_list;
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "Row", LVCFMT_LEFT, 100);
    for (const char* text : {"first", "second", "third", "fourth"})
        list.InsertItem(list.GetItemCount(), text);
    QTreeWidget* tree = list.GetTreeWidget();
    // Gives row 2 both selection and focus, the starting point from which the first arrow key
    // moves.
    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    struct Move {
        int key;
        int left;
        int reached;
    };
    // The moves form a chain, each starting where the previous one ended: 2 to 1, 1 to 2, 2 to 3.
    for (const Move& move : {Move{Qt::Key_Up, 2, 1}, Move{Qt::Key_Down, 1, 2}, Move{Qt::Key_Down, 2, 3}}) {
        dialog.m_changes.clear();
        // Sent straight to the tree widget, so the result does not depend on which widget holds
        // the keyboard focus.
        QKeyEvent press(QEvent::KeyPress, move.key, Qt::NoModifier);
        QApplication::sendEvent(tree, &press);
        ASSERT_FALSE(dialog.m_changes.empty());
        const CNotify& last = dialog.m_changes.back();
        EXPECT_EQ(last.item, move.reached);
        EXPECT_EQ(last.newState, LVIS_SELECTED | LVIS_FOCUSED);
        // The row left may be told in more than one notice, so it is enough that one of them shows
        // it selected before and neither selected nor focused after.
        bool toldLeft = false;
        for (const CNotify& change : dialog.m_changes)
            toldLeft |= change.item == move.left && (change.oldState & LVIS_SELECTED) &&
                        !(change.newState & (LVIS_SELECTED | LVIS_FOCUSED));
        EXPECT_TRUE(toldLeft) << move.left;
    }

    // The focus alone moving (Ctrl with an arrow) is told as well.
    dialog.m_changes.clear();
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    QApplication::sendEvent(tree, &control);
    ASSERT_FALSE(dialog.m_changes.empty());
    // Ctrl+Up from row 3 puts the focus on row 2 while the selection stays on row 3, so the last
    // notice has the focus bit alone.
    EXPECT_EQ(dialog.m_changes.back().item, 2);
    EXPECT_EQ(dialog.m_changes.back().newState, LVIS_FOCUSED);

    dialog.m_changes.clear();
    // Brings the focus back to row 3, which was still selected, so that the tick below is made on
    // a row with both states. The notices of this step are then thrown away.
    list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dialog.m_changes.clear();
    list.SetCheck(3, TRUE);
    ASSERT_EQ(dialog.m_changes.size(), 1u);
    // Only the image index may differ between the two states, 1 before and 2 after; selection and
    // focus appear in both.
    EXPECT_EQ(dialog.m_changes[0].newState, INDEXTOSTATEIMAGEMASK(2) | LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(dialog.m_changes[0].oldState, INDEXTOSTATEIMAGEMASK(1) | LVIS_SELECTED | LVIS_FOCUSED);
}

TEST_F(ControlsTest, ListComboProgressAndSpinBehaveAsOnWindows) {
    CDialog dialog(Template(kControlsTemplate));
    ASSERT_TRUE(dialog.Create());
    int selChanges = 0;
    dialog.On(LBN_SELCHANGE, 1020, [&] { ++selChanges; });

    CListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(1020, &dialog));
    list.AddString("pear");
    list.AddString("Apple");
    // Case is ignored in sorting: "banana" lands between "Apple" and "pear", at index 1.
    EXPECT_EQ(list.AddString("banana"), 1) << "a sorted list puts a new string in order";
    EXPECT_EQ(list.GetText(0), "Apple");
    // FindString accepts a prefix in either case, and -1 starts the search at the top.
    // FindStringExact needs the whole string, so "ban" finds nothing.
    EXPECT_EQ(list.FindString(-1, "BAN"), 1);
    EXPECT_EQ(list.FindStringExact(-1, "ban"), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(selChanges, 0) << "selecting from the program sends no LBN_SELCHANGE";
    EXPECT_EQ(list.DeleteString(5), LB_ERR);
    // The return value is the number of strings left, 2 of 3, not the index deleted.
    EXPECT_EQ(list.DeleteString(0), 2);

    CComboBox combo;
    ASSERT_TRUE(combo.SubclassDlgItem(1030, &dialog));
    combo.AddString("Zulu");
    combo.AddString("alpha");
    combo.AddString("Mike");
    // By plain character codes the capitals would come first; ignoring case gives alpha, Mike,
    // Zulu.
    EXPECT_EQ(combo.GetLBText(0), "alpha");
    EXPECT_EQ(combo.GetLBText(2), "Zulu");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "adding strings selects nothing";
    EXPECT_EQ(combo.SelectString(-1, "mi"), 1);
    EXPECT_EQ(combo.GetWindowText(), "Mike");
    combo.SetItemData(1, 42);
    EXPECT_EQ(combo.GetItemData(1), 42u);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.SubclassDlgItem(1302, &dialog));
    progress.SetRange32(0, 100);
    EXPECT_EQ(progress.GetPos(), 0);
    // SetPos and StepIt return the position before the change, hence 0 here and 95 below.
    EXPECT_EQ(progress.SetPos(95), 0);
    progress.SetStep(10);
    // 95 plus 10 is 105, which is 5 past the end of the range, so the bar wraps to 5. SetPos does
    // not wrap: 500 is held at 100.
    EXPECT_EQ(progress.StepIt(), 95);
    EXPECT_EQ(progress.GetPos(), 5) << "stepping past the end starts again from the start";
    progress.SetPos(500);
    EXPECT_EQ(progress.GetPos(), 100);

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.SubclassDlgItem(1041, &dialog));
    spin.SetRange32(1, 30);
    spin.SetPos(12);
    EXPECT_EQ(dialog.GetDlgItemText(1040), "12") << "the buddy edit shows the position";
    ASSERT_NE(spin.GetBuddy(), nullptr);
    EXPECT_EQ(spin.GetBuddy()->GetDlgCtrlID(), 1040);
    // A position outside 1 to 30 is held at the nearer end, so 99 becomes 30.
    spin.SetPos(99);
    EXPECT_EQ(spin.GetPos(), 30);
}

} // namespace
