/*
 * Drives the assistant messages, the window that manages them, the progress windows and the
 * program chooser the way a user would, and checks what they show, run and store. For a modal
 * window a test first sets a hook with CWnd::SetModalHook, then makes the call that opens it; the
 * hook reads the controls into locals and clicks a closing button, and the checks follow once the
 * call is back. The message tests share the stored settings and the suppression flag, so rows of a
 * table that use the same message or key build on what earlier rows left. The last test starts
 * this same program again as a child on an X display and sends it real key presses.
 */
#include "Common/Ui/MessageProcessing.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/ManageMessagesDlg.h"
#include "Common/Ui/ProgressWindow.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Ui/WindowHandles.h"
#include "support/ChildProcess.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"
#include "support/XDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gives null both when the window has no control with this id and when that control is not a
// button.
QAbstractButton* Button(CWnd& window, int id) {
    return qobject_cast<QAbstractButton*>(FindControl(window.GetWidget(), id));
}

// The assertion leaves only this helper, so after a missing button the caller goes on with its
// next step.
void ClickControl(CWnd& window, int id) {
    QAbstractButton* button = Button(window, id);
    ASSERT_NE(nullptr, button) << id;
    button->click();
}

using vqtest::Grab;

class MessageProcessingTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
    void TearDown() override {
        // The flag is a global of the program, so a test that sets it would silence the messages
        // of later tests in the same process.
        g_bSuppressAssistantMessages = false;
        UiTest::TearDown();
    }
    // Builds a new store object at each call, so checks do not go through one the test has held
    // since before the message was shown.
    CAssistantMessageStore Store() const { return CAssistantMessageStore(AfxGetAppName()); }
};

// The defaults stand for a user who closes the window with IDOK and leaves the box unticked.
struct MessageAnswer {
    bool tick = false;
    int button = IDOK;
};

// Answers every assistant message window the same way and remembers what it showed.
struct AssistantHook {
    // Read when the window opens, so a test may set it before or after Install, but before the
    // message is shown.
    MessageAnswer answer;
    int shown = 0;
    CString text, yesText, closeText;
    bool yesVisible = false;

    // The hook keeps a pointer to this object, which must therefore stay alive and in place until
    // the last message has been shown.
    void Install() {
        CWnd::SetModalHook([this](CWnd& window) {
            ++shown;
            text = window.GetDlgItemText(IDC_MESSAGE_TEXT);
            closeText = window.GetDlgItemText(IDOK);
            // The window reuses the two standard ids: IDOK is Close, or No when a question is
            // asked, and IDCANCEL is Yes. An answer of IDCANCEL in these tests therefore means
            // consent.
            yesText = window.GetDlgItemText(IDCANCEL);
            yesVisible = Button(window, IDCANCEL)->isVisible();
            if (shown == 1)
                Grab(window, "assistant");
            // The box has to be ticked first, because the answer button closes the window.
            if (answer.tick)
                ClickControl(window, IDC_DONT_SHOW_AGAIN);
            ClickControl(window, answer.button);
        });
    }
};

TEST_F(MessageProcessingTest, AMessageMetTheFirstTimeIsShownStoredAndListedTicked) {
    AssistantHook hook;
    hook.Install();
    const CString message =
        "You should make sure that other users are not using this site before it is renamed";
    // The result tells whether the message was already switched off, not whether the user agreed.
    // It is false here, when the window is shown, and true once a tick has been stored.
    EXPECT_FALSE(ShowAssistantMessage(message));
    EXPECT_EQ(1, hook.shown);
    EXPECT_EQ(message, hook.text);
    EXPECT_FALSE(hook.yesVisible);
    EXPECT_STREQ("&Close", hook.closeText);
    // A message that is still on is stored as its bare text; a switched-off one carries a "<|>" in
    // front.
    EXPECT_STREQ(message, Store().ReadStored(message));

    // Shown again next time: only a tick switches it off.
    EXPECT_FALSE(ShowAssistantMessage(message));
    EXPECT_EQ(2, hook.shown);

    // Starting at -1 tells a hook that never ran from a list that was empty.
    int rows = -1;
    bool ticked = false;
    CString listed;
    CWnd::SetModalHook([&](CWnd& window) {
        // A cast to a reference throws if some other window opens, so the hook cannot go on with
        // the wrong dialog.
        auto& dialog = dynamic_cast<CManageMessagesDlg&>(window);
        rows = dialog.m_lstMessages.GetItemCount();
        // With an empty list there is no row 0 to read; the row count checked below then reports
        // the failure.
        if (rows > 0) {
            ticked = dialog.m_lstMessages.GetCheck(0);
            listed = dialog.m_lstMessages.GetItemText(0, 1);
        }
        Grab(window, "manage");
        ClickControl(window, IDCANCEL);
    });
    ShowManageMessagesDlg();
    EXPECT_EQ(1, rows);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(message, listed);
}

