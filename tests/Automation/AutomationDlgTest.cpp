// The scheduler's main window offscreen: what the buttons, the status line, the tray icon and its
// menu show in each state, the first-start hint, closing (the question, its mend, the tray's
// "&Close"), keys that must do nothing and the run list served to other programs.
#include "Automation/AutomationDlg.h"

#include "Automation/AutomationApp.h"
#include "Automation/AutomationDialogIds.h"
#include "Automation/TaskRecord.h"
#include "Common/Files/MessageFile.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RemoteRunListBox.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/PropertyPage.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/TrayIcon.h"
#include "Platform/Win/Process.h"
#include "support/HelpRecording.h"
#include "support/RunListRows.h"
#include "support/SchedulerNotices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StandInProgram.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class AutomationDlgTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        boxes.emplace();
    }
    void TearDown() override {
        CMenu::SetTrackHook(nullptr);
        window.reset();
        boxes.reset();
        UiTest::TearDown();
    }

    CAutomationDlg& Open() {
        window.emplace();
        EXPECT_TRUE(window->Create());
        return *window;
    }
    // The run list's rows holding the text, as shown once the list has caught up with the log.
    int RowsHolding(const std::string& text) const {
        auto* list = static_cast<QListWidget*>(window->GetDlgItem(IDC_AUTO_LOG)->GetWidget());
        const auto rows = vqtest::RunListRows(list);
        return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find(text) != std::string::npos;
        }));
    }
    std::string Text(int id) const { return window->GetDlgItemText(id).GetString(); }
    bool Enabled(int id) const { return window->GetDlgItem(id)->IsWindowEnabled(); }
    TrayIconState Tray() const {
        auto state = GetTrayIconState(window->GetSafeHwnd(), CAutomationDlg::TrayIconId);
        EXPECT_TRUE(state.has_value());
        return state.value_or(TrayIconState{});
    }
    // The notices of the program folder's notice file, one a line, read without taking any out.
    static std::string Notices() {
        std::string all;
        for (const std::string& notice : vqtest::PeekSchedulerNotices(CAutomationNotices::ProgramFolder()))
            all += notice + "\n";
        return all;
    }
    int Hints() const {
        int count = 0;
        for (const auto& box : boxes->Shown())
            count += box.text == CAutomationDlg::FirstStartHint ? 1 : 0;
        return count;
    }
    // A task that rests in its wait step keeps a run in progress until it is cancelled.
    void StartWaitingRun() {
        if (window->Options().m_nTaskCount == 0)
            window->Options().AddTask("waits", TaskTimeOnDemand, TaskWaitStep, 0, 0, 0x7F, "", "", 10,
                                      "My Shop", "", "");
        vqtest::Click(*window, IDC_AUTO_RUN_NOW);
        ASSERT_TRUE(window->Engine().IsBusy());
    }
    // The tray menu as a right click shows it: item texts and greying by command.
    struct MenuSeen {
        std::map<UINT, std::string> texts;
        std::map<UINT, bool> greyed;
    };
    MenuSeen RightClickTray(UINT choose = 0) {
        MenuSeen seen;
        CMenu::SetTrackHook([&](const CMenu& popup) {
            for (UINT id : {ID_TRAY_RUN_DEFAULT, ID_TRAY_START_PAUSE, ID_TRAY_OPTIONS, ID_TRAY_CLOSE}) {
                CString text;
                popup.GetMenuString(id, text, MF_BYCOMMAND);
                seen.texts[id] = text.GetString();
                seen.greyed[id] = (popup.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
            }
            return choose;
        });
        window->OnTrayNotify(WM_RBUTTONDOWN);
        CMenu::SetTrackHook(nullptr);
        return seen;
    }

    std::optional<vqtest::ScriptedMessageBoxes> boxes;
    std::optional<CAutomationDlg> window;
};

