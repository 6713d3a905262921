// The order processor's main window offscreen, on a real site database: the scheduler button and
// its timer, the interval's range, "&Run now" over the orders between the two dates, Copy
// Results, the Options window's changes, the sound choice, the tray icon, the list's limit, keys
// that must do nothing and closing (the settings saved even when the close is declined).
#include "OrderProcessor/OrderProcessorDlg.h"

#include "Common/Files/SiteRenameNotices.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "OrderProcessor/OrderProcessorApp.h"
#include "OrderProcessor/OrderProcessorDialogIds.h"
#include "OrderProcessor/OrderProcessorOptionsDlg.h"
#include "Platform/Ui/DateTimeCtrl.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/QtDesktop.h"
#include "Platform/Ui/TrayIcon.h"
#include "Platform/Win/System.h"
#include "support/HelpRecording.h"
#include "support/RunListRows.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the order processor's main window on a sandbox site with three orders and checks it by its
// controls, log lines, timers, tray icon and stored settings. SetUp prepares the catalogue, the
// last site and the orders, and puts a Qt desktop in place; a test then stores any settings it
// needs and calls Open, in that order, because the window takes up stored settings as it opens.
// The log list gathers lines for as long as the window is open, so tests count matching lines or
// clear the list between cases. Settings changed in the window reach the registry when it is
// closed.
class OrderProcessorDlgTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        // copy_file throws if the target exists, so this relies on a fresh program folder for each
        // test. Mappings refer to this catalogue by position.
        std::filesystem::copy_file(VQ_RULE_CATALOGUE_FILE, ProgramFolder() + "/VQ_OrderStatus.ini");
        // This site's name is the one the caption shows in brackets.
        CRegistryKey().WriteString(RegKeyOrderProcessing, CString(), "Last Site", "My Shop");
        // Orders 1, 2 and 3 are dated 1, 2 and 3 December 2026 at 10:00, all with courier DPD; the
        // date cases count on these moments. The format puts a fixed 0 before the day, which suits
        // single digits.
        for (int seq = 1; seq <= 3; ++seq) {
            CString sql;
            sql.Format("INSERT INTO TOrder (nOrderSeq, sOrderID, nState, sCourier, sOrderDate) "
                       "VALUES (%d, 'A%d', 0, 'DPD', '2026/12/0%d 10:00')",
                       seq, seq, seq);
            Exec(sql);
        }
        previousDesktop = CDesktop::SetCurrent(&desktop);
    }
    // The window goes first, while its desktop is still current and its database still open. After
    // that the process-wide hooks and the log's list are cleared, so nothing points at objects of
    // a finished test.
    void TearDown() override {
        window.reset();
        CDesktop::SetCurrent(previousDesktop);
        CWnd::SetModalHook(nullptr);
        SetFileDialogHandler(nullptr);
        RequestOffscreenDisplay(false);
        g_Log.SetListBox(nullptr);
        SiteDatabaseTest::TearDown();
    }

    // One stored mapping: the courier "DPD" of the orders found becomes "Royal Mail".
    static void SaveCourierMapping() {
        // Call this before Open: the settings go to the store, not to a window already open.
        // Positions 3 and 4 pick the courier rule and the courier action of the copied catalogue.
        COrderProcessorSettings settings;
        MappingRecord mapping;
        mapping.Name = "Courier change";
        mapping.TestType = 3;
        mapping.TestValue = "DPD";
        mapping.DeliveredAction = 4;
        mapping.DeliveredValue = "Royal Mail";
        settings.Mappings.push_back(mapping);
        settings.Save();
    }

    COrderProcessorDlg& Open() {
        // emplace destroys a window still held before it builds the new one. The check is an
        // EXPECT because a fatal assertion cannot be used in a function that returns a value.
        window.emplace(COrderRunOptions{});
        EXPECT_TRUE(window->Create());
        return *window;
    }
    std::string Text(int id) const { return window->GetDlgItemText(id).GetString(); }
    bool Enabled(int id) const { return window->GetDlgItem(id)->IsWindowEnabled(); }
    QListWidget* List() const {
        return static_cast<QListWidget*>(window->GetDlgItem(IDC_OP_LOG)->GetWidget());
    }
    std::vector<std::string> Lines() const {
        // Queued events run first, so that the rows read are up to date.
        vqtest::ProcessPendingEvents();
        return vqtest::RunListRows(List());
    }
    // Counts rows that contain the text anywhere; a row holding it twice counts once.
    int CountLines(const std::string& text) const {
        int count = 0;
        for (const std::string& line : Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // The window's timers that run now, by their period.
    std::vector<int> RunningTimers() const {
        // Periods under 60000 ms are left out. One minute is the shortest interval the scheduler
        // accepts, so a quicker timer belongs to other work of the window, such as following a
        // renamed site.
        std::vector<int> periods;
        for (QTimer* timer : window->GetWidget()->findChildren<QTimer*>())
            if (timer->isActive() && timer->interval() >= 60000)
                periods.push_back(timer->interval());
        return periods;
    }
    void SetDate(int dateId, int timeId, const QDateTime& when) {
        // Both pickers get the full moment, so they agree whichever part the window takes from
        // each.
        static_cast<QDateTimeEdit*>(window->GetDlgItem(dateId)->GetWidget())->setDateTime(when);
        static_cast<QDateTimeEdit*>(window->GetDlgItem(timeId)->GetWidget())->setDateTime(when);
    }
    CString Courier(int seq) {
        CString sql;
        sql.Format("SELECT sCourier FROM TOrder WHERE nOrderSeq = %d", seq);
        return Value(sql);
    }
    // Closes through the caption as a person would; the question is answered with yes or no.
    void CloseThroughCaption(bool yes) {
        CWnd::SetModalHook([yes](CWnd& shown) {
            // The question's Yes is the Cancel button, its No the OK button.
            vqtest::Click(shown, yes ? IDCANCEL : IDOK);
        });
        window->GetWidget()->close();
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
    }

    // Declared before window, so it is destroyed after it even where TearDown has not already
    // reset the window.
    CQtDesktop desktop;
    CDesktop* previousDesktop = nullptr;
    // Optional, so that a test can destroy the window and open another on the settings it left
    // behind.
    std::optional<COrderProcessorDlg> window;
};

TEST_F(OrderProcessorDlgTest, SchedulerButtonStartsAndStopsTheTimerAndLocksTheOptions) {
    Open();
    EXPECT_EQ(window->GetWindowText(), "Rulewright for Fennick Order Processing (My Shop)");
    EXPECT_EQ(Text(IDC_OP_START_PAUSE), "&Start scheduler");
    EXPECT_EQ(Text(IDC_OP_INTERVAL), "15");
    EXPECT_EQ(CountLines("> Options will not be checked automatically"), 1);
    EXPECT_EQ(CountLines("> A sound will not be played when an rule is run"), 1);
    EXPECT_TRUE(RunningTimers().empty());

    struct Case {
        const char* interval;
        // In milliseconds: 1 * 60000 = 60000 and 3600 * 60000 = 216000000, which is well below the
        // 2147483647 an int can hold.
        int period;
    };
    // The largest interval is 60 hours, still one timer period.
    for (const Case& c : {Case{"1", 60000}, Case{"3600", 216000000}}) {
        SCOPED_TRACE(c.interval);
        window->SetDlgItemText(IDC_OP_INTERVAL, c.interval);
        vqtest::Click(*window, IDC_OP_START_PAUSE);
        EXPECT_EQ(Text(IDC_OP_START_PAUSE), "P&ause scheduler");
        // Exactly one timer must run: a second start must not leave the period of the earlier case
        // behind.
        EXPECT_EQ(RunningTimers(), std::vector<int>{c.period});
        EXPECT_EQ(window->GetTimerPeriod(), c.period);
        // The list is not cleared between the cases, but the interval is part of the text, so each
        // case still finds its own single line.
        EXPECT_EQ(CountLines(std::string("> Options will be checked every ") + c.interval + " minutes"), 1);
        // What a timed run depends on is locked while the scheduler is on; running by hand, the
        // date boxes and copying stay open to the user.
        for (int id : {IDC_OP_INTERVAL, IDC_OP_OPTIONS, IDC_OP_PLAY_SOUND, IDC_OP_CHOOSE_SOUND})
            EXPECT_FALSE(Enabled(id)) << id;
        for (int id : {IDC_OP_RUN_NOW, IDC_OP_FROM_ON, IDC_OP_TO_ON, IDC_OP_COPY_RESULTS})
            EXPECT_TRUE(Enabled(id)) << id;

        vqtest::Click(*window, IDC_OP_START_PAUSE);
        EXPECT_EQ(Text(IDC_OP_START_PAUSE), "&Start scheduler");
        EXPECT_TRUE(RunningTimers().empty());
        // A period of 0 stands for a stopped scheduler.
        EXPECT_EQ(window->GetTimerPeriod(), 0);
        for (int id : {IDC_OP_INTERVAL, IDC_OP_OPTIONS, IDC_OP_PLAY_SOUND})
            EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_FALSE(Enabled(IDC_OP_CHOOSE_SOUND)) << "no sound to choose while it is off";
    }
    // Nothing is stored until the window closes.
    EXPECT_EQ(
        CRegistryKey().ReadLong(RegKeyOrderProcessing, COrderProcessorSettings::kSubkey, "UpdateInterval", 0),
        0);
}

// Another program renames the site: the open window names it as it is now, by its own timer.
TEST_F(OrderProcessorDlgTest, TheCaptionFollowsASiteRenamedByAnotherProgram) {
    Open();
    // A notice for another site comes first and must neither change the caption nor keep the
    // window from reaching the one meant for it.
    ASSERT_TRUE(PostSiteRename(GetProgramFolder(), "Other Shop", "My Shop 2"));
    ASSERT_TRUE(PostSiteRename(GetProgramFolder(), "My Shop", "Outlet Shop"));
    const std::string renamed = "Rulewright for Fennick Order Processing (Outlet Shop)";
    EXPECT_TRUE(vqtest::WaitFor(
        [&] {
            // The window's timer runs in this thread, so it fires only if events are processed
            // while waiting. The 20 seconds are a limit, not a fixed delay.
            vqtest::ProcessPendingEvents();
            return window->GetWindowText().str() == renamed;
        },
        std::chrono::seconds(20)))
        << window->GetWindowText().str();
}

TEST_F(OrderProcessorDlgTest, AnIntervalOutsideOneTo3600IsRefusedAndTheTimerStaysOff) {
    Open();
    // 0 and 3601 lie just outside the two ends; the others are an empty field and a negative
    // number.
    for (const char* interval : {"0", "3601", "", "-5"}) {
        SCOPED_TRACE(interval);
        // The recorded boxes add up over the cases, so each case compares with the count it began
        // with.
        const size_t before = boxes.Shown().size();
        window->SetDlgItemText(IDC_OP_INTERVAL, interval);
        vqtest::Click(*window, IDC_OP_START_PAUSE);
        EXPECT_EQ(Text(IDC_OP_START_PAUSE), "&Start scheduler");
        EXPECT_TRUE(RunningTimers().empty());
        // A refused text stays in the field at most: the settings go on holding the 15 the window
        // opened with.
        EXPECT_EQ(window->Settings().UpdateInterval, 15) << "the value held before";
        EXPECT_EQ(boxes.Shown().size(), before + 1) << "the range message";
    }
}

TEST_F(OrderProcessorDlgTest, RunNowAndTheTimerRunTheMappingsAndCopyResultsTakesTheRunsLines) {
    // Stored before Open, so the window has the mapping when the run starts.
    SaveCourierMapping();
    Open();
    vqtest::Click(*window, IDC_OP_RUN_NOW);
    EXPECT_EQ(CountLines("Starting run..."), 1);
    EXPECT_EQ(CountLines("Checking orders for Courier change"), 1);
    EXPECT_EQ(CountLines("Run Complete!"), 1);
    for (int seq = 1; seq <= 3; ++seq)
        EXPECT_EQ(Courier(seq), "Royal Mail") << seq;

    // Copy Results: the lines between the opening and closing lines, each ending CR LF.
    const std::string results = window->GetResults().GetString();
    EXPECT_NE(results.find("Checking orders for Courier change\r\n"), std::string::npos) << results;
    EXPECT_EQ(results.find("Starting run..."), std::string::npos);
    EXPECT_EQ(results.substr(results.size() - 2), "\r\n");
    // Emptied first, so that the text found afterwards can only have come from the click.
    QApplication::clipboard()->clear();
    vqtest::Click(*window, IDC_OP_COPY_RESULTS);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), results);

    // A timer tick is a run as well; another timer of the window is not.
    window->OnTimer(COrderProcessorDlg::RunTimerId + 1);
    EXPECT_EQ(CountLines("Starting run..."), 1);
    window->OnTimer(COrderProcessorDlg::RunTimerId);
    // The first run left no order with courier DPD, yet a run that finds nothing still writes its
    // opening and closing lines.
    EXPECT_EQ(CountLines("Starting run..."), 2);
    EXPECT_EQ(CountLines("Run Complete!"), 2);
}