// A message of a few sentences is wrapped in its row of the manage window, not cut at the edge.
TEST_F(MessageProcessingTest, TheManageWindowWrapsALongMessageInItsRow) {
    AssistantHook hook;
    hook.Install();
    const CString shortMessage = "Short message";
    const CString longMessage =
        "If you want to use different order import options for each order type tick the box under the import "
        "types box. The options you set then belong to the selected import type only, and each type keeps "
        "its "
        "own until you untick the box again.";
    ShowAssistantMessage(shortMessage);
    ShowAssistantMessage(longMessage);
    int shortHeight = 0, longHeight = 0, lineHeight = 0;
    CWnd::SetModalHook([&](CWnd& window) {
        auto& dialog = dynamic_cast<CManageMessagesDlg&>(window);
        auto* rows = qobject_cast<QTreeView*>(dialog.m_lstMessages.GetWidget());
        ASSERT_NE(rows, nullptr);
        // Taken from the list's own font, so the comparison below holds whatever font and scale
        // the display uses.
        lineHeight = rows->fontMetrics().height();
        for (int row = 0; row < dialog.m_lstMessages.GetItemCount(); ++row) {
            const int height = rows->visualRect(rows->model()->index(row, 1)).height();
            // Rows are found by their text, so the test does not depend on the order in which the
            // list shows them.
            if (dialog.m_lstMessages.GetItemText(row, 1) == shortMessage)
                shortHeight = height;
            if (dialog.m_lstMessages.GetItemText(row, 1) == longMessage)
                longHeight = height;
        }
        Grab(window, "manage-long");
        // Lets a person look at the window: with VQ_HOLD_WINDOWS_MS set to 5000 it stays open for
        // five seconds before the hook closes it.
        if (const char* hold = std::getenv("VQ_HOLD_WINDOWS_MS"))
            vqtest::ProcessEventsFor(std::atoi(hold));
        ClickControl(window, IDCANCEL);
    });
    ShowManageMessagesDlg();
    // A height still at 0 means the short message was not found. For the next check, a short row
    // of 20 pixels and a line height of 16 would ask for at least 36 pixels in the long row.
    EXPECT_GT(shortHeight, 0);
    EXPECT_GE(longHeight, shortHeight + lineHeight) << "the long message keeps to one line";
}

TEST_F(MessageProcessingTest, TheAnswerAndTheTickDecideWhatIsStored) {
    // The first four fields are the input: whether an answer is asked for, whether the box is
    // ticked, whether the tick counts only after Yes, and the button pressed. The last two are the
    // expected stored switch and the expected answer, which is checked only for questions.
    struct Row {
        bool question, tick, onlyAfterYes;
        int button;
        bool switchedOff, answer;
    };
    // The two rows with all three flags set show the rule for onlyAfterYes: the same tick is
    // dropped after No (IDOK) and kept after Yes (IDCANCEL). The last row shows that the flag
    // alone, without a tick, switches nothing off.
    const std::vector<Row> rows = {
        {false, true, false, IDOK, true, false},  {true, false, false, IDCANCEL, false, true},
        {true, false, false, IDOK, false, false}, {true, true, true, IDOK, false, false},
        {true, true, true, IDCANCEL, true, true}, {true, true, false, IDOK, true, false},
        {false, false, true, IDOK, false, false},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << index);
        CString message;
        // The number gives each row a message of its own, so a switch stored by one row does not
        // silence the next.
        message.Format("%d Question for the user?", index++); // the number at a kept position
        AssistantHook hook;
        hook.answer = {row.tick, row.button};
        hook.Install();
        // Starts as the opposite of the expected answer, so the check passes only if the call
        // really writes it.
        bool answer = !row.answer;
        EXPECT_FALSE(ShowAssistantMessage(message, row.question ? &answer : nullptr, row.onlyAfterYes));
        EXPECT_EQ(1, hook.shown);
        if (row.question) {
            EXPECT_EQ(row.answer, answer);
            EXPECT_TRUE(hook.yesVisible);
            EXPECT_STREQ("&No", hook.closeText);
            EXPECT_STREQ("&Yes", hook.yesText);
        }
        EXPECT_EQ(row.switchedOff, Store().IsSwitchedOff(message));

        // A switched-off message is not shown again and leaves the answer alone.
        bool untouched = true;
        // A message left on is shown again and gets the same reply from the hook, which makes two
        // windows; a switched-off one stays at one. The pointer is passed even for the rows
        // without a question.
        EXPECT_EQ(row.switchedOff, ShowAssistantMessage(message, &untouched, row.onlyAfterYes));
        EXPECT_EQ(row.switchedOff ? 1 : 2, hook.shown);
        // When the window was shown again, the call may have written the answer, so only a skipped
        // window promises an unchanged value.
        if (row.switchedOff) {
            EXPECT_TRUE(untouched);
        }
    }
}