TEST_F(AutomationDlgTest, FirstStartHintIsShownOnceOnAFreshInstallation) {
    struct Case {
        const char* what;
        std::optional<long> run;
        std::optional<long> delay;
        int hints;
    };
    // In this order: the settings store keeps what an earlier case wrote.
    const Case cases[] = {
        {"fresh", std::nullopt, std::nullopt, 1},
        {"run 0, no delay", 0, std::nullopt, 1},
        {"started before", 1, std::nullopt, 0},
        {"delay already chosen", 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegistryKey settings;
        if (c.run)
            settings.WriteLong(RegKeyOrderProcessing, "\\Run", "Run", *c.run);
        if (c.delay)
            settings.WriteLong(RegKeyOrderProcessing, "\\Scheduler Options", "Delay", *c.delay);
        boxes.emplace();
        Open();
        EXPECT_EQ(Hints(), c.hints);
        EXPECT_EQ(settings.ReadLong(RegKeyOrderProcessing, "\\Run", "Run", 0), 1);
        window.reset();
        // Never again.
        Open();
        EXPECT_EQ(Hints(), c.hints);
        window.reset();
    }
}

// On a screen the hint is a box over the window, so it waits until the window is there.
TEST_F(AutomationDlgTest, FirstStartHintComesOnceTheWindowIsOnTheScreen) {
    RequestOffscreenDisplay(true);
    boxes.reset();
    // Timers of this test go with it.
    QObject scope;
    std::vector<bool> windowShown;
    MessageBoxHandler previous = SetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        if (std::string(text) == CAutomationDlg::FirstStartHint) {
            QWidget* widget = window->GetWidget();
            windowShown.push_back(widget && widget->isVisible());
            QTimer::singleShot(0, &scope, [&] { window->CloseNow(); });
        }
        return IDOK;
    });
    window.emplace();
    // Ends the window even when no hint comes.
    QTimer::singleShot(5000, &scope, [&] { window->CloseNow(); });
    window->DoModal();
    SetMessageBoxHandler(std::move(previous));
    EXPECT_EQ(windowShown, std::vector<bool>{true});
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\Run", "Run", 0), 1);
}

// With a display the window waits for a person even though its run log is silent, and so does a
// window opened from it; only a run's own steps keep boxes from waiting.
TEST_F(AutomationDlgTest, WithADisplayTheWindowAndItsOptionsWaitForAPerson) {
    RequestOffscreenDisplay(true);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Run", "Run", 1);
    bool mainShown = false;
    bool optionsShown = false;
    window.emplace();
    QTimer::singleShot(0, [&] {
        QWidget* widget = window->GetWidget();
        mainShown = widget && widget->isVisible();
        // The Options window is modal: a second timer sees it shown, then closes it.
        QTimer::singleShot(0, [&] {
            if (QWidget* active = QApplication::activeModalWidget(); active && active != widget) {
                optionsShown = active->isVisible();
                active->close();
            }
        });
        vqtest::Click(*window, IDC_AUTO_OPTIONS);
        window->CloseNow();
    });
    window->DoModal();
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(optionsShown);
    EXPECT_EQ(window->GetResult(), IDOK);
}

