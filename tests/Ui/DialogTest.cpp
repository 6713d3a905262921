/*
 * Builds dialogs from templates in memory and checks the Qt widgets behind them, from placement
 * and radio groups to data exchange, modal runs, timers and window handles. Control ids tie the
 * parts together: a template creates a control under an id, GetDlgItem finds it, and the DDX calls
 * move its value to or from a member. Small dialog classes count what their handlers receive, so
 * that a test can tell which events arrived. Modal tests install a hook before DoModal, as the
 * call doesn't return until the window has been answered.
 */
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WindowHandles.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include "Common/Settings/MemoryListBox.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

// WS_GROUP on 1023 starts a radio group that 1024 joins, and the one on 1030 ends it. Button 1040
// is hidden and disabled from the start. Positions and sizes are dialog units, not pixels.
const char* const kLoginTemplate = R"rc(
107 DIALOGEX 0, 0, 222, 116
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Enterprise Login Details:"
FONT 8, "MS Sans Serif"
BEGIN
    AUTORADIOBUTTON "Use &Windows/NT security",1023,7,7,150,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Use &SQL Server Login details:",1024,7,20,150,10
    LTEXT           "&Username:",1177,17,40,40,8
    EDITTEXT        1025,60,38,100,14,ES_AUTOHSCROLL
    LTEXT           "&Password:",1178,17,58,40,8
    EDITTEXT        1026,60,56,100,14,ES_PASSWORD | ES_AUTOHSCROLL
    AUTOCHECKBOX    "&Remember",1030,60,74,80,10,WS_GROUP
    DEFPUSHBUTTON   "OK",IDOK,110,95,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,165,95,50,14
    PUSHBUTTON      "Hidden",1040,5,95,20,14,NOT WS_VISIBLE | WS_DISABLED
END
)rc";

// One control for each kind of exchange. There are two radio groups, 105 to 107 and 111 to 112,
// each opened by a WS_GROUP on its first button.
const char* const kValuesTemplate = R"rc(
1 DIALOGEX 0, 0, 200, 160
CAPTION "Values"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        100,5,5,80,12
    EDITTEXT        101,5,20,80,12
    EDITTEXT        102,5,35,80,12
    EDITTEXT        103,5,50,80,12
    AUTOCHECKBOX    "Check",104,5,65,80,10
    AUTORADIOBUTTON "A",105,5,80,30,10,WS_GROUP
    AUTORADIOBUTTON "B",106,40,80,30,10
    AUTORADIOBUTTON "C",107,75,80,30,10
    COMBOBOX        108,100,5,80,60,CBS_DROPDOWNLIST
    COMBOBOX        109,100,20,80,60,CBS_DROPDOWN
    LISTBOX         110,100,40,80,40
    AUTORADIOBUTTON "X",111,5,95,30,10,WS_GROUP
    AUTORADIOBUTTON "Y",112,40,95,30,10
    DEFPUSHBUTTON   "OK",IDOK,90,140,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,145,140,50,14
END
)rc";