TEST_F(MessageProcessingTest, MessagesThatShareAKeyShareTheirSwitch) {
    AssistantHook hook;
    hook.answer.tick = true;
    hook.Install();
    EXPECT_FALSE(ShowAssistantMessage("Save the site now?"));
    // Both texts have 18 characters and differ at positions 2, 4, 5, 7, 10, 13 and 14, counted
    // from 0. The tick given to the first also silences the second, so the key does not tell them
    // apart by those characters.
    EXPECT_TRUE(ShowAssistantMessage("Sa\neXyhQ sWte\tZow?"));
    EXPECT_EQ(1, hook.shown);
}

TEST_F(MessageProcessingTest, WithFutureMessagesOffNothingIsShownButTheMessageIsStoredOff) {
    Store().WriteFutureMessagesOff(true);
    AssistantHook hook;
    hook.Install();
    bool answer = true;
    // Returns false although no window appears, unlike a message that was switched off earlier. It
    // is stored as off even though onlyAfterYes is set and nobody has said Yes.
    EXPECT_FALSE(ShowAssistantMessage("Delete the old orders?", &answer, true));
    EXPECT_EQ(0, hook.shown);
    EXPECT_TRUE(answer);
    EXPECT_STREQ("<|>Delete the old orders?", Store().ReadStored("Delete the old orders?"));
}

TEST_F(MessageProcessingTest, WhileSuppressedNothingIsReadOrWritten) {
    AssistantHook hook;
    hook.Install();
    g_bSuppressAssistantMessages = true;
    bool answer = false;
    // While suppressed, the call reports true as for a switched-off message, even though the store
    // knows nothing of this text, and the caller's answer keeps its value.
    EXPECT_TRUE(ShowAssistantMessage("Import the orders now?", &answer));
    EXPECT_TRUE(ShowAssistantMessage("A hint"));
    EXPECT_EQ(0, hook.shown);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(Store().ReadAll().empty());
}