// F1 in each of the scheduler's windows, as the application gets the key, opens that window's help
// page; before the main window is open and after it has gone, help opens nothing.
TEST_F(AutomationDlgTest, F1InEachWindowOpensItsPage) {
    vqtest::HelpRecordingApp<CAutomationApp> app(nullptr);
    QWidget elsewhere;
    vqtest::PressKey(&elsewhere, Qt::Key_F1);
    EXPECT_EQ(app.ids, std::vector<UINT>{0});
    EXPECT_TRUE(app.pages.empty()) << "no main window yet";

    Open();
    EXPECT_EQ(g_hMainWindow, window->GetSafeHwnd());
    for (const char* name : {"first", "second"})
        window->Options().AddTask(name, TaskTimeOnDemand, TaskWaitStep, 0, 0, 0x7F, "", "", 10, "My Shop", "",
                                  "");
    app.ids.clear();
    vqtest::PressKey(vqtest::FirstFocusControl(window->GetWidget()), Qt::Key_F1);

    // Each window as it opens: F1 in it, then what it opens in turn, then away.
    std::deque<std::function<void(CWnd&)>> windows;
    CWnd::SetModalHook([&](CWnd& shown) {
        ASSERT_FALSE(windows.empty()) << shown.GetWindowText().GetString();
        auto next = windows.front();
        windows.pop_front();
        vqtest::PressKey(vqtest::FirstFocusControl(shown.GetWidget()), Qt::Key_F1);
        next(shown);
        shown.EndModalLoop(IDCANCEL);
    });
    windows.push_back([](CWnd&) {}); // the task picker of Run Now
    vqtest::Click(*window, IDC_AUTO_RUN_NOW);
    windows.push_back([](CWnd& sheet) {
        CPropertyPage* page = dynamic_cast<CPropertySheet&>(sheet).GetActivePage();
        ASSERT_NE(page, nullptr);
        // The sheet itself has no topic: it is the page's.
        vqtest::PressKey(sheet.GetWidget(), Qt::Key_F1);
        vqtest::Click(*page, IDC_SCHED_NEW);
    });
    windows.push_back([](CWnd& task) {
        // Exception dates belong to tasks at chosen times.
        vqtest::Click(task, IDC_TASK_TIME_SELECTED);
        vqtest::Click(task, IDC_TASK_EXCEPTIONS);
    });
    windows.push_back([](CWnd& exceptions) { vqtest::Click(exceptions, IDC_EXCEPTIONS_ADD); });
    windows.push_back([](CWnd&) {}); // one exception date
    vqtest::Click(*window, IDC_AUTO_OPTIONS);
    EXPECT_TRUE(windows.empty());
    EXPECT_FALSE(window->Engine().IsBusy()) << "the picker was closed without a choice";

    EXPECT_EQ(app.ids, (std::vector<UINT>{IDD_AUTOMATION, IDD_ACTION_TO_RUN, IDD_SCHEDULER_OPTIONS,
                                          IDD_SCHEDULER_OPTIONS, IDD_TASK, IDD_TASK_EXCEPTIONS,
                                          IDD_TASK_EXCEPTION_DATE}));
    const CString main = "Scheduler.html", tasks = "SchedulerTasks.html";
    EXPECT_EQ(app.pages, (std::vector<CString>{main, main, tasks, tasks, tasks, tasks, tasks}));

    window.reset();
    EXPECT_EQ(g_hMainWindow, nullptr);
    vqtest::PressKey(&elsewhere, Qt::Key_F1);
    EXPECT_EQ(app.pages.size(), 7u);
}

TEST_F(AutomationDlgTest, ButtonsStatusAndTrayFollowTheSchedule) {
    Open();
    EXPECT_EQ(window->GetWindowText(), "Automation for Fennick Order Processing");
    // A new installation starts paused.
    EXPECT_EQ(Text(IDC_AUTO_STATUS), "Scheduler not running");
    EXPECT_EQ(Text(IDC_AUTO_START_PAUSE), "&Start Scheduler");
    EXPECT_EQ(Text(IDC_AUTO_RUN_NOW), "&Run Now");
    EXPECT_TRUE(Enabled(IDC_AUTO_OPTIONS));
    EXPECT_TRUE(Enabled(IDC_AUTO_RUN_DEFAULT));
    EXPECT_EQ(window->GetTrayIndex(), 2);
    EXPECT_EQ(Tray().icon, LoadIcon(IDI_TRAY_PAUSED));
    EXPECT_NE(Tray().icon, 0u) << "the paused picture is drawn";
    EXPECT_EQ(Tray().tip, "Scheduler not running");
    EXPECT_FALSE(Tray().shown) << "no tray offscreen";
    EXPECT_NE(Notices().find("!RVT2!||Scheduler not running"), std::string::npos);

    vqtest::Click(*window, IDC_AUTO_START_PAUSE);
    const std::string status = Text(IDC_AUTO_STATUS);
    EXPECT_EQ(status, "No task yet: add one in Options") << "a new installation has no task";
    EXPECT_EQ(Text(IDC_AUTO_START_PAUSE), "&Pause Scheduler");
    EXPECT_EQ(window->GetTrayIndex(), 0);
    EXPECT_EQ(Tray().icon, LoadIcon(IDI_TRAY_IDLE));
    EXPECT_EQ(std::string(Tray().tip.GetString()), status.substr(0, CAutomationDlg::TipLength));
    EXPECT_NE(Notices().find("!RVT2!||" + status), std::string::npos);
    EXPECT_EQ(Notices().find("Scheduler not running"), std::string::npos)
        << "the old status notice is replaced";

    vqtest::Click(*window, IDC_AUTO_START_PAUSE);
    EXPECT_EQ(Text(IDC_AUTO_STATUS), "Scheduler not running");
    EXPECT_EQ(Text(IDC_AUTO_START_PAUSE), "&Start Scheduler");
    EXPECT_EQ(Tray().icon, LoadIcon(IDI_TRAY_PAUSED));

    // A run in progress: cancel offered, the idle commands off; cancelling brings them back.
    StartWaitingRun();
    EXPECT_EQ(Text(IDC_AUTO_RUN_NOW), "Cancel &Run");
    EXPECT_FALSE(Enabled(IDC_AUTO_OPTIONS));
    EXPECT_FALSE(Enabled(IDC_AUTO_RUN_DEFAULT));
    vqtest::Click(*window, IDC_AUTO_RUN_NOW);
    EXPECT_FALSE(window->Engine().IsBusy());
    EXPECT_EQ(Text(IDC_AUTO_RUN_NOW), "&Run Now");
    EXPECT_TRUE(Enabled(IDC_AUTO_OPTIONS));
    EXPECT_TRUE(Enabled(IDC_AUTO_RUN_DEFAULT));
}