// Has a member for each value control of the values template. Tests set the members before Create,
// read the controls, change them and read the members back after UpdateData(TRUE).
class ValuesDlg : public CDialog {
public:
    using CDialog::CDialog;
    CString m_strName;
    int m_nCount = 0;
    UINT m_nSize = 0;
    double m_dPrice = 0;
    int m_bCheck = 0;
    // Position of the checked button within its group, counted from 0; -1 means that none is
    // checked.
    int m_nRadio = -1;
    int m_nOther = -1;
    int m_nListChoice = -1;
    CString m_strEdited;
    int m_nBox = -1;
    // High enough to stay out of the way; the test for failing checks lowers it to 4.
    int m_nMaxName = 1000;

protected:
    // The lists are filled before the base class runs, because CDialog::OnInitDialog copies the
    // members into the controls. An index such as 1 for "green" could select nothing in a list
    // that is still empty.
    BOOL OnInitDialog() override {
        auto* pick = qobject_cast<QComboBox*>(GetDlgItem(108)->GetWidget());
        pick->addItems({"red", "green", "blue"});
        auto* edit = qobject_cast<QComboBox*>(GetDlgItem(109)->GetWidget());
        edit->addItems({"Alpha", "Beta"});
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(110)->GetWidget());
        list->addItems({"one", "two", "three"});
        return CDialog::OnInitDialog();
    }
    // Runs in both directions, and the order counts: a DDV check belongs right after the DDX call
    // for the same value, and a failure ends the exchange, leaving the members further down as
    // they were.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 100, m_strName);
        DDV_MaxChars(pDX, m_strName, m_nMaxName);
        DDX_Text(pDX, 101, m_nCount);
        DDX_Text(pDX, 102, m_nSize);
        DDX_Text(pDX, 103, m_dPrice);
        DDX_Check(pDX, 104, m_bCheck);
        // Takes the first button of the group; the others are found through the group, so 105 also
        // covers 106 and 107.
        DDX_Radio(pDX, 105, m_nRadio);
        DDX_Radio(pDX, 111, m_nOther);
        DDX_CBIndex(pDX, 108, m_nListChoice);
        DDX_CBString(pDX, 109, m_strEdited);
        DDX_LBIndex(pDX, 110, m_nBox);
    }
};

class DialogTest : public vqtest::UiTest {
protected:
    static QString Text(CWnd* window) { return QString::fromUtf8(window->GetWindowText().GetString()); }
};

// Windows' own rule, written out here rather than taken from the layer.
QRect ExpectedPixels(const QFont& font, int x, int y, int cx, int cy) {
    // The horizontal base unit is the average letter width, rounded: 52 letters measuring 364
    // pixels give 364 / 26 = 14, and (14 + 1) / 2 = 7. The vertical one is the font height. A
    // horizontal dialog unit is a quarter of its base and a vertical one an eighth, so with a base
    // of 7 the length 50 becomes (700 + 4) / 8 = 88 pixels.
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int baseX = (width / 26 + 1) / 2;
    int baseY = metrics.height();
    auto scaleX = [&](int v) { return (v * baseX * 2 + 4) / 8; };
    auto scaleY = [&](int v) { return (v * baseY * 2 + 8) / 16; };
    int left = scaleX(x), top = scaleY(y);
    // Width and height are the distance between two scaled edges, not a scaled length. With a base
    // of 7, x = 5 and cx = 50 give edges at 9 and 96, so 87 pixels, where scaling 50 alone would
    // give 88.
    return QRect(left, top, scaleX(x + cx) - left, scaleY(y + cy) - top);
}