TEST_F(OrderProcessorDlgTest, TheDatesBoundTheRunOnlyWhileTheirBoxesAreTicked) {
    SaveCourierMapping();
    Open();
    // Off at first: both pickers of a date follow its box.
    for (int id : {IDC_OP_FROM_DATE, IDC_OP_FROM_TIME, IDC_OP_TO_DATE, IDC_OP_TO_TIME})
        EXPECT_FALSE(Enabled(id)) << id;
    // Ticking the "from" box frees its date and its time together and leaves the "to" pickers
    // locked. The second click restores the state the cases start from.
    vqtest::Click(*window, IDC_OP_FROM_ON);
    EXPECT_TRUE(Enabled(IDC_OP_FROM_DATE));
    EXPECT_TRUE(Enabled(IDC_OP_FROM_TIME));
    EXPECT_FALSE(Enabled(IDC_OP_TO_TIME));
    vqtest::Click(*window, IDC_OP_FROM_ON);

    struct Case {
        const char* what;
        // Without a value the box is left unticked, and the bound on that side is expected to be
        // empty.
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        const char* fromBound;
        const char* toBound;
        // Which of the orders of 1, 2 and 3 December turn to "Royal Mail"; empty: no run.
        std::vector<int> changed;
    };
    const QDateTime second(QDate(2026, 12, 2), QTime(0, 0));
    // The orders are at 10:00, so a "to" of 09:59 on the 2nd misses order 2 by one minute and
    // leaves order 1. From 00:00 to 23:00 on the 2nd takes order 2 alone. The last case runs from
    // the 3rd back to the 2nd, so no run may start.
    const Case cases[] = {
        {"no bounds", std::nullopt, std::nullopt, "", "", {1, 2, 3}},
        {"from the 2nd", second, std::nullopt, "2026/12/02 00:00", "", {2, 3}},
        {"to the 2nd at 09:59",
         std::nullopt,
         second.addSecs(9 * 3600 + 59 * 60),
         "",
         "2026/12/02 09:59",
         {1}},
        {"the 2nd only", second, second.addSecs(23 * 3600), "2026/12/02 00:00", "2026/12/02 23:00", {2}},
        {"to before from", second.addDays(1), second, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An order changed by the case before no longer matches the mapping, so the courier is put
        // back for every order.
        Exec("UPDATE TOrder SET sCourier = 'DPD'");
        // Cleared so that the counts below belong to this case alone.
        g_Log.ClearList();
        window->CheckDlgButton(IDC_OP_FROM_ON, c.from ? 1 : 0);
        window->CheckDlgButton(IDC_OP_TO_ON, c.to ? 1 : 0);
        if (c.from)
            SetDate(IDC_OP_FROM_DATE, IDC_OP_FROM_TIME, *c.from);
        if (c.to)
            SetDate(IDC_OP_TO_DATE, IDC_OP_TO_TIME, *c.to);
        vqtest::Click(*window, IDC_OP_RUN_NOW);
        if (c.changed.empty()) {
            // The message says which way round the dates are wrong.
            EXPECT_EQ(CountLines("Your 'to' date is before your 'from' date, please change your dates"), 1);
            EXPECT_EQ(CountLines("Starting run..."), 0);
        } else {
            // The bounds are texts down to the minute, in the same year-first form as the order
            // dates.
            EXPECT_EQ(std::string(window->GetFromBound().GetString()), c.fromBound);
            EXPECT_EQ(std::string(window->GetToBound().GetString()), c.toBound);
            EXPECT_EQ(CountLines("Run Complete!"), 1);
        }
        // All three orders are checked, so a bound that lets too many through fails just as one
        // that lets too few.
        for (int seq = 1; seq <= 3; ++seq) {
            const bool expected = std::find(c.changed.begin(), c.changed.end(), seq) != c.changed.end();
            EXPECT_EQ(Courier(seq), expected ? "Royal Mail" : "DPD") << seq;
        }
    }
}

TEST_F(OrderProcessorDlgTest, OptionsChangesAreTakenOnlyAfterClose) {
    SaveCourierMapping();
    Open();
    RequestOffscreenDisplay(true);
    // Closing without OK comes first: if that change leaked into the settings, the next round
    // would find two mappings on opening and not one.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // The hook runs while the Options window is open, changes a field and the mapping list,
        // and then ends the window in the way this round asks for.
        CWnd::SetModalHook([&](CWnd& shown) {
            auto* options = dynamic_cast<COrderProcessorOptionsDlg*>(&shown);
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->m_mappings.size(), 1u);
            options->SetDlgItemText(IDC_OPTIONS_WEBSITE, "https://courier.example/[%ORD_NUM%]");
            options->m_mappings.push_back(options->m_mappings.front());
            if (keep)
                vqtest::Click(shown, IDOK);
            else
                shown.GetWidget()->close();
        });
        vqtest::Click(*window, IDC_OP_OPTIONS);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(window->Settings().Mappings.size(), keep ? 2u : 1u);
        // The address equals the typed one exactly when the window was closed with OK.
        EXPECT_EQ(window->Settings().Website == "https://courier.example/[%ORD_NUM%]", keep);
    }
    // Still only in the window.
    COrderProcessorSettings stored;
    stored.Load();
    EXPECT_EQ(stored.Mappings.size(), 1u);
}