TEST_F(AutomationDlgTest, TrayTipIsCutTo63Characters) {
    Open();
    for (int length : {0, 1, 62, 63, 64, 200}) {
        SCOPED_TRACE(length);
        std::string status;
        for (int i = 0; i < length; ++i)
            status += static_cast<char>('a' + i % 26);
        window->RunStateChanged(CRunEngine::Idle, status.c_str());
        const std::string tip = Tray().tip.GetString();
        EXPECT_EQ(tip, length == 0 ? "Scheduler not running" : status.substr(0, 63));
    }
}

TEST_F(AutomationDlgTest, TrayMenuGreysWhatTheStateForbids) {
    Open();
    enum class State { Paused, Scheduled, Running, ModalOpen };
    struct Case {
        State state;
        const char* startPause;
        bool runItemsGreyed;
        bool closeGreyed;
    };
    const Case cases[] = {
        {State::Paused, "&Start Scheduler", false, false},
        {State::Scheduled, "&Pause Scheduler", false, false},
        {State::Running, "&Start Scheduler", true, false},
        {State::ModalOpen, "&Start Scheduler", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        if (c.state == State::Scheduled)
            vqtest::Click(*window, IDC_AUTO_START_PAUSE);
        if (c.state == State::Running)
            StartWaitingRun();
        if (c.state == State::ModalOpen)
            window->EnableWindow(FALSE);
        const MenuSeen seen = RightClickTray();
        EXPECT_EQ(seen.texts.at(ID_TRAY_START_PAUSE), c.startPause);
        EXPECT_EQ(seen.texts.at(ID_TRAY_RUN_DEFAULT), "&Run Default Now");
        EXPECT_EQ(seen.texts.at(ID_TRAY_OPTIONS), "&Options");
        EXPECT_EQ(seen.texts.at(ID_TRAY_CLOSE), "&Close");
        for (UINT id : {ID_TRAY_RUN_DEFAULT, ID_TRAY_START_PAUSE, ID_TRAY_OPTIONS})
            EXPECT_EQ(seen.greyed.at(id), c.runItemsGreyed) << id;
        EXPECT_EQ(seen.greyed.at(ID_TRAY_CLOSE), c.closeGreyed);

        // Back to a paused, idle window.
        if (c.state == State::Scheduled)
            vqtest::Click(*window, IDC_AUTO_START_PAUSE);
        if (c.state == State::Running)
            vqtest::Click(*window, IDC_AUTO_RUN_NOW);
        window->EnableWindow(TRUE);
    }

    // A greyed command cannot be chosen; an enabled one runs.
    StartWaitingRun();
    RightClickTray(ID_TRAY_START_PAUSE);
    EXPECT_FALSE(window->Options().IsSchedulerOn());
    vqtest::Click(*window, IDC_AUTO_RUN_NOW);
    RightClickTray(ID_TRAY_START_PAUSE);
    EXPECT_TRUE(window->Options().IsSchedulerOn());
    EXPECT_EQ(Text(IDC_AUTO_START_PAUSE), "&Pause Scheduler");
}

TEST_F(AutomationDlgTest, EscapeAndEnterDoNothing) {
    Open();
    QWidget* widget = window->GetWidget();
    widget->show();
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        vqtest::ProcessPendingEvents();
        EXPECT_EQ(window->GetResult(), -1) << "the window has not ended";
        EXPECT_TRUE(widget->isVisible());
        EXPECT_FALSE(window->IsClosing());
        EXPECT_FALSE(window->Engine().IsBusy()) << "no run started";
    }
}