TEST_F(DialogTest, TemplateBecomesWidgetsAtTheirPixelPlaces) {
    CDialog dialog(Template(kLoginTemplate));
    ASSERT_TRUE(dialog.Create());
    QWidget* window = dialog.GetWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Enterprise Login Details:");
    // The expected pixels are computed from the font the window really has, so the test doesn't
    // depend on which fonts the machine offers.
    QFont font = window->font();
    EXPECT_EQ(font.pointSize(), 8);
    EXPECT_EQ(window->size(), ExpectedPixels(font, 0, 0, 222, 116).size());
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a modal frame is not resizable";

    struct Row {
        int id;
        int x, y, cx, cy;
        const char* type;
    };
    const std::vector<Row> rows = {
        {1023, 7, 7, 150, 10, "QRadioButton"},      {1177, 17, 40, 40, 8, "QLabel"},
        {1025, 60, 38, 100, 14, "QLineEdit"},       {1026, 60, 56, 100, 14, "QLineEdit"},
        {1030, 60, 74, 80, 10, "QCheckBox"},        {IDOK, 110, 95, 50, 14, "QPushButton"},
        {IDCANCEL, 165, 95, 50, 14, "QPushButton"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CWnd* control = dialog.GetDlgItem(row.id);
        ASSERT_NE(control, nullptr);
        // Compares the exact Qt class name, so a control made from a subclass with its own meta
        // object would fail here.
        EXPECT_STREQ(control->GetWidget()->metaObject()->className(), row.type);
        EXPECT_EQ(control->GetWidget()->geometry(), ExpectedPixels(font, row.x, row.y, row.cx, row.cy));
        EXPECT_EQ(control->GetDlgCtrlID(), row.id);
        // The parent must be the very dialog object of the test, not another wrapper for the same
        // window.
        EXPECT_EQ(control->GetParent(), &dialog);
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.GetDlgItem(1026)->GetWidget())->echoMode(),
              QLineEdit::Password);
    EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK)->GetWidget())->isDefault());
    EXPECT_FALSE(dialog.GetDlgItem(1040)->IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(1040)->IsWindowEnabled());
    // An id the template doesn't have gives null, not an empty window object.
    EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);
    CRect client;
    dialog.GetClientRect(&client);
    // The client area starts at 0,0 and covers the whole widget.
    EXPECT_EQ(client, CRect(0, 0, window->width(), window->height()));

    EXPECT_TRUE(vqtest::SaveScreenshot(window, "dialog-107"));
}

TEST_F(DialogTest, RadioGroupsFollowWsGroupAndWindowTextRoundTrips) {
    CDialog dialog(Template(kValuesTemplate));
    ASSERT_TRUE(dialog.Create());
    // Checks 106 in the first group. Checking 111 next must leave it alone, which holds only if
    // the second WS_GROUP really separates the groups.
    dialog.CheckRadioButton(105, 107, 106);
    dialog.CheckDlgButton(111, BST_CHECKED);
    EXPECT_EQ(dialog.GetCheckedRadioButton(105, 107), 106) << "a button of another group took the check away";
    // A click goes through Qt's own exclusive handling, unlike the calls above that set the check
    // from the program.
    static_cast<QRadioButton*>(dialog.GetDlgItem(107)->GetWidget())->click();
    EXPECT_EQ(dialog.GetCheckedRadioButton(105, 107), 107);
    EXPECT_EQ(dialog.IsDlgButtonChecked(111), BST_CHECKED);
    // Qt refuses to uncheck the checked button of an exclusive group, while Windows allows it, so
    // the dialog has to get around Qt's rule here. With nothing checked, GetCheckedRadioButton
    // returns 0.
    dialog.CheckDlgButton(107, BST_UNCHECKED);
    EXPECT_EQ(dialog.GetCheckedRadioButton(105, 107), 0)
        << "the last checked button of a group could not be cleared";

    // The value travels as UINT but is written as signed text, so -42 comes back after the cast.
    dialog.SetDlgItemInt(101, static_cast<UINT>(-42));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(dialog.GetDlgItemInt(101, &ok)), -42);
    EXPECT_TRUE(ok);
    dialog.SetDlgItemText(101, "12x");
    // Only the flag matters: "12x" starts with digits, yet it doesn't count as a number.
    dialog.GetDlgItemInt(101, &ok);
    EXPECT_FALSE(ok);
    // Letters outside ASCII must survive the way into the widget and back.
    dialog.SetDlgItemText(100, "Grüße");
    EXPECT_EQ(dialog.GetDlgItemText(100), "Grüße");
}