TEST_F(MessageProcessingTest, TheManageWindowWritesOnlyOnOk) {
    Store().Write("First hint", false);
    Store().Write("Second hint", true);
    struct Row {
        int allButton, radio, closeButton;
        bool firstOff, secondOff, futureOff;
    };
    // The rows run on one store and depend on their order. The first cancels and must leave the
    // state written above, the second switches everything off with OK, and the third starts from
    // that state and switches everything on again.
    const std::vector<Row> rows = {
        {IDC_SHOW_NONE, IDC_SHOW_NO_MESSAGES, IDCANCEL, false, true, false},
        {IDC_SHOW_NONE, IDC_SHOW_NO_MESSAGES, IDOK, true, true, true},
        {IDC_SHOW_ALL, IDC_KEEP_SHOWING_MESSAGES, IDOK, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.allButton);
        std::vector<bool> before;
        int radio = -1;
        CWnd::SetModalHook([&](CWnd& window) {
            auto& dialog = dynamic_cast<CManageMessagesDlg&>(window);
            before.clear();
            for (int item = 0; item < dialog.m_lstMessages.GetItemCount(); ++item)
                before.push_back(dialog.m_lstMessages.GetCheck(item));
            radio = window.GetCheckedRadioButton(IDC_KEEP_SHOWING_MESSAGES, IDC_SHOW_NO_MESSAGES);
            ClickControl(window, row.allButton);
            ClickControl(window, row.radio);
            ClickControl(window, row.closeButton);
        });
        // The stored state has to be read before the window opens, since closing it with OK
        // overwrites the values that the opening state is compared with.
        bool firstOff = Store().IsSwitchedOff("First hint"), secondOff = Store().IsSwitchedOff("Second hint");
        int expectedRadio =
            Store().ReadFutureMessagesOff() ? IDC_SHOW_NO_MESSAGES : IDC_KEEP_SHOWING_MESSAGES;
        ShowManageMessagesDlg();
        EXPECT_EQ(expectedRadio, radio);
        ASSERT_EQ(2u, before.size());
        // Each message is either ticked or switched off, so the two counts add up to 2 in whatever
        // order the list shows them. In the first row that is one tick, for the first hint, plus
        // one switched-off message, the second hint.
        EXPECT_EQ(2,
                  std::count(before.begin(), before.end(), true) + (firstOff ? 1 : 0) + (secondOff ? 1 : 0));
        EXPECT_EQ(row.firstOff, Store().IsSwitchedOff("First hint"));
        EXPECT_EQ(row.secondOff, Store().IsSwitchedOff("Second hint"));
        EXPECT_EQ(row.futureOff, Store().ReadFutureMessagesOff());
    }
}

TEST_F(MessageProcessingTest, AProgressWindowShowsItsTextAndBar) {
    // The caller owns the returned window: EndDialog closes it, and the object still has to be
    // deleted.
    CProgressWindow* window =
        OpenProgressWindow(nullptr, IDD_DOWNLOAD_PROGRESS, "Please wait while the file is downloaded", true,
                           "Fennick Order Processing");
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, window->GetWidget());
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_STREQ("Please wait while the file is downloaded", window->GetDlgItemText(IDC_PROGRESS_TEXT));
    EXPECT_STREQ("Fennick Order Processing", window->GetWindowText());
    auto* bar = qobject_cast<QProgressBar*>(FindControl(window->GetWidget(), IDC_PROGRESS_BAR));
    ASSERT_NE(nullptr, bar);
    window->SetProgressRange(200, IDC_PROGRESS_BAR);
    window->SetProgressPos(50, IDC_PROGRESS_BAR);
    EXPECT_EQ(200, bar->maximum());
    EXPECT_EQ(50, bar->value());
    // Another id names no bar: nothing changes.
    window->SetProgressPos(70, IDC_PROGRESS_TEXT);
    EXPECT_EQ(50, bar->value());
    // Centred on the screen's work area.
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame includes the title bar and borders. Half the width and height are the centre only
    // for a work area that starts at 0, 0, and the tolerance of 2 pixels absorbs rounding.
    QRect frame = window->GetWidget()->frameGeometry();
    EXPECT_NEAR(area.width() / 2, frame.center().x(), 2);
    EXPECT_NEAR(area.height() / 2, frame.center().y(), 2);
    // The hidden buttons of the template stay hidden without a button text.
    EXPECT_FALSE(Button(*window, IDC_PROGRESS_BUTTON)->isVisible());
    vqtest::ProcessEventsFor(20);
    Grab(*window, "progress");
    window->EndDialog(IDOK);
    delete window;

    // Centred on the parent's client area.
    CProgressWindow parent(CString(), CString(), CString(), CString(), IDD_PROGRESS_WIDE);
    ASSERT_TRUE(parent.Create());
    // The centre expected for the child follows from these numbers: 100 + 600 / 2 = 400 across and
    // 100 + 400 / 2 = 300 down.
    parent.GetWidget()->setGeometry(100, 100, 600, 400);
    CProgressWindow* child = OpenProgressWindow(&parent, IDD_PROGRESS_SMALL, "Exporting", false, "Export");
    QRect childFrame = child->GetWidget()->frameGeometry();
    EXPECT_NEAR(400, childFrame.center().x(), 2);
    EXPECT_NEAR(300, childFrame.center().y(), 2);
    delete child;
}