TEST_F(AutomationDlgTest, ClosingAsksUnlessNoQuestionCanBeAsked) {
    enum class Setup { AnswerYes, AnswerNo, AllMessagesOff, QuestionSwitchedOff };
    struct Case {
        Setup setup;
        bool closes;
    };
    const Case cases[] = {
        {Setup::AnswerYes, true},
        {Setup::AnswerNo, false},
        {Setup::AllMessagesOff, true},
        {Setup::QuestionSwitchedOff, true},
    };
    RequestOffscreenDisplay(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setup));
        CAssistantMessageStore store(AfxGetAppName());
        store.WriteFutureMessagesOff(c.setup == Setup::AllMessagesOff);
        store.Write(CAutomationDlg::CloseQuestion, c.setup == Setup::QuestionSwitchedOff);
        int questions = 0;
        CWnd::SetModalHook([&](CWnd& shown) {
            ++questions;
            // The question's Yes is the Cancel button, its No the OK button.
            vqtest::Click(shown, c.setup == Setup::AnswerYes ? IDCANCEL : IDOK);
        });
        Open();
        QWidget* widget = window->GetWidget();
        widget->show();
        widget->close();
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(questions, c.setup == Setup::AnswerYes || c.setup == Setup::AnswerNo ? 1 : 0);
        EXPECT_EQ(window->IsClosing(), c.closes);
        EXPECT_EQ(window->GetResult(), c.closes ? IDCANCEL : -1);
        EXPECT_EQ(GetTrayIconState(window->GetSafeHwnd(), CAutomationDlg::TrayIconId).has_value(), !c.closes);
        EXPECT_EQ(Notices().find("!RVT2!") == std::string::npos, c.closes)
            << "the status notice goes at the end";
        window.reset();
    }
    CAssistantMessageStore(AfxGetAppName()).WriteFutureMessagesOff(false);
}

TEST_F(AutomationDlgTest, CloseQuestionIsABoxAsTallAsItsText) {
    RequestOffscreenDisplay(true);
    std::string text;
    int textHeight = 0;
    int textNeeds = 0;
    int lowestControl = 0;
    int windowHeight = 0;
    CWnd::SetModalHook([&](CWnd& shown) {
        if (auto* question = dynamic_cast<CAssistantMessageDlg*>(&shown)) {
            auto* label = static_cast<QLabel*>(question->m_lblText.GetWidget());
            text = label->text().toStdString();
            textHeight = label->height();
            textNeeds = label->heightForWidth(label->width());
            QWidget* box = question->GetWidget();
            windowHeight = box->height();
            for (QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (control != label && control->isVisible()) {
                    EXPECT_GE(control->y(), label->y() + label->height()) << "below the text";
                    lowestControl = std::max(lowestControl, control->y() + control->height());
                }
        }
        vqtest::Click(shown, IDCANCEL);
    });
    Open();
    QWidget* widget = window->GetWidget();
    widget->show();
    widget->close();
    vqtest::ProcessPendingEvents();
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(text, "Do you want to close down Automation?");
    EXPECT_GE(textHeight, textNeeds);
    EXPECT_LE(textHeight, textNeeds + 12) << "no empty space under a one-line question";
    EXPECT_LE(lowestControl, windowHeight);
    EXPECT_LE(windowHeight - lowestControl, 20) << "the buttons close the box";
    EXPECT_TRUE(window->IsClosing());
}

TEST_F(AutomationDlgTest, RunCommandsWithoutATaskSayHowToAddOne) {
    Open();
    auto* list = static_cast<QListWidget*>(window->GetDlgItem(IDC_AUTO_LOG)->GetWidget());
    for (const int button : {IDC_AUTO_RUN_NOW, IDC_AUTO_RUN_DEFAULT}) {
        SCOPED_TRACE(button);
        g_Log.ClearList();
        vqtest::Click(*window, button);
        EXPECT_FALSE(window->Engine().IsBusy());
        const std::vector<std::string> lines = vqtest::RunListRows(list);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(CRunEngine::NoTaskLine), std::string::npos) << lines[0];
        EXPECT_EQ(Text(IDC_AUTO_RUN_NOW), "&Run Now");
    }
}