// F1 in the main window and in the windows it opens, as the application gets the key, opens each
// window's help page.
TEST_F(OrderProcessorDlgTest, F1InEachWindowOpensItsHelpPage) {
    // Takes the application's place and records the dialog ids and help pages asked for. It has to
    // exist before the first F1.
    vqtest::HelpRecordingApp<COrderProcessorApp> app(std::vector<CString>{}, nullptr);
    Open();
    RequestOffscreenDisplay(true);
    // The key goes to the control that would have the focus, not to the window, so it has to find
    // its way up from a child.
    vqtest::PressKey(vqtest::FirstFocusControl(window->GetWidget()), Qt::Key_F1);
    // The hook is entered again while it is still running: the click on Add inside the Options
    // window opens the Rule window, whose F1 is recorded before both windows end, the inner one
    // first.
    CWnd::SetModalHook([&](CWnd& shown) {
        vqtest::PressKey(vqtest::FirstFocusControl(shown.GetWidget()), Qt::Key_F1);
        if (dynamic_cast<COrderProcessorOptionsDlg*>(&shown))
            vqtest::Click(shown, IDC_OPTIONS_ADD);
        shown.EndModalLoop(IDCANCEL);
    });
    vqtest::Click(*window, IDC_OP_OPTIONS);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(app.ids, (std::vector<UINT>{IDD_ORDER_PROCESSOR, IDD_ORDER_PROCESSOR_OPTIONS, IDD_MAPPING}));
    // Three windows but two pages: the Rule window shares the page of the Options window.
    EXPECT_EQ(app.pages, (std::vector<CString>{"OrderProcessor.html", "OrderProcessorOptions.html",
                                               "OrderProcessorOptions.html"}));
}