// Create alone must bring the members into the controls; the test makes no UpdateData(FALSE) call
// of its own. UpdateData(TRUE) later fetches the edited values.
TEST_F(DialogTest, DataExchangeRoundTrips) {
    ValuesDlg dialog(Template(kValuesTemplate));
    dialog.m_strName = "Fennick";
    dialog.m_nCount = -7;
    // Above the largest int, 2147483647, so it survives only if the exchange treats it as unsigned
    // the whole way.
    dialog.m_nSize = 4000000000u;
    dialog.m_dPrice = 12.5;
    dialog.m_bCheck = 1;
    dialog.m_nRadio = 2;
    dialog.m_nOther = -1;
    dialog.m_nListChoice = 1;
    // The beginning of the list entry "Beta": an editable combo must neither complete it nor
    // select that entry.
    dialog.m_strEdited = "Be";
    dialog.m_nBox = 2;
    ASSERT_TRUE(dialog.Create());

    EXPECT_EQ(dialog.GetDlgItemText(100), "Fennick");
    EXPECT_EQ(dialog.GetDlgItemText(101), "-7");
    EXPECT_EQ(dialog.GetDlgItemText(102), "4000000000");
    EXPECT_EQ(dialog.GetDlgItemText(103), "12.5");
    EXPECT_EQ(dialog.IsDlgButtonChecked(104), BST_CHECKED);
    EXPECT_EQ(dialog.GetCheckedRadioButton(105, 107), 107);
    EXPECT_EQ(dialog.GetCheckedRadioButton(111, 112), 0);
    EXPECT_EQ(dialog.GetDlgItemText(108), "green");
    EXPECT_EQ(dialog.GetDlgItemText(109), "Be") << "an editable combo keeps the text as given";

    // Spaces around a text belong to the value and are kept, while those around the number 15 in
    // the next line are ignored.
    dialog.SetDlgItemText(100, "  spaced  ");
    dialog.SetDlgItemText(101, " 15 ");
    dialog.SetDlgItemText(103, "0.125");
    dialog.CheckDlgButton(104, BST_UNCHECKED);
    dialog.CheckRadioButton(105, 107, 105);
    dialog.CheckRadioButton(111, 112, 112);
    qobject_cast<QComboBox*>(dialog.GetDlgItem(108)->GetWidget())->setCurrentIndex(2);
    qobject_cast<QComboBox*>(dialog.GetDlgItem(109)->GetWidget())->setEditText("Gamma");
    qobject_cast<QListWidget*>(dialog.GetDlgItem(110)->GetWidget())->setCurrentRow(0);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_strName, "  spaced  ");
    EXPECT_EQ(dialog.m_nCount, 15);
    // Control 102 wasn't edited, so this is the first value after a full trip through its text.
    EXPECT_EQ(dialog.m_nSize, 4000000000u);
    EXPECT_DOUBLE_EQ(dialog.m_dPrice, 0.125);
    EXPECT_EQ(dialog.m_bCheck, 0);
    EXPECT_EQ(dialog.m_nRadio, 0);
    EXPECT_EQ(dialog.m_nOther, 1);
    EXPECT_EQ(dialog.m_nListChoice, 2);
    EXPECT_EQ(dialog.m_strEdited, "Gamma");
    EXPECT_EQ(dialog.m_nBox, 0);
}