TEST_F(AutomationDlgTest, TrayCloseEndsWithoutAskingAndLeavesNothingBehind) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, CString(), "PutInTaskBar", 0);
    Open();
    window->CheckDlgButton(IDC_AUTO_HIDE, 1);
    int asked = 0;
    CWnd::SetModalHook([&](CWnd&) { ++asked; });
    RightClickTray(ID_TRAY_CLOSE);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(window->GetResult(), IDOK);
    EXPECT_TRUE(window->IsClosing());
    EXPECT_EQ(window->GetTrayIndex(), -1);
    EXPECT_FALSE(GetTrayIconState(window->GetSafeHwnd(), CAutomationDlg::TrayIconId).has_value());
    EXPECT_EQ(Notices().find("!RVT2!"), std::string::npos);
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, CString(), "PutInTaskBar", 0), 1)
        << "the task-bar choice is kept at the end";
    // The schedule's timers are gone: a paused, idle window left alone stays as it is.
    EXPECT_EQ(window->Engine().GetRunState(), CRunEngine::Idle);
}

TEST_F(AutomationDlgTest, ProgramButtonsStartFromTheProgramFolderAndWait) {
    struct Case {
        int button;
        const char* program;
        const char* running;
        const char* missing;
    };
    const Case cases[] = {
        {IDC_AUTO_MAIN_PROGRAM, "VQ_FNKD", "Running Fennick Order Processing",
         "Unable to run the Fennick Order Processing, please check that it is installed correctly"},
        {IDC_AUTO_ORDER_PROCESSOR, "VQ_OrderProcessor", "Running Rulewright",
         "Unable to run Rulewright, please check that it is installed correctly"},
    };
    Open();
    auto* list = static_cast<QListWidget*>(window->GetDlgItem(IDC_AUTO_LOG)->GetWidget());
    auto count = [&](const std::string& text) {
        int found = 0;
        for (const std::string& row : vqtest::RunListRows(list))
            found += row.find(text) != std::string::npos ? 1 : 0;
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        vqtest::Click(*window, c.button);
        EXPECT_EQ(count(c.running), 1);
        EXPECT_EQ(count(c.missing), 1) << "a missing program is reported in the run log";

        const std::string path = ProgramFolder() + "/" + c.program;
        std::filesystem::copy_file(VQ_STANDIN_PROGRAM, path);
        vqtest::Click(*window, c.button);
        // Back from the click only once the program has ended: its run is recorded by then.
        const auto runs = vqtest::StandInRuns(ProgramFolder(), c.program);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(runs[0].empty()) << "started without arguments";
        EXPECT_EQ(count(c.missing), 1);
        for (int id : {IDC_AUTO_START_PAUSE, IDC_AUTO_RUN_NOW, IDC_AUTO_OPTIONS, IDC_AUTO_RUN_DEFAULT,
                       IDC_AUTO_MAIN_PROGRAM, IDC_AUTO_ORDER_PROCESSOR})
            EXPECT_TRUE(Enabled(id)) << id;
    }
}

TEST_F(AutomationDlgTest, OtherProgramsWriteIntoTheRunListUntilTheWindowCloses) {
    Open();
    const long handle = window->LogListHandle();
    ASSERT_NE(handle, 0);
    auto* list = static_cast<QListWidget*>(window->GetDlgItem(IDC_AUTO_LOG)->GetWidget());
    std::atomic<int> added{-2};
    std::thread writer([&] {
        CRemoteRunListBox remote(handle);
        added = remote.AddString("a line from the order processor");
    });
    const bool arrived = vqtest::ProcessEventsUntil([&] {
        for (const std::string& row : vqtest::RunListRows(list))
            if (row == "a line from the order processor")
                return true;
        return false;
    });
    writer.join();
    EXPECT_TRUE(arrived);
    EXPECT_GE(added.load(), 0);

    // Closed, the window answers no more and nobody hangs waiting for it.
    window->CloseNow();
    std::thread late([&] {
        CRemoteRunListBox remote(handle);
        added = remote.AddString("too late");
    });
    late.join();
    EXPECT_EQ(added.load(), -1);
}