// The window of a step that holds the thread: modal over the program's other windows and owned by
// its parent, Escape, Enter and closing leave it open, and only the step's end closes it. Without
// the hold, Escape ends the window and nothing is modal.
TEST_F(MessageProcessingTest, AHeldProgressWindowTakesTheInputAndOnlyItsStepEndsIt) {
    CProgressWindow parent(CString(), CString(), CString(), CString(), IDD_PROGRESS_WIDE);
    ASSERT_TRUE(parent.Create());
    parent.ShowWindow(SW_SHOW);
    // The last argument is the hold. The plain window further down leaves it out and is neither
    // modal nor protected from Escape.
    CProgressWindow* held =
        OpenProgressWindow(&parent, IDD_DOWNLOAD_PROGRESS, "Please wait while the invoices are printed",
                           false, "Fennick Order Processing", true);
    QWidget* widget = held->GetWidget();
    ASSERT_NE(nullptr, widget);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(parent.GetWidget(), widget->parentWidget());
    EXPECT_EQ(widget, QApplication::activeModalWidget());
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        vqtest::PressKey(widget, key);
        EXPECT_TRUE(widget->isVisible()) << key;
    }
    // QWidget::close returns false when the window refuses the close event.
    EXPECT_FALSE(widget->close());
    EXPECT_TRUE(widget->isVisible());
    // Without an id, the range and position go to the bar IDC_PROGRESS_BAR, as the value read back
    // shows.
    held->SetProgressRange(50);
    held->SetProgressPos(10);
    EXPECT_EQ(10, qobject_cast<QProgressBar*>(FindControl(widget, IDC_PROGRESS_BAR))->value());
    held->EndDialog(1);
    EXPECT_FALSE(widget->isVisible());
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
    // The window goes before its parent, a local that lives to the end of the test; Qt destroys
    // child widgets together with their parent widget.
    delete held;

    CProgressWindow* plain = OpenProgressWindow(&parent, IDD_DOWNLOAD_PROGRESS, "Exporting", false, "Export");
    ASSERT_NE(nullptr, plain->GetWidget());
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
    vqtest::PressKey(plain->GetWidget(), Qt::Key_Escape);
    EXPECT_FALSE(plain->GetWidget()->isVisible());
    delete plain;
}

TEST_F(MessageProcessingTest, AWindowOfAMissingTemplateDoesNothing) {
    // 158 is an id without a template. The caller still gets an object, so it need not test for
    // null, but the object has no widget, and the calls below must cope with that.
    CProgressWindow* window = OpenProgressWindow(nullptr, 158, "Searching", true, "Search");
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(nullptr, window->GetWidget());
    window->SetProgressRange(10, IDC_PROGRESS_BAR);
    window->SetProgressPos(5, IDC_PROGRESS_BAR);
    window->SetText("More");
    window->EndDialog(IDOK);
    EXPECT_FALSE(window->IsWindowVisible());
    delete window;

    // The same through the download's progress interface.
    CProgressWindow sink;
    // Calls go through the base class, as a download makes them, while sink stays at hand to look
    // at the window behind it.
    CProgressSink& progress = sink;
    progress.Open(158, "Downloading", "Fennick");
    progress.SetRange(IDC_PROGRESS_BAR, 0, 100);
    progress.SetPos(IDC_PROGRESS_BAR, 10);
    progress.Close();
    EXPECT_EQ(nullptr, sink.GetWidget());
}

TEST_F(MessageProcessingTest, TheProgressInterfaceDrivesTheWindow) {
    CProgressWindow sink;
    CProgressSink& progress = sink;
    progress.Open(IDD_DOWNLOAD_PROGRESS, "Please wait while the file is downloaded",
                  "Fennick Order Processing");
    ASSERT_NE(nullptr, sink.GetWidget());
    EXPECT_TRUE(sink.IsWindowVisible());
    // The id comes first here, followed by the lower and upper limit, whereas SetProgressRange
    // takes the upper limit first and the id last.
    progress.SetRange(IDC_PROGRESS_BAR, 0, 100);
    progress.SetPos(IDC_PROGRESS_BAR, 64);
    auto* bar = qobject_cast<QProgressBar*>(FindControl(sink.GetWidget(), IDC_PROGRESS_BAR));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(64, bar->value());
    EXPECT_EQ(100, bar->maximum());
    progress.Close();
    // Close does away with the widget. EndDialog only hides it, which is why the test of the held
    // window can still ask its widget for visibility afterwards.
    EXPECT_EQ(nullptr, sink.GetWidget());
}