TEST_F(OrderProcessorDlgTest, PlayASoundAsksForAFileOnlyWhenNoneIsChosen) {
    Open();
    std::vector<FileDialogRequest> requests;
    // Empty stands for a file box the user cancels.
    std::optional<CString> answer;
    // The handler takes the place of the real file box and refers to the locals above, so TearDown
    // has to remove it.
    SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
        requests.push_back(request);
        if (!answer)
            return false;
        chosen = *answer;
        return true;
    });
    // Ticked without a file: the file box comes; cancelled, the log asks for a file.
    vqtest::Click(*window, IDC_OP_PLAY_SOUND);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].open);
    EXPECT_EQ(requests[0].filter, "Wav Files (*.wav)|*.wav|All Files (*.*)|*.*|");
    EXPECT_EQ(requests[0].defaultExtension, "*.wav");
    EXPECT_EQ(CountLines("> You should select a wav file to play when a rule is run"), 1);
    // Cancelling the file box leaves the sound ticked, so the button for choosing a file must be
    // usable to make up for it.
    EXPECT_TRUE(Enabled(IDC_OP_CHOOSE_SOUND));

    answer = "/sounds/ding.wav";
    vqtest::Click(*window, IDC_OP_CHOOSE_SOUND);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(window->Settings().Sound, "/sounds/ding.wav");
    EXPECT_EQ(CountLines("> A sound will be played when a rule is run (/sounds/ding.wav)"), 1);

    // Off and on again with a file chosen: no box, only the log line.
    vqtest::Click(*window, IDC_OP_PLAY_SOUND);
    EXPECT_FALSE(Enabled(IDC_OP_CHOOSE_SOUND));
    // The button is locked at this point, so this click must not bring up a third file box.
    vqtest::Click(*window, IDC_OP_CHOOSE_SOUND);
    vqtest::Click(*window, IDC_OP_PLAY_SOUND);
    EXPECT_EQ(requests.size(), 2u);
    // Two lines: one from choosing the file and one from ticking the box again.
    EXPECT_EQ(CountLines("> A sound will be played when a rule is run (/sounds/ding.wav)"), 2);
    // One of the two was written as the window opened, the other when the sound was switched off
    // here.
    EXPECT_EQ(CountLines("> A sound will not be played when an rule is run"), 2);
}