// A long step of a run (an import) holds the window's thread: its lines and status are drawn as
// they come, the commands are greyed, and a click made meanwhile is dropped, not done afterwards.
TEST_F(AutomationDlgTest, ALongStepIsDrawnAsItGoesAndDropsClicksMadeMeanwhile) {
    RequestOffscreenDisplay(true);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Run", "Run", 1);
    Open();
    window->ShowWindow(SW_SHOW);
    std::filesystem::copy_file(VQ_STANDIN_PROGRAM, ProgramFolder() + "/VQ_FNKD");
    auto* list = static_cast<QListWidget*>(window->GetDlgItem(IDC_AUTO_LOG)->GetWidget());
    QWidget* programButton = window->GetDlgItem(IDC_AUTO_MAIN_PROGRAM)->GetWidget();
    const int commands[] = {IDC_AUTO_START_PAUSE, IDC_AUTO_RUN_NOW,      IDC_AUTO_OPTIONS,
                            IDC_AUTO_RUN_DEFAULT, IDC_AUTO_MAIN_PROGRAM, IDC_AUTO_ORDER_PROCESSOR};
    struct Seen {
        int rows;
        int enabledCommands;
    };
    std::vector<Seen> seen;
    auto click = [](QWidget* widget, QEvent::Type type) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
    };

    window->LongStep(true);
    // A person clicks the program button and double-clicks a line while the step works.
    click(programButton, QEvent::MouseButtonPress);
    click(programButton, QEvent::MouseButtonRelease);
    click(list->viewport(), QEvent::MouseButtonDblClick);
    for (int i = 0; i < 5; ++i) {
        // The step works a while between its lines.
        std::this_thread::sleep_for(std::chrono::milliseconds(CAutomationDlg::AnswerMs + 20));
        // Stands in for a look at the screen: it runs only when the window answers.
        QTimer::singleShot(0, [&] {
            int enabled = 0;
            for (int id : commands)
                enabled += Enabled(id) ? 1 : 0;
            seen.push_back({list->count(), enabled});
        });
        g_Log.AddLine(CString("Importing order ") + std::to_string(i + 1).c_str());
    }
    window->LongStep(false);
    QCoreApplication::processEvents();

    ASSERT_EQ(seen.size(), 5u) << "the window answered at each line";
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].enabledCommands, 0) << i;
        if (i > 0) {
            EXPECT_GT(seen[i].rows, seen[i - 1].rows) << "new lines drawn during the step";
        }
    }
    EXPECT_TRUE(vqtest::StandInRuns(ProgramFolder(), "VQ_FNKD").empty()) << "the click was dropped";
    EXPECT_TRUE(boxes->Shown().empty()) << "the double click opened no box";
    for (int id : {IDC_AUTO_START_PAUSE, IDC_AUTO_RUN_NOW, IDC_AUTO_OPTIONS, IDC_AUTO_MAIN_PROGRAM})
        EXPECT_TRUE(Enabled(id)) << id << " is back after the step";
}