// Each row spoils one control and expects one message, the focus on that control and no further
// exchange.
TEST_F(DialogTest, AValueThatFailsItsCheckStopsTheExchangeAndSaysWhy) {
    struct Row {
        int id;
        const char* text;
        const char* message;
    };
    // 99999999999 consists of digits but doesn't fit an int, and an empty field is no 0 either.
    // "1,5" fails since the decimal sign is a point. "toolong" has 7 characters against a limit of
    // 4.
    const std::vector<Row> rows = {
        {101, "12abc", "Please enter an integer."},
        {101, "", "Please enter an integer."},
        {101, "99999999999", "Please enter an integer."},
        {102, "-1", "Please enter a positive integer."},
        {103, "1,5", "Please enter a number."},
        {100, "toolong", "Please enter no more than 4 characters."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ValuesDlg dialog(Template(kValuesTemplate));
        dialog.m_nMaxName = 4;
        dialog.m_strName = "ok";
        ASSERT_TRUE(dialog.Create());
        dialog.SetDlgItemText(row.id, row.text);
        // A check box would store its state here, and 7 is none of those, so finding it unchanged
        // proves that the exchange stopped before DDX_Check.
        dialog.m_bCheck = 7;
        // Installed after Create, so it records only what UpdateData shows.
        vqtest::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(dialog.UpdateData(TRUE));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, row.message);
        EXPECT_EQ(boxes.Shown()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(dialog.m_bCheck, 7) << "fields after the failing one must not be touched";
        // Asks the window which child holds its focus, which Qt answers even if the window isn't
        // the active one.
        EXPECT_EQ(dialog.GetWidget()->focusWidget(), dialog.GetDlgItem(row.id)->GetWidget());
    }
}

// Records clicks, text changes and cancels, so that the modal tests can tell which handlers ran
// and how often.
class LoginDlg : public CDialog {
public:
    using CDialog::CDialog;
    CString m_strUser;
    int m_nType = 0;
    int m_nChanges = 0;
    int m_nCancels = 0;
    std::vector<int> m_clicks;

protected:
    BOOL OnInitDialog() override {
        // Handlers are connected before the base class fills the controls. The later
        // SetDlgItemText on 1026 is therefore counted as one change, while checking radio 1023
        // from m_nType is no click and leaves m_clicks empty.
        On(EN_CHANGE, 1026, [this] { ++m_nChanges; });
        On(BN_CLICKED, 1023, [this] { m_clicks.push_back(1023); });
        // A handler may take the notification or no argument at all; here the id comes from the
        // notification itself.
        On(BN_CLICKED, 1024, [this](const CNotify& notify) { m_clicks.push_back(notify.id); });
        CDialog::OnInitDialog();
        SetDlgItemText(1026, "XXXXXXXXXXXX");
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Radio(pDX, 1023, m_nType);
        DDX_Text(pDX, 1025, m_strUser);
        DDV_MaxChars(pDX, m_strUser, 8);
    }
    // Counts and then calls the base class, which ends the modal run; without that call the window
    // would stay open.
    void OnCancel() override {
        ++m_nCancels;
        CDialog::OnCancel();
    }
};

TEST_F(DialogTest, ModalDialogIsDrivenToOkAndCancel) {
    RequestOffscreenDisplay(true);
    {
        LoginDlg dialog(Template(kLoginTemplate));
        dialog.m_strUser = "old";
        // The hook gets the open window and acts as the user would. It must be set before DoModal,
        // which gives control back only after the OK click has closed the window.
        CWnd::SetModalHook([](CWnd& window) {
            window.GetDlgItem(1025)->SetWindowText("newuser");
            static_cast<QRadioButton*>(window.GetDlgItem(1024)->GetWidget())->click();
            static_cast<QPushButton*>(window.GetDlgItem(IDOK)->GetWidget())->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_strUser, "newuser");
        EXPECT_EQ(dialog.m_nType, 1);
        // Holds just the click made in the hook; the button checked while the dialog was set up
        // isn't in the list.
        EXPECT_EQ(dialog.m_clicks, std::vector<int>{1024});
        EXPECT_EQ(dialog.m_nChanges, 1) << "setting the text from the program is a change too";
        // The window is gone once DoModal returns, but the members keep their values for the
        // caller.
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    }
    {
        // Too long a name keeps the window open; Escape then leaves it without taking anything.
        LoginDlg dialog(Template(kLoginTemplate));
        dialog.m_strUser = "old";
        vqtest::ScriptedMessageBoxes boxes;
        CWnd::SetModalHook([](CWnd& window) {
            auto* edit = static_cast<QLineEdit*>(window.GetDlgItem(1025)->GetWidget());
            // Exactly the 8 characters that DoDataExchange allows, so the next typed one has to be
            // refused.
            window.GetDlgItem(1025)->SetWindowText("12345678");
            // Moves the cursor to the end without selecting; inserting over a selection would
            // replace text and not test the limit.
            edit->end(false);
            edit->insert("9");
            EXPECT_EQ(edit->text(), "12345678") << "typing stops at the limit";
            window.GetDlgItem(1025)->SetWindowText("far too long"); // the program is not stopped
            // This OK must fail: the 12 characters exceed the limit, the check shows its message
            // and the window stays open.
            static_cast<QPushButton*>(window.GetDlgItem(IDOK)->GetWidget())->click();
            EXPECT_TRUE(window.IsWindowVisible());
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window.GetWidget(), &escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.m_strUser, "far too long") << "DDX stores before DDV checks, as in MFC";
        EXPECT_EQ(dialog.m_nCancels, 1);
        // The one box comes from the refused OK; leaving with Escape checks nothing and shows
        // none.
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    {
        // Enter in an edit presses the default button; closing the window is Cancel.
        LoginDlg dialog(Template(kLoginTemplate));
        CWnd::SetModalHook([](CWnd& window) {
            window.GetDlgItem(1025)->SetFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // The key is sent to the dialog, not to the edit, so it is the dialog that must turn
            // Enter into the default button.
            QApplication::sendEvent(window.GetWidget(), &enter);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        CWnd::SetModalHook([](CWnd& window) { window.GetWidget()->close(); });
        LoginDlg second(Template(kLoginTemplate));
        EXPECT_EQ(second.DoModal(), IDCANCEL);
        // Closing the window goes through OnCancel like the button does, so an override sees it
        // once.
        EXPECT_EQ(second.m_nCancels, 1);
    }
}

// Answers itself while it is being set up, so DoModal has its result without a user or a hook.
class SelfClosingDlg : public CDialog {
public:
    using CDialog::CDialog;

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        PostCommand(IDOK);
        return TRUE;
    }
};

// In an unattended run nobody could answer a window, so DoModal must return by itself: IDCANCEL
// and a line in the log if the dialog has no answer of its own.
TEST_F(DialogTest, WithoutADisplayModalWindowsNeverWait) {
    // Declared before the scope that makes the log write into it, so it is destroyed after that
    // scope has ended.
    CMemoryListBox lines;
    CLogFile::ScopedListBox toList(g_Log, &lines);
    CLogFile::ScopedUnattended unattended(g_Log);
    CDialog asking(Template(kLoginTemplate));
    EXPECT_EQ(asking.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_NE(lines.GetText(0).Find("Window not shown in an unattended run: Enterprise Login Details:"), -1)
        << lines.GetText(0).GetString();

    // A window that answers itself still runs its answer.
    SelfClosingDlg remembered(Template(kLoginTemplate));
    EXPECT_EQ(remembered.DoModal(), IDOK);
    // Still the line of the first dialog; one that answers itself isn't reported.
    EXPECT_EQ(lines.GetCount(), 1);

    // No template has this id. DoModal then returns -1, which differs from both IDOK and IDCANCEL,
    // and calls on the dialog without a window do nothing.
    CDialog missing(158);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create());
    missing.SetDlgItemText(1174, "nothing happens");
    EXPECT_EQ(missing.GetDlgItem(1174), nullptr);
}

// Counts ticks by timer id. Timer 3 kills itself inside its own handler, which has to be allowed
// while the tick is still being handled.
class TimerDlg : public CDialog {
public:
    using CDialog::CDialog;
    std::map<UINT_PTR, int> m_ticks;
    void OnTimer(UINT_PTR id) override {
        ++m_ticks[id];
        if (id == 3)
            KillTimer(3); // a one-shot made from a repeating timer, as the programs do
    }
};

TEST_F(DialogTest, TimersRunByIdUntilKilled) {
    TimerDlg dialog(Template(kLoginTemplate));
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.SetTimer(1, 10), 1u);
    EXPECT_EQ(dialog.SetTimer(2, 1000), 2u);
    // Replaces the interval of 1000 set just before; the wait below needs three ticks of this
    // timer and so depends on the new one.
    EXPECT_EQ(dialog.SetTimer(2, 10), 2u)
        << "setting an id again restarts it, it does not add a second timer";
    dialog.SetTimer(3, 5);
    // A timer of the test's own, as fast as ids 1 and 2, tells how many turns they had.
    int probeTicks = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++probeTicks; });
    probe.start(10);
    // The target is taken from the current count, so the wait is for that many further turns,
    // whatever ran earlier. A false result means they didn't come.
    auto probeTurns = [&](int turns) {
        int until = probeTicks + turns;
        return vqtest::ProcessEventsUntil([&] { return probeTicks >= until; });
    };
    vqtest::ProcessEventsUntil([&] { return dialog.m_ticks[1] >= 3 && dialog.m_ticks[2] >= 3; });
    // Gives timer 3 time to tick again if its kill had no effect; at 5 ms it is faster than the
    // probe.
    ASSERT_TRUE(probeTurns(3));
    EXPECT_GE(dialog.m_ticks[1], 3);
    EXPECT_GE(dialog.m_ticks[2], 3);
    EXPECT_EQ(dialog.m_ticks[3], 1);
    EXPECT_TRUE(dialog.KillTimer(1));
    // Killing reports whether the timer existed: the second call for 1 and the call for 7, which
    // was never set, both fail.
    EXPECT_FALSE(dialog.KillTimer(1));
    EXPECT_FALSE(dialog.KillTimer(7));
    int before = dialog.m_ticks[1];
    int beforeTwo = dialog.m_ticks[2];
    // Timer 2 serves as the clock here. It runs at the interval timer 1 had, so three more ticks
    // leave a surviving timer 1 time to show itself.
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return dialog.m_ticks[2] >= beforeTwo + 3; }));
    EXPECT_EQ(dialog.m_ticks[1], before) << "timer 2 ran three turns, the killed timer 1 none";
    dialog.DestroyWindow();
    int afterDestroy = dialog.m_ticks[2];
    // With the dialog's timers gone, only the probe can still measure time. The counts live in the
    // dialog object, so they can be read after the window is destroyed.
    ASSERT_TRUE(probeTurns(5));
    EXPECT_EQ(dialog.m_ticks[2], afterDestroy) << "timers die with their window";
}

