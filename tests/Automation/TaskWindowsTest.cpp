// The task dialog, the task picker and the exception-date windows offscreen: what a task opens
// with, the lists of sites and import types it offers, the checks of OK and the record it hands
// back, and the exception text the date windows make.
#include "Automation/ActionToRunDlg.h"
#include "Automation/AutomationDialogIds.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskDlg.h"
#include "Automation/TaskExceptionDateDlg.h"
#include "Automation/TaskExceptionsDlg.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/EmailSetupDlg.h"
#include "Main/import/ImportTypeRecord.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The position in this list is the order type number that TypeSpec::orderType refers to, so the
// order must stay as it is: type 0 reads "Native File", type 6 "FTP Native" and type 9 "Corvex".
// The expected combo texts below are built from these names.
const char* const kTaskTypeNames[] = {
    "Native File", "eBay",      "Amazon Marketplace", "Amazon Seller Central",
    "PlayTrade",   "RomanCart", "FTP Native",         "eBid",
    "osCommerce",  "Corvex"};

// Gives the tests a program folder with the type names, one site "Shop" and seven import types,
// then drives the real dialogs through Run. A test changes the controls from inside the modal loop
// and reads the dialog's members after Run has returned.
class TaskWindowsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        vqtest::WriteOrderTypeNames(ProgramFolder(), kTaskTypeNames);
        // The list is global and outlives a test, so it is emptied here and again in TearDown;
        // names held from before the file was written must not leak into this test.
        g_OrderTypeNameList.RemoveAll();
        // A site is offered because its folder exists under websites. The first test adds "Other"
        // in the same way.
        fs::create_directories(ProgramFolder() + "/websites/Shop");
        // The table: only active types of orders the scheduler can fetch are offered.
        StoreImportTypes({
            {"Files", 0, true},
            {"Old eBay", 1, false},
            {"Marketplace", 2, true},
            {"Seller", 3, true},
            {"Ftp", 6, true},
            {"Store", 9, true},
            {"Romans", 5, true},
        });
    }
    void TearDown() override {
        g_OrderTypeNameList.RemoveAll();
        UiTest::TearDown();
    }

    // One import type as a test describes it. The task dialog shows it as "name [type name]", so
    // {"Store", 9, true} becomes "Store [Corvex]".
    struct TypeSpec {
        const char* name;
        int orderType;
        bool active;
    };
    // Writes the types as ImportSettings0, ImportSettings1 and so on, in the order given. The
    // dialog is expected to list them in that order, so reordering the table in SetUp changes
    // which entry is the first.
    static void StoreImportTypes(const std::vector<TypeSpec>& types) {
        CRegistryKey settings;
        for (size_t n = 0; n < types.size(); ++n) {
            CImportTypeRecord record;
            record.m_sName = types[n].name;
            record.m_nOrderType = types[n].orderType;
            record.m_bActive = types[n].active;
            // The same number as in the value name written below, so the record and the place it
            // is stored at agree.
            record.m_nSettingsNumber = static_cast<long>(n);
            record.m_tLastImport = DefaultLastImportTime();
            CString value;
            value.Format("ImportSettings%d", static_cast<int>(n));
            settings.WriteString(RegKeyOrderProcessing, "\\FNKD", value, FormatImportTypeRecord(record));
        }
    }

    // Runs a modal window; work handles the window itself, nested windows go to m_onNested.
    template <typename Dialog> INT_PTR Run(Dialog& dialog, const std::function<void(Dialog&)>& work) {
        // The hook must be in place before DoModal, which returns once the window has ended. The
        // work function therefore has to close the dialog itself, by clicking IDOK or IDCANCEL.
        CWnd::SetModalHook([&](CWnd& window) {
            if (&window == &dialog) {
                work(dialog);
                return;
            }
            // An empty m_onNested means the test expects no further window. The assertion returns
            // from the hook before the empty function could be called, which would throw.
            ASSERT_TRUE(m_onNested) << "no window expected here";
            m_onNested(window);
        });
        return dialog.DoModal();
    }

    // The cast is unchecked: id must belong to a combo box.
    static QComboBox* Combo(CWnd& window, int id) {
        return static_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
    }
    static std::vector<std::string> Items(CWnd& window, int id) {
        std::vector<std::string> items;
        QComboBox* combo = Combo(window, id);
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowEnabled(); }
    // Clicks the box only when its state differs, because a click toggles it. Going through a
    // click rather than setting the state lets the dialog react as it does for a user, for example
    // by enabling dependent controls.
    static void Check(CWnd& window, int id, bool on) {
        if ((window.IsDlgButtonChecked(id) != 0) != on)
            vqtest::Click(window, id);
    }

    // Handles windows opened from within the dialog under test. Set it before Run; left empty, a
    // nested window fails the test.
    std::function<void(CWnd&)> m_onNested;
};