TEST_F(OrderProcessorDlgTest, TheListKeeps5000LinesAndTheTrayIconBringsTheWindowBack) {
    Open();
    // 5010 lines on top of those written at opening go past the limit, so the oldest have to make
    // room.
    for (int line = 0; line < 5010; ++line)
        g_Log.AddLine("line");
    EXPECT_EQ(Lines().size(), 5000u);

    const auto tray = GetTrayIconState(window->GetSafeHwnd(), COrderProcessorDlg::TrayIconId);
    ASSERT_TRUE(tray.has_value());
    EXPECT_EQ(tray->icon, LoadIcon(IDI_ORDER_PROCESSOR));
    // Without this the comparison above would also pass if both handles were 0.
    EXPECT_NE(tray->icon, 0u) << "the icon is drawn";
    EXPECT_EQ(tray->tip, "Quarrow Statusward");
    EXPECT_EQ(tray->callbackMessage, 0x0400u + 100);

    RequestOffscreenDisplay(true);
    QWidget* widget = window->GetWidget();
    widget->showMinimized();
    vqtest::ProcessPendingEvents();
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN}) {
        SCOPED_TRACE(message);
        // Minimised again for each message, since the one before has just restored the window.
        widget->showMinimized();
        window->OnTrayNotify(message);
        EXPECT_FALSE(widget->isMinimized());
        EXPECT_TRUE(widget->isVisible());
    }
    // Other mouse messages leave it as it is.
    widget->showMinimized();
    // This value is none of the three messages above, so the window must stay minimised.
    window->OnTrayNotify(0x0200);
    EXPECT_TRUE(widget->isMinimized());
}