// A handle is good for one window's lifetime, while the CDialog and CButton objects outlive it and
// can be given a new window.
TEST_F(DialogTest, HandlesFindTheirWindowsAndStopAfterDestroy) {
    ValuesDlg dialog(Template(kValuesTemplate));
    ASSERT_TRUE(dialog.Create());
    HWND handle = dialog.GetSafeHwnd();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(CWnd::FromHandle(handle), &dialog);
    CButton ok;
    CDataExchange exchange(&dialog, FALSE);
    // Ties the member to the existing control, so GetDlgItem returns this object from now on.
    DDX_Control(&exchange, IDOK, ok);
    EXPECT_EQ(dialog.GetDlgItem(IDOK), &ok) << "an attached member is the one object for its control";
    // Kept in a variable, because the button no longer has a window once the dialog is destroyed.
    HWND okHandle = ok.GetSafeHwnd();
    EXPECT_TRUE(IsWindow(okHandle));
    dialog.DestroyWindow();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(IsWindow(okHandle));
    ok.SetWindowText("no window: nothing happens");
    EXPECT_EQ(ok.GetWindowText(), "");

    // The same dialog object can be created again, and the member has to be attached anew, since
    // its tie ended with the first window.
    ASSERT_TRUE(dialog.Create());
    CDataExchange again(&dialog, FALSE);
    DDX_Control(&again, IDOK, ok);
    // The new control must not reuse the old handle, or a stale copy would suddenly point to a
    // live window.
    EXPECT_NE(ok.GetSafeHwnd(), okHandle);
    // The text comes from the template; what was set while there was no window is not remembered.
    EXPECT_EQ(ok.GetWindowText(), "OK");
}

} // namespace