TEST_F(MessageProcessingTest, TheProgressButtonEndsTheWindowOrOpensItsFile) {
    // The empty fourth argument means there is no file to open, so the button ends the window with
    // its own id as the result.
    CProgressWindow plain("Done", "Export", "&Close", CString(), IDD_PROGRESS_SMALL);
    ASSERT_TRUE(plain.Create());
    EXPECT_STREQ("&Close", plain.GetDlgItemText(IDC_PROGRESS_BUTTON));
    EXPECT_FALSE(plain.IsLayoutRecorded());
    ClickControl(plain, IDC_PROGRESS_BUTTON);
    EXPECT_EQ(IDC_PROGRESS_BUTTON, plain.GetResult());

    // With a file to open the window is laid out for resizing and the button opens it.
    CProgressWindow withFile("Exported", "Export", "&Open", "none.csv", IDD_PROGRESS_WIDE);
    ASSERT_TRUE(withFile.Create());
    EXPECT_TRUE(withFile.IsLayoutRecorded());
}

// The program chooser, with stand-in programs on PATH that write each argument they got.
class SelectProgramDlgTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        std::filesystem::create_directories(Path("bin"));
        std::filesystem::create_directories(ProgramFolder());
        for (const char* name : {"viewer", "xdg-open"}) {
            // The script writes the number of its arguments, then each one in brackets on its own
            // line, so a run with one file leaves "1" and "[file]". The first write replaces the
            // output of an earlier run.
            std::string script = "#!/bin/sh\nout=\"" + Path(std::string(name) + ".out") +
                                 "\"\necho \"$#\" > \"$out\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> "
                                 "\"$out\"; done\n";
            vqtest::WriteWholeFile(Path(std::string("bin/") + name), script);
            std::filesystem::permissions(Path(std::string("bin/") + name), std::filesystem::perms::owner_all);
        }
        m_env.Set("PATH", Path("bin") + ":" + std::getenv("PATH"));
        m_file = Path("mail message.txt");
    }
    // Returns an empty text when the program left no output, which the tests take as not having
    // run.
    std::string Ran(const std::string& name) {
        return std::filesystem::exists(Path(name + ".out")) ? vqtest::ReadWholeFile(Path(name + ".out")) : "";
    }

    vqtest::ScopedEnv m_env;
    std::string m_file;
};

TEST_F(SelectProgramDlgTest, FirstUseOffersTheDefaultProgramAndRunsItWithTheFile) {
    bool editEnabled = false;
    int radio = -1;
    CString program, caption;
    CWnd::SetModalHook([&](CWnd& window) {
        radio = window.GetCheckedRadioButton(IDC_DEFAULT_PROGRAM, IDC_OTHER_PROGRAM);
        program = window.GetDlgItemText(IDC_PROGRAM);
        caption = window.GetWindowText();
        editEnabled = window.GetDlgItem(IDC_PROGRAM)->IsWindowEnabled();
        Grab(window, "selectprogram");
        ClickControl(window, IDOK);
    });
    CSelectProgramDlg dialog(m_file.c_str(), "EmailEditor", "Select program to edit email message", "viewer");
    dialog.DoModal();
    EXPECT_EQ(IDC_OTHER_PROGRAM, radio);
    EXPECT_STREQ("viewer", program);
    EXPECT_TRUE(editEnabled);
    EXPECT_STREQ("Select program to edit email message", caption);
    EXPECT_EQ("1\n[" + m_file + "]\n", Ran("viewer"));
    EXPECT_EQ("", Ran("xdg-open"));
    EXPECT_STREQ("viewer",
                 CRegistryKey().ReadString(RegKeyUtilities, "\\Programs To Run", "EmailEditor", ""));
    // The choice is kept in two values, the program under the given name and the kind of choice
    // under that name with "How" added. The fallback of -1 makes a missing value differ from a
    // stored 0 or 1.
    EXPECT_EQ(1, CRegistryKey().ReadLong(RegKeyUtilities, "\\Programs To Run", "EmailEditorHow", -1));
}