// In the middle of a run's long step, which asks nobody and holds the window's thread, the tray
// still does what the person asks: the window answers while the step waits for a program, a left
// click brings the minimised window back, a right click opens the menu with the run's commands
// greyed, and its "&Close" cancels the run ("Run cancelled") and ends the program once the step is
// over, not inside it.
TEST_F(AutomationDlgTest, TheTrayAnswersInTheMiddleOfARunsLongStep) {
    RequestOffscreenDisplay(true);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Run", "Run", 1);
    Open();
    window->ShowWindow(SW_SHOW);
    StartWaitingRun();
    QWidget* widget = window->GetWidget();
    {
        // As the run's step has it.
        CLogFile::ScopedSilent silent(g_Log);
        CLogFile::ScopedUnattended unattended(g_Log);
        window->LongStep(true);

        // A click made while the step waits for a program is answered before the program ends.
        widget->showMinimized();
        ASSERT_TRUE(widget->isMinimized());
        std::optional<std::chrono::steady_clock::time_point> restored;
        QTimer::singleShot(0, widget, [&] {
            window->OnTrayNotify(WM_LBUTTONDOWN);
            if (!widget->isMinimized() && widget->isVisible())
                restored = std::chrono::steady_clock::now();
        });
        const auto programRun = RunProgramAndWait("sleep", {"2"}, 30000);
        const auto programEnd = std::chrono::steady_clock::now();
        EXPECT_TRUE(programRun.Succeeded()) << programRun.Problem().GetString();
        ASSERT_TRUE(restored.has_value()) << "the left click brought the window back";
        EXPECT_GT(programEnd - *restored, std::chrono::milliseconds(1000)) << "while the program ran";

        window->OnTrayNotify(WM_RBUTTONDOWN);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the menu is open";
        std::map<std::string, bool> enabled;
        QAction* close = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            enabled[action->text().toStdString()] = action->isEnabled();
            if (action->text() == "&Close")
                close = action;
        }
        EXPECT_EQ(enabled, (std::map<std::string, bool>{{"&Run Default Now", false},
                                                        {"&Start Scheduler", false},
                                                        {"&Options", false},
                                                        {"&Close", true}}));
        ASSERT_NE(close, nullptr);
        close->trigger();
        g_Log.AddLine("Importing the next order");
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->IsClosing()) << "not in the middle of the step";
        EXPECT_FALSE(window->Engine().IsBusy()) << "the run ended first";
        EXPECT_EQ(RowsHolding("Run cancelled"), 1);
        window->LongStep(false);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->IsClosing()) << "closed once the step was over";
}

// In the middle of a run's long step, which drops every other click on the window, "Cancel Run"
// takes a click and is answered at once: the status says the run is stopping, the button greys, and
// the run ends cancelled once the step returns.
TEST_F(AutomationDlgTest, CancelRunTakesAClickInTheMiddleOfALongStep) {
    RequestOffscreenDisplay(true);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Run", "Run", 1);
    Open();
    window->ShowWindow(SW_SHOW);
    StartWaitingRun();
    QWidget* button = window->GetDlgItem(IDC_AUTO_RUN_NOW)->GetWidget();
    auto click = [](QWidget* widget, QEvent::Type type) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
    };
    {
        CLogFile::ScopedSilent silent(g_Log);
        CLogFile::ScopedUnattended unattended(g_Log);
        window->LongStep(true);
        EXPECT_TRUE(Enabled(IDC_AUTO_RUN_NOW)) << "Cancel Run stays available";
        EXPECT_FALSE(Enabled(IDC_AUTO_OPTIONS));
        click(button, QEvent::MouseButtonPress);
        click(button, QEvent::MouseButtonRelease);
        std::this_thread::sleep_for(std::chrono::milliseconds(CAutomationDlg::AnswerMs + 20));
        g_Log.AddLine("Importing the next order");
        EXPECT_FALSE(window->Engine().IsBusy()) << "the run was cancelled";
        window->LongStep(false);
    }
    EXPECT_EQ(RowsHolding("Run cancelled"), 1);
}

// At its first size the window shows a failed run's line whole, its mark at the end included.
TEST_F(AutomationDlgTest, ATypicalRunLineShowsWholeAtTheFirstSize) {
    Open();
    auto* list = static_cast<QListWidget*>(window->GetDlgItem(IDC_AUTO_LOG)->GetWidget());
    g_Log.Indent(1);
    g_Log.AddLine("The orders of Remote [FTP Native] were not imported. Run Failed.");
    g_Log.Indent(-1);
    const std::vector<std::string> rows = vqtest::RunListRows(list);
    ASSERT_FALSE(rows.empty());
    const QString line = QString::fromStdString(rows.back());
    EXPECT_LE(list->fontMetrics().horizontalAdvance(line) + 8, list->viewport()->width())
        << line.toStdString();
}

} // namespace