TEST_F(TaskWindowsTest, NewTaskSavedUnchangedRunsAtMainIntervalsOnTheFirstEntries) {
    fs::create_directories(ProgramFolder() + "/websites/Other");
    CTaskDlg dialog;
    // The test does not rely on the order in which site folders are listed. It remembers whichever
    // site came first, compares the full list sorted, and later expects the remembered one in the
    // record.
    std::string firstSite;
    const INT_PTR result = Run<CTaskDlg>(dialog, [&](CTaskDlg& window) {
        firstSite = Items(window, IDC_TASK_SITE).front();
        // Three stored types are missing here: "Old eBay" is inactive, while "Marketplace" and
        // "Romans" are active but of types 2 and 5, which the dialog does not offer.
        EXPECT_EQ(Items(window, IDC_TASK_IMPORT_TYPE),
                  (std::vector<std::string>{"Files [Native File]", "Seller [Amazon Seller Central]",
                                            "Ftp [FTP Native]", "Store [Corvex]"}));
        auto sites = Items(window, IDC_TASK_SITE);
        std::sort(sites.begin(), sites.end());
        EXPECT_EQ(sites, (std::vector<std::string>{"Other", "Shop"}));
        EXPECT_EQ(Combo(window, IDC_TASK_SITE)->currentIndex(), 0);
        EXPECT_EQ(Combo(window, IDC_TASK_IMPORT_TYPE)->currentIndex(), 0);
        EXPECT_EQ(window.GetDlgItemText(IDC_TASK_INTERVAL), "10");
        // Day boxes count only for a selected time: greyed they show no tick, and the days come
        // back when a time is selected.
        auto days = [&](bool enabled, bool ticked) {
            // Counts through the control ids, so the seven day boxes must keep consecutive ids
            // from Monday to Sunday.
            for (int id = IDC_TASK_MON; id <= IDC_TASK_SUN; ++id) {
                EXPECT_EQ(Enabled(window, id), enabled) << id;
                EXPECT_EQ(window.IsDlgButtonChecked(id) != 0, ticked) << id;
            }
        };
        days(false, false);
        vqtest::Click(window, IDC_TASK_TIME_SELECTED);
        days(true, true);
        vqtest::Click(window, IDC_TASK_TIME_MAIN);
        days(false, false);
        vqtest::Click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    const TaskRecord& task = dialog.m_Result;
    EXPECT_EQ(task.m_nTimeType, TaskTimeMainInterval);
    EXPECT_EQ(task.m_dwFlags, 0u);
    // All seven day bits are set although the greyed boxes showed no tick: the dialog hands back
    // the remembered days, not what the boxes display.
    EXPECT_EQ(task.m_wDays, 0x7F);
    EXPECT_EQ(task.m_nIntervalMinutes, CTaskDlg::NewTaskIntervalMinutes);
    EXPECT_EQ(task.m_sImportType, "Files [Native File]");
    EXPECT_EQ(task.m_sSite, firstSite.c_str());
    // Passes the result on to the schedule, where the days are dropped: 0x7F goes into AddTask for
    // a main interval task and 0 is stored.
    CScheduleOptions options;
    options.AddTask(task.m_sName, task.m_nTimeType, task.m_dwFlags, task.m_nHour, task.m_nMinute,
                    task.m_wDays, task.m_sEmailAddress, task.m_sCommandLine, task.m_nIntervalMinutes,
                    task.m_sSite, task.m_sExceptions, task.m_sImportType);
    EXPECT_EQ(options.m_TaskTable[0].m_wDays, 0) << "days are kept only for selected-time tasks";
}

TEST_F(TaskWindowsTest, OkRefusesIncompleteTasksWithItsMessage) {
    const struct {
        const char* label;
        std::function<void(CWnd&)> change;
        const char* message; // empty: accepted
    } cases[] = {
        {"selected time without days",
         [](CWnd& w) {
             // The time type comes first, since the day boxes are greyed and without ticks until a
             // selected time is chosen.
             vqtest::Click(w, IDC_TASK_TIME_SELECTED);
             for (int id = IDC_TASK_MON; id <= IDC_TASK_SUN; ++id)
                 Check(w, id, false);
         },
         "You must select at least 1 day"},
        {"main intervals without days",
         [](CWnd& w) {
             // On main intervals the boxes already show no tick, so Check clicks nothing here and
             // OK must accept the dialog as it opened.
             for (int id = IDC_TASK_MON; id <= IDC_TASK_SUN; ++id)
                 Check(w, id, false);
         },
         ""},
        {"always email without an address", [](CWnd& w) { Check(w, IDC_TASK_ALWAYS_EMAIL, true); },
         "You must enter an email address"},
        {"email on errors without an address", [](CWnd& w) { Check(w, IDC_TASK_ON_ERRORS, true); },
         "You must enter an email address"},
        {"conditions cleared again",
         [](CWnd& w) {
             // Ticked and cleared again, the condition must leave nothing behind that still
             // demands an address.
             Check(w, IDC_TASK_ON_ORDERS, true);
             Check(w, IDC_TASK_ON_ORDERS, false);
         },
         ""},
        {"order tasks without the download", [](CWnd& w) { Check(w, IDC_TASK_ORDER_TASKS, true); },
         "You must select Download and Import Orders when using Order Processing Tasks"},
        {"order tasks with the download",
         [](CWnd& w) {
             Check(w, IDC_TASK_ORDER_TASKS, true);
             Check(w, IDC_TASK_DOWNLOAD, true);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Created anew for each case, so that the count of shown boxes below covers this case
        // alone.
        vqtest::ScriptedMessageBoxes boxes;
        CTaskDlg dialog;
        const INT_PTR result = Run<CTaskDlg>(dialog, [&](CTaskDlg& window) {
            c.change(window);
            vqtest::Click(window, IDOK);
            // Still modal after OK means that OK was refused. Cancel then lets DoModal return, and
            // so IDCANCEL as the result stands for a refusal and IDOK for acceptance.
            if (window.ContinueModal())
                vqtest::Click(window, IDCANCEL);
        });
        if (*c.message) {
            EXPECT_EQ(result, IDCANCEL) << "the dialog stayed open";
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

TEST_F(TaskWindowsTest, TaskOpensFromItsRecordAndGivesItBack) {
    TaskRecord task;
    task.m_sName = "Morning";
    task.m_nTimeType = TaskTimeSelected;
    // TaskWaitStep and TaskKeptBit have different fates: the first must be gone from the result,
    // the second must survive the round trip.
    task.m_dwFlags =
        TaskDownload | TaskWaitStep | TaskKeptBit | TaskOrderProcessor | TaskDeliveries | TaskEmailOnOrders;
    task.m_nHour = 7;
    task.m_nMinute = 5;
    // 0x22 is 0x02 + 0x20, bit 1 for Monday and bit 5 for Friday.
    task.m_wDays = 0x22; // Monday and Friday
    task.m_sEmailAddress = "ops@example.com";
    // TaskExternal is not among the flags, so this text has no use and OK must hand back an empty
    // command line.
    task.m_sCommandLine = "left behind";
    task.m_sSite = "Shop";
    task.m_sImportType = "Store [Corvex]";
    task.m_sExceptions = "[41645]";
    CTaskDlg dialog(task);
    const INT_PTR result = Run<CTaskDlg>(dialog, [](CTaskDlg& window) {
        EXPECT_EQ(window.GetDlgItemText(IDC_TASK_NAME), "Morning");
        EXPECT_EQ(Combo(window, IDC_TASK_IMPORT_TYPE)->currentText().toStdString(), "Store [Corvex]");
        EXPECT_TRUE(window.IsDlgButtonChecked(IDC_TASK_MON));
        EXPECT_TRUE(window.IsDlgButtonChecked(IDC_TASK_FRI));
        EXPECT_FALSE(window.IsDlgButtonChecked(IDC_TASK_SUN));
        auto* picker = static_cast<QDateTimeEdit*>(window.GetDlgItem(IDC_TASK_START_TIME)->GetWidget());
        EXPECT_EQ(picker->time().hour(), 7);
        EXPECT_EQ(picker->time().minute(), 5);
        EXPECT_EQ(picker->displayFormat().toStdString(), "HH:mm");
        // The enabling rules as the record leaves them.
        EXPECT_FALSE(Enabled(window, IDC_TASK_COMMAND_LINE));
        EXPECT_TRUE(Enabled(window, IDC_TASK_DELIVERIES));
        EXPECT_TRUE(Enabled(window, IDC_TASK_EMAIL));
        EXPECT_TRUE(Enabled(window, IDC_TASK_SETUP_EMAIL));
        EXPECT_TRUE(Enabled(window, IDC_TASK_MON));
        EXPECT_TRUE(Enabled(window, IDC_TASK_EXCEPTIONS));
        EXPECT_FALSE(Enabled(window, IDC_TASK_INTERVAL));
        // Leaves the selected time and comes back to it. The days must survive the detour, as the
        // result is still expected to hold 0x22.
        vqtest::Click(window, IDC_TASK_TIME_INTERVAL);
        EXPECT_FALSE(Enabled(window, IDC_TASK_MON));
        EXPECT_TRUE(Enabled(window, IDC_TASK_INTERVAL));
        vqtest::Click(window, IDC_TASK_TIME_SELECTED);
        // Clearing this box greys the deliveries box, and ticking it again must bring back the
        // earlier choice: TaskDeliveries is still expected in the result.
        Check(window, IDC_TASK_RULEWRIGHT, false);
        EXPECT_FALSE(Enabled(window, IDC_TASK_DELIVERIES));
        Check(window, IDC_TASK_RULEWRIGHT, true);
        vqtest::Click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    const TaskRecord& out = dialog.m_Result;
    EXPECT_EQ(out.m_dwFlags, static_cast<DWORD>(TaskDownload | TaskKeptBit | TaskOrderProcessor |
                                                TaskDeliveries | TaskEmailOnOrders))
        << "bit 7 is kept, bit 1 never given";
    EXPECT_EQ(out.m_wDays, 0x22);
    EXPECT_EQ(out.m_nHour, 7);
    EXPECT_EQ(out.m_nMinute, 5);
    EXPECT_EQ(out.m_sCommandLine, "") << "no program without External Order Processing";
    EXPECT_EQ(out.m_sSite, "Shop");
    EXPECT_EQ(out.m_sImportType, "Store [Corvex]");
    EXPECT_EQ(out.m_sExceptions, "[41645]");
    EXPECT_EQ(out.m_sEmailAddress, "ops@example.com");
    EXPECT_EQ(task.m_sCommandLine, "left behind") << "the record itself is not changed";
}

TEST_F(TaskWindowsTest, ImportTypeNoLongerOfferedOpensOnTheFirstEntry) {
    // Three ways to miss the list: a type that is not offered, an inactive type, and a text that
    // differs by a trailing space. The last one comes back without the space, because the result
    // takes the text of the list entry.
    for (const char* stored :
         {"Marketplace [Amazon Marketplace]", "Old eBay [eBay]", "Files [Native File] "}) {
        SCOPED_TRACE(stored);
        TaskRecord task;
        task.m_sImportType = stored;
        task.m_sSite = "Gone";
        CTaskDlg dialog(task);
        Run<CTaskDlg>(dialog, [](CTaskDlg& window) {
            EXPECT_EQ(Combo(window, IDC_TASK_IMPORT_TYPE)->currentText().toStdString(),
                      "Files [Native File]");
            EXPECT_EQ(Combo(window, IDC_TASK_SITE)->currentText().toStdString(), "Shop");
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.m_Result.m_sImportType, "Files [Native File]");
        EXPECT_EQ(dialog.m_Result.m_sSite, "Shop");
    }
}

TEST_F(TaskWindowsTest, ExternalProgramKeepsItsCommandLine) {
    CTaskDlg dialog;
    Run<CTaskDlg>(dialog, [](CTaskDlg& window) {
        EXPECT_FALSE(Enabled(window, IDC_TASK_COMMAND_LINE));
        Check(window, IDC_TASK_EXTERNAL, true);
        EXPECT_TRUE(Enabled(window, IDC_TASK_COMMAND_LINE));
        window.SetDlgItemText(IDC_TASK_COMMAND_LINE, "/opt/export \"a b\"");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.m_Result.m_sCommandLine, "/opt/export \"a b\"");
    // Exactly this one flag: ticking the external program must not bring in others.
    EXPECT_EQ(dialog.m_Result.m_dwFlags, static_cast<DWORD>(TaskExternal));
}

TEST_F(TaskWindowsTest, SetupEmailOpensTheResultsMailSettings) {
    CTaskDlg dialog;
    int opened = 0;
    m_onNested = [&](CWnd& window) {
        EXPECT_NE(dynamic_cast<CEmailSetupDlg*>(&window), nullptr);
        ++opened;
        vqtest::Click(window, IDCANCEL);
    };
    Run<CTaskDlg>(dialog, [](CTaskDlg& window) {
        Check(window, IDC_TASK_ALWAYS_EMAIL, true);
        vqtest::Click(window, IDC_TASK_SETUP_EMAIL);
        vqtest::Click(window, IDCANCEL);
    });
    // Without this count the test would also pass if the button opened nothing.
    EXPECT_EQ(opened, 1);
}

// The date window answers with the dates in turn.
std::function<void(CWnd&)> PickDates(std::vector<QDate> dates) {
    // The closure owns the dates and the index, and mutable lets the index advance from one window
    // to the next. Each date window opened uses up one date; one window too many fails the
    // assertion below.
    return [dates = std::move(dates), next = size_t(0)](CWnd& window) mutable {
        ASSERT_NE(dynamic_cast<CTaskExceptionDateDlg*>(&window), nullptr);
        ASSERT_LT(next, dates.size());
        auto* picker = static_cast<QDateTimeEdit*>(window.GetDlgItem(IDC_EXCEPTION_DATE)->GetWidget());
        picker->setDate(dates[next++]);
        vqtest::Click(window, IDOK);
    };
}

std::vector<std::string> Rows(CTaskExceptionsDlg& dialog) {
    std::vector<std::string> rows;
    for (int row = 0; row < dialog.m_dates.GetCount(); ++row)
        rows.push_back(dialog.m_dates.GetText(row).GetString());
    return rows;
}

TEST_F(TaskWindowsTest, ExceptionDatesKeepTheOrderTheyWereAddedIn) {
    CTaskExceptionsDlg dialog;
    // The later date is added first, so a list that sorted its dates would be noticed.
    m_onNested = PickDates({QDate(2014, 1, 6), QDate(2014, 1, 1)});
    const INT_PTR result = Run<CTaskExceptionsDlg>(dialog, [](CTaskExceptionsDlg& window) {
        EXPECT_EQ(window.m_dates.GetCount(), 0);
        vqtest::Click(window, IDC_EXCEPTIONS_ADD);
        vqtest::Click(window, IDC_EXCEPTIONS_ADD);
        EXPECT_EQ(Rows(window),
                  (std::vector<std::string>{"Monday 06 January 2014", "Wednesday 01 January 2014"}));
        EXPECT_EQ(window.m_dates.GetCurSel(), 1);
        vqtest::Click(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // The numbers are days since 30 December 1899: 41645 is 6 January 2014 and 41640 is 1 January
    // 2014.
    EXPECT_EQ(dialog.m_sExceptionText, "[41645][41640]");
}

TEST_F(TaskWindowsTest, ExceptionDatesAmendAndDelete) {
    const struct {
        int row;
        int button;
        // The reply to the question box, or 0 for amending, where no reply is scripted and the
        // boxes are not checked.
        int answer;
        const char* text;
        // Deleting row 1 of three leaves row 1 selected, now holding the date that moved up.
        // Deleting the last row, 2, selects row 1 instead.
        int selectedAfter;
    } cases[] = {
        {1, IDC_EXCEPTIONS_AMEND, 0, "[41645][41700][41650]", 1},
        {1, IDC_EXCEPTIONS_DELETE, IDYES, "[41645][41650]", 1},
        {2, IDC_EXCEPTIONS_DELETE, IDYES, "[41645][41640]", 1},
        {0, IDC_EXCEPTIONS_DELETE, IDNO, "[41645][41640][41650]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vqtest::ScriptedMessageBoxes boxes;
        if (c.answer)
            boxes.Answer(c.answer);
        CTaskExceptionsDlg dialog;
        // The empty field gives no row, and it is also gone from the text handed back, even when
        // the deletion is refused with IDNO.
        dialog.m_sExceptionText = "[41645][41640][][41650]";
        // Day 41700 is 2 March 2014. Only the amend case opens the date window and uses it.
        m_onNested = PickDates({QDate(1899, 12, 30).addDays(41700)});
        Run<CTaskExceptionsDlg>(dialog, [&](CTaskExceptionsDlg& window) {
            EXPECT_EQ(window.m_dates.GetCount(), 3) << "an empty field is no date";
            EXPECT_EQ(window.m_dates.GetCurSel(), 0);
            // The buttons work on the selected row, so the row is chosen before the click.
            window.m_dates.SetCurSel(c.row);
            vqtest::Click(window, c.button);
            EXPECT_EQ(window.m_dates.GetCurSel(), c.selectedAfter);
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.m_sExceptionText, c.text);
        if (c.answer) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, "Do you want to remove this date?");
        }
    }
}

TEST_F(TaskWindowsTest, PickerRunsTheChosenTaskAndRefusesNone) {
    CScheduleOptions options;
    for (const char* name : {"A", "B", "C"})
        options.AddTask(name, TaskTimeOnDemand, 0, 0, 0, 0, "", "", 0, "Shop", "", "X");
    // Counts from 0, so this is task "B", which the picker marks with "*" and selects when it
    // opens.
    options.m_nDefaultTask = 1;
    {
        CActionToRunDlg dialog(options);
        const INT_PTR result = Run<CActionToRunDlg>(dialog, [](CActionToRunDlg& window) {
            EXPECT_EQ(window.m_taskList.GetItemCount(), 3);
            EXPECT_EQ(window.m_taskList.GetItemText(1, 0), "*");
            EXPECT_EQ(window.m_taskList.GetNextItem(-1, LVNI_SELECTED), 1) << "the default task is selected";
            // Selecting row 2 must replace the default selection in row 1, as the result below is
            // 2.
            window.m_taskList.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_nSelected, 2);
    }
    {
        vqtest::ScriptedMessageBoxes boxes;
        CActionToRunDlg dialog(options);
        const INT_PTR result = Run<CActionToRunDlg>(dialog, [](CActionToRunDlg& window) {
            // The third argument names the bits to change and the second their new values, so this
            // clears both the selection and the focus of the default row and leaves no task
            // chosen.
            window.m_taskList.SetItemState(1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            vqtest::Click(window, IDOK);
            EXPECT_TRUE(window.ContinueModal()) << "the picker stays open";
            vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        // -1 stands for no task, so a caller cannot mistake a cancelled picker for a choice of
        // task 0.
        EXPECT_EQ(dialog.m_nSelected, -1);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "You must select a task to run");
    }
}

} // namespace