TEST_F(SelectProgramDlgTest, DefaultEmptiesTheProgramAndAnotherDoesNotRestoreIt) {
    CString afterDefault, afterOther;
    // Both start as the opposite of what is expected, so a hook that never runs fails the checks.
    bool enabledAfterDefault = true, enabledAfterOther = false;
    CWnd::SetModalHook([&](CWnd& window) {
        ClickControl(window, IDC_DEFAULT_PROGRAM);
        afterDefault = window.GetDlgItemText(IDC_PROGRAM);
        // Joined with "or" because one enabled control is already wrong here; after the other
        // choice both must be enabled, so that check uses "and".
        enabledAfterDefault = window.GetDlgItem(IDC_PROGRAM)->IsWindowEnabled() ||
                              window.GetDlgItem(IDC_PROGRAM_BROWSE)->IsWindowEnabled();
        ClickControl(window, IDC_OTHER_PROGRAM);
        afterOther = window.GetDlgItemText(IDC_PROGRAM);
        enabledAfterOther = window.GetDlgItem(IDC_PROGRAM)->IsWindowEnabled() &&
                            window.GetDlgItem(IDC_PROGRAM_BROWSE)->IsWindowEnabled();
        ClickControl(window, IDCANCEL);
    });
    CSelectProgramDlg dialog(m_file.c_str(), "LogViewer", "Select program to view log", "viewer");
    dialog.DoModal();
    EXPECT_STREQ("", afterDefault);
    EXPECT_FALSE(enabledAfterDefault);
    EXPECT_STREQ("", afterOther);
    EXPECT_TRUE(enabledAfterOther);
    // Cancel runs and saves nothing.
    EXPECT_EQ("", Ran("viewer"));
    EXPECT_STREQ("", CRegistryKey().ReadString(RegKeyUtilities, "\\Programs To Run", "LogViewer", ""));
}

TEST_F(SelectProgramDlgTest, DontAskAgainRunsTheStoredChoiceWithoutAsking) {
    // A how of 0 makes the hook click the default program, and 1 leaves the choice as the window
    // opened it. The second row shows that the default wins over a program name that is filled in,
    // the third that an empty name leads to xdg-open too.
    struct Row {
        const char* program;
        int how;
        const char* ran;
    };
    const std::vector<Row> rows = {{"viewer", 1, "viewer"}, {"viewer", 0, "xdg-open"}, {"", 1, "xdg-open"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ran);
        // Output left by an earlier row would make a program look as if it had run now.
        std::filesystem::remove(Path("viewer.out"));
        std::filesystem::remove(Path("xdg-open.out"));
        // The first time the user ticks "Don't show this dialog again".
        CWnd::SetModalHook([&](CWnd& window) {
            if (row.how == 0)
                ClickControl(window, IDC_DEFAULT_PROGRAM);
            // The text is set after the click on the default choice, because that click empties
            // the field.
            window.SetDlgItemText(IDC_PROGRAM, row.program);
            ClickControl(window, IDC_DONT_ASK_AGAIN);
            ClickControl(window, IDOK);
        });
        CSelectProgramDlg first(m_file.c_str(), "ReportHtmlEdit", "Select program to edit the HTML",
                                "viewer");
        first.DoModal();
        EXPECT_EQ("1\n[" + m_file + "]\n", Ran(row.ran));
        // Removed so that the output checked after the second dialog can only come from that
        // dialog.
        std::filesystem::remove(Path(std::string(row.ran) + ".out"));

        // The window has already run the choice and closed when anyone could answer it.
        int asked = 0;
        CWnd::SetModalHook([&](CWnd& window) {
            // The hook is also called for a window that has run the stored choice and closed; only
            // a visible one counts as asking the user.
            if (!window.IsWindowVisible())
                return;
            ++asked;
            ClickControl(window, IDCANCEL);
        });
        CSelectProgramDlg second(m_file.c_str(), "ReportHtmlEdit", "Select program to edit the HTML",
                                 "viewer");
        second.DoModal();
        vqtest::ProcessEventsFor(20);
        EXPECT_EQ(0, asked);
        EXPECT_EQ("1\n[" + m_file + "]\n", Ran(row.ran));

        // Unticking it later brings the question back.
        CWnd::SetModalHook([&](CWnd& window) {
            // No visibility check this time: the hook clicks the controls of the window even if it
            // has already closed, which is how the stored tick can be taken back.
            ++asked;
            ClickControl(window, IDC_DONT_ASK_AGAIN);
            ClickControl(window, IDOK);
        });
        CSelectProgramDlg third(m_file.c_str(), "ReportHtmlEdit", "Select program to edit the HTML",
                                "viewer");
        third.DoModal();
        EXPECT_EQ(1, asked);
        // Only constructed, never shown: the constructor alone already reads the stored tick.
        CSelectProgramDlg fourth(m_file.c_str(), "ReportHtmlEdit", "Select program to edit the HTML",
                                 "viewer");
        EXPECT_EQ(0, fourth.m_bDontAskAgain);
    }
}