TEST_F(OrderProcessorDlgTest, EscapeAndTheHiddenCancelButtonDoNothing) {
    Open();
    QWidget* widget = window->GetWidget();
    widget->show();
    // Sent straight to the window's widget, so the result does not depend on which control has the
    // focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    vqtest::ProcessPendingEvents();
    // A click on the Cancel button reported without the button, as if a key had set it off.
    window->Notify(CNotify{IDCANCEL, BN_CLICKED});
    // The result stays -1 for as long as the window has not been ended.
    EXPECT_EQ(window->GetResult(), -1) << "the window has not ended";
    EXPECT_TRUE(widget->isVisible());
    EXPECT_FALSE(window->IsClosing());
    EXPECT_TRUE(window->HasTrayIcon());
}

TEST_F(OrderProcessorDlgTest, ClosingSavesTheSettingsEvenWhenTheCloseIsDeclined) {
    enum class Setup { AnswerYes, AnswerNo, QuestionSwitchedOff };
    struct Case {
        Setup setup;
        bool closes;
    };
    const Case cases[] = {
        {Setup::AnswerNo, false}, {Setup::AnswerYes, true}, {Setup::QuestionSwitchedOff, true}};
    RequestOffscreenDisplay(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setup));
        // A stored true means the question is no longer asked; it is written for each case, so
        // that no case inherits the setting of another.
        CAssistantMessageStore(AfxGetAppName())
            .Write(COrderProcessorDlg::CloseQuestion, c.setup == Setup::QuestionSwitchedOff);
        // The case before stored 42. Going back to 15 means the 42 read below was saved by this
        // close.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, COrderProcessorSettings::kSubkey, "UpdateInterval",
                                 15);
        Open();
        window->GetWidget()->show();
        window->SetDlgItemText(IDC_OP_INTERVAL, "42");
        // Starting the scheduler takes the typed 42 over and switches it on, so both values can be
        // checked in the store.
        vqtest::Click(*window, IDC_OP_START_PAUSE);
        // Counted so that a switched-off question is seen to be absent and a declined one is asked
        // just once.
        int questions = 0;
        CWnd::SetModalHook([&](CWnd& shown) {
            ++questions;
            vqtest::Click(shown, c.setup == Setup::AnswerYes ? IDCANCEL : IDOK);
        });
        window->GetWidget()->close();
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(questions, c.setup == Setup::QuestionSwitchedOff ? 0 : 1);
        EXPECT_EQ(window->GetResult(), c.closes ? IDCANCEL : -1);
        // The window's own flag and the desktop's record of the icon must agree: gone after a real
        // close, still there after a declined one.
        EXPECT_EQ(window->HasTrayIcon(), !c.closes);
        EXPECT_EQ(GetTrayIconState(window->GetSafeHwnd(), COrderProcessorDlg::TrayIconId).has_value(),
                  !c.closes);
        // Loaded from the store in all three cases, the declined close included.
        COrderProcessorSettings stored;
        stored.Load();
        EXPECT_EQ(stored.UpdateInterval, 42);
        EXPECT_TRUE(stored.SchedulerOn);
        // Destroyed before the next Open, so that the new window has nothing but the stored
        // settings to go by.
        window.reset();
        // The next start takes the timer up again.
        Open();
        EXPECT_EQ(Text(IDC_OP_START_PAUSE), "P&ause scheduler");
        // 42 * 60000 = 2520000 ms, running without a click on the button.
        EXPECT_EQ(RunningTimers(), std::vector<int>{42 * 60000});
        window.reset();
        // Written once the window is gone. Left on, it would have the next case open with the
        // scheduler running, and the click meant to start it would pause it.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, COrderProcessorSettings::kSubkey, "SchedulerOn", 0);
    }
}

} // namespace