TEST_F(SelectProgramDlgTest, AProgramThatCannotStartIsReportedAndTheChoiceKept) {
    vqtest::ScriptedMessageBoxes boxes;
    CWnd::SetModalHook([&](CWnd& window) { ClickControl(window, IDOK); });
    CSelectProgramDlg dialog(m_file.c_str(), "LogViewer", "Select program to view log", "notepad.exe");
    // The result is still IDOK, so a caller learns of the failed start from GetOutcome and not
    // from DoModal.
    EXPECT_EQ(IDOK, dialog.DoModal());
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ("Unable to run Program", boxes.Shown()[0].text);
    EXPECT_EQ(CProgramChoice::Outcome::ProgramNotStarted, dialog.GetOutcome());
    EXPECT_STREQ("notepad.exe",
                 CRegistryKey().ReadString(RegKeyUtilities, "\\Programs To Run", "LogViewer", ""));
}

// An assistant message shown on a display; its window is titled for the test to find. Prints
// "switched off 1" when the message is switched off after it closes.
VQ_CHILD(assistant_message_on_display) {
    // QApplication keeps referring to argc and argv, so they are locals that outlive it, and argv
    // ends with a null as in main.
    int argc = 1;
    char name[] = "assistant";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    InstallUiServices();
    QTimer title;
    // ShowAssistantMessage blocks until the window closes, so the title can only be set from a
    // timer that fires inside the window's own event loop. Until the window is up there is no
    // active modal widget and a tick does nothing.
    QObject::connect(&title, &QTimer::timeout, [] {
        if (QWidget* shown = QApplication::activeModalWidget())
            shown->setWindowTitle("Assistant check");
    });
    title.start(50);
    const CString message = "A message switched off from the keyboard";
    ShowAssistantMessage(message);
    // Read only after the window has closed, through a new store object, so it shows what was
    // really saved.
    std::printf("switched off %d\n", CAssistantMessageStore(AfxGetAppName()).IsSwitchedOff(message) ? 1 : 0);
    std::fflush(stdout);
    RemoveUiServices();
    return 0;
}

// "Don't show this message again" ticked with its Alt+D and the window closed with Enter at once,
// as a quick typist does: the message stays switched off.
TEST_F(MessageProcessingTest, OnADisplayTheBoxTickedWithItsKeyIsKept) {
    if (!vqtest::XDisplay::Available())
        GTEST_SKIP() << "Xvfb, jwm or the X tools are not installed (scripts/setup)";
    vqtest::XDisplay display(Path("display"));
    ASSERT_EQ(display.Error(), "");
    // /proc/self/exe is this test program; the two arguments make it run the child defined above
    // instead of the tests.
    const pid_t program = display.StartProgram(
        {"/proc/self/exe", "--vq-child", "assistant_message_on_display"}, Path("output.txt"));
    ASSERT_GT(program, 0);
    // Waits for the title that the child's timer sets, which also proves that the message is on
    // screen before any key is sent.
    const std::string window = display.WaitForWindow("^Assistant check$", 60);
    ASSERT_NE(window, "") << vqtest::ReadWholeFile(Path("output.txt"));
    // Both keys in one go, a few milliseconds apart.
    ASSERT_EQ(display.Run({"xdotool", "windowactivate", "--sync", window}).exitCode, 0);
    // The window was activated with --sync just before, so the keys reach it and not another
    // window. --clearmodifiers keeps a modifier that is still held down from changing them.
    ASSERT_EQ(display.Run({"xdotool", "key", "--clearmodifiers", "alt+d", "Return"}).exitCode, 0);
    // The child prints its line after the window closes, so the output is complete only once it
    // has exited.
    EXPECT_EQ(display.WaitExit(program, 60), 0);
    EXPECT_NE(vqtest::ReadWholeFile(Path("output.txt")).find("switched off 1"), std::string::npos)
        << vqtest::ReadWholeFile(Path("output.txt"));
}

} // namespace
