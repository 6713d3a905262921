/*
 * Holds the scheduler's dialogs as resource text and its tray menu as a nested list, and registers
 * both the first time one of them is asked for. A window class such as CActionToRunDlg passes its
 * id through AutomationDialogTemplate in its initialiser list, so the registration is done before
 * the base class receives the id. AutomationTrayMenu goes through the same step, while
 * ParseAutomationDialogTemplates reads the same two texts without it. The text of the id header
 * goes along with the templates because the preprocessor does not replace names inside a string
 * literal.
 */
#include "Automation/AutomationDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"
#include "Platform/Ui/Menu.h"

#include <mutex>

namespace {
// The text of AutomationDialogIds.h, made by the build.
const char kIds[] =
#include "Automation/AutomationDialogIds.h.inc"
    ;

// The four numbers of a control are x, y, width and height in dialog units. The main window keeps
// a margin of 7: its Options button ends at 383 + 50 = 433, which is 440 - 7. Order matters too:
// the four AUTORADIOBUTTON lines of IDD_TASK form one group, opened by WS_GROUP on the first and
// ended by WS_GROUP on the interval's edit box, so they must stay together. A note written inside
// the literal would become part of the text the template reader gets.
const char kTemplates[] = R"rc(
IDD_AUTOMATION DIALOGEX 0, 0, 440, 196
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
CAPTION "Automation"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "Status",IDC_AUTO_STATUS_GROUP,7,4,426,27
    LTEXT           "Waiting...",IDC_AUTO_STATUS,14,15,412,8
    PUSHBUTTON      "&Start Scheduler",IDC_AUTO_START_PAUSE,7,33,64,14
    PUSHBUTTON      "R&un Default Now",IDC_AUTO_RUN_DEFAULT,75,33,64,14
    PUSHBUTTON      "&Run Now",IDC_AUTO_RUN_NOW,143,33,56,14
    PUSHBUTTON      "&Options",IDC_AUTO_OPTIONS,383,33,50,14
    LISTBOX         IDC_AUTO_LOG,7,51,426,120,LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP
    AUTOCHECKBOX    "&Hide from task bar",IDC_AUTO_HIDE,7,178,80,10
    PUSHBUTTON      "&About...",IDC_AUTO_ABOUT,91,176,40,14
    DEFPUSHBUTTON   "",IDCANCEL,0,0,1,1,NOT WS_VISIBLE
    PUSHBUTTON      "&Fennick Order Processing",IDC_AUTO_MAIN_PROGRAM,283,176,98,14
    PUSHBUTTON      "Rule&wright",IDC_AUTO_ORDER_PROCESSOR,385,176,48,14
END

IDD_SCHEDULER_OPTIONS DIALOGEX 0, 0, 300, 230
STYLE WS_CHILD | WS_CAPTION
CAPTION "Scheduler"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "Options",IDC_STATIC,7,7,286,40
    AUTOCHECKBOX    "Scheduler &on",IDC_SCHED_ON,14,19,80,10
    LTEXT           "&Wait for",IDC_STATIC,14,32,30,8
    EDITTEXT        IDC_SCHED_DELAY,48,30,40,12,ES_AUTOHSCROLL | ES_NUMBER
    COMBOBOX        IDC_SCHED_DELAY_UNIT,92,30,60,60,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    LTEXT           "between runs",IDC_STATIC,156,32,60,8
    GROUPBOX        "Actions",IDC_STATIC,7,51,286,126
    CONTROL         "",IDC_SCHED_TASKS,"SysListView32",LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,14,63,272,90
    PUSHBUTTON      "&Set default task",IDC_SCHED_SET_DEFAULT,14,157,66,14
    PUSHBUTTON      "&New",IDC_SCHED_NEW,120,157,50,14
    PUSHBUTTON      "Dele&te",IDC_SCHED_DELETE,178,157,50,14
    PUSHBUTTON      "E&dit",IDC_SCHED_EDIT,236,157,50,14
    AUTOCHECKBOX    "&Play a sound when order arrives",IDC_SCHED_PLAY_SOUND,7,184,200,10
    EDITTEXT        IDC_SCHED_SOUND,7,198,200,12,ES_AUTOHSCROLL
    PUSHBUTTON      "...",IDC_SCHED_BROWSE_SOUND,211,198,20,12
    PUSHBUTTON      "T&est",IDC_SCHED_TEST_SOUND,236,197,50,14
END

IDD_TASK DIALOGEX 0, 0, 380, 300
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Task to run"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "&Name:",IDC_STATIC,7,9,30,8
    EDITTEXT        IDC_TASK_NAME,40,7,333,12,ES_AUTOHSCROLL
    GROUPBOX        "Download and Import Orders:",IDC_STATIC,7,24,183,62
    AUTOCHECKBOX    "Down&load and Import Orders",IDC_TASK_DOWNLOAD,14,35,160,10
    LTEXT           "From Order T&ype:",IDC_STATIC,14,50,60,8
    COMBOBOX        IDC_TASK_IMPORT_TYPE,76,48,108,80,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    LTEXT           "&Into Site:",IDC_STATIC,14,67,60,8
    COMBOBOX        IDC_TASK_SITE,76,65,108,80,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    GROUPBOX        "Order Processing:",IDC_STATIC,7,90,183,92
    AUTOCHECKBOX    "Order Processing Tasks",IDC_TASK_ORDER_TASKS,14,101,160,10
    AUTOCHECKBOX    "Rulewright",IDC_TASK_RULEWRIGHT,14,114,160,10
    AUTOCHECKBOX    "Deliveries",IDC_TASK_DELIVERIES,26,127,140,10
    AUTOCHECKBOX    "&Other Rules",IDC_TASK_OTHER_RULES,26,140,140,10
    AUTOCHECKBOX    "&External Order Processing",IDC_TASK_EXTERNAL,14,153,160,10
    EDITTEXT        IDC_TASK_COMMAND_LINE,14,165,170,12,ES_AUTOHSCROLL
    GROUPBOX        "Email results from run:",IDC_STATIC,7,186,183,104
    GROUPBOX        "Email Results when:",IDC_STATIC,14,197,169,50
    AUTOCHECKBOX    "There are Errors",IDC_TASK_ON_ERRORS,20,209,150,10
    AUTOCHECKBOX    "There are Orders",IDC_TASK_ON_ORDERS,20,220,150,10
    AUTOCHECKBOX    "Always Email",IDC_TASK_ALWAYS_EMAIL,20,231,150,10
    LTEXT           "Email &Results to:",IDC_STATIC,14,256,60,8
    EDITTEXT        IDC_TASK_EMAIL,76,254,108,12,ES_AUTOHSCROLL
    PUSHBUTTON      "Setu&p Email",IDC_TASK_SETUP_EMAIL,14,271,60,14
    GROUPBOX        "When to run:",IDC_STATIC,196,24,177,92
    AUTORADIOBUTTON "Main Scheduled inter&vals",IDC_TASK_TIME_MAIN,203,35,160,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Sele&cted time",IDC_TASK_TIME_SELECTED,203,48,160,10
    AUTORADIOBUTTON "On &demand",IDC_TASK_TIME_ON_DEMAND,203,61,160,10
    AUTORADIOBUTTON "Tas&k Scheduled intervals of",IDC_TASK_TIME_INTERVAL,203,74,110,10
    EDITTEXT        IDC_TASK_INTERVAL,315,73,25,12,ES_AUTOHSCROLL | ES_NUMBER | WS_GROUP
    LTEXT           "minutes",IDC_STATIC,343,75,28,8
    LTEXT           "St&art time:",IDC_STATIC,203,96,40,8
    CONTROL         "",IDC_TASK_START_TIME,"SysDateTimePick32",DTS_TIMEFORMAT | DTS_UPDOWN | WS_TABSTOP,246,94,60,13
    GROUPBOX        "Days:",IDC_STATIC,196,120,177,72
    AUTOCHECKBOX    "&Mon",IDC_TASK_MON,203,132,40,10
    AUTOCHECKBOX    "&Tue",IDC_TASK_TUE,248,132,40,10
    AUTOCHECKBOX    "&Wed",IDC_TASK_WED,293,132,40,10
    AUTOCHECKBOX    "T&hu",IDC_TASK_THU,203,145,40,10
    AUTOCHECKBOX    "&Fri",IDC_TASK_FRI,248,145,40,10
    AUTOCHECKBOX    "&Sat",IDC_TASK_SAT,293,145,40,10
    AUTOCHECKBOX    "S&un",IDC_TASK_SUN,203,158,40,10
    PUSHBUTTON      "E&xceptions...",IDC_TASK_EXCEPTIONS,203,173,60,14
    DEFPUSHBUTTON   "OK",IDOK,269,279,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,323,279,50,14
END

IDD_ACTION_TO_RUN DIALOGEX 0, 0, 320, 170
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Action to run"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "",IDC_ACTION_TASKS,"SysListView32",LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,7,7,306,135
    DEFPUSHBUTTON   "&Run",IDOK,209,149,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,263,149,50,14
END

IDD_TASK_EXCEPTIONS DIALOGEX 0, 0, 250, 150
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Exceptions"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "Da&tes when this task will not be run:",IDC_STATIC,7,7,180,136
    LISTBOX         IDC_EXCEPTIONS_DATES,14,19,166,118,LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP
    PUSHBUTTON      "&Add",IDC_EXCEPTIONS_ADD,193,19,50,14
    PUSHBUTTON      "A&mend",IDC_EXCEPTIONS_AMEND,193,37,50,14
    PUSHBUTTON      "&Delete",IDC_EXCEPTIONS_DELETE,193,55,50,14
    DEFPUSHBUTTON   "OK",IDOK,193,111,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,193,129,50,14
END

IDD_TASK_EXCEPTION_DATE DIALOGEX 0, 0, 200, 70
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Task Exception Date"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Select when NOT to run the task:",IDC_STATIC,7,7,186,8
    CONTROL         "",IDC_EXCEPTION_DATE,"SysDateTimePick32",DTS_LONGDATEFORMAT | DTS_UPDOWN | WS_TABSTOP,7,20,186,14
    DEFPUSHBUTTON   "OK",IDOK,89,49,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,143,49,50,14
END
)rc";
} // namespace

// Gives back the id it was passed, unchecked, once the registration has been done. Returning it
// lets the call stand in a constructor's initialiser list, where no separate statement could run
// ahead of the base class.
UINT AutomationDialogTemplate(UINT id) {
    static std::once_flag once;
    // Later calls skip the lambda, and a thread that arrives while it runs waits for it to finish.
    // If it throws, the flag stays unset and the next call runs the whole lambda again.
    std::call_once(once, [] {
        // All six dialogs are handed over together, so whichever window is built first registers
        // the others as well.
        RegisterDialogTemplates(kTemplates, kIds);
        // The commands sit one level down, under "Automation", because CAutomationDlg fetches them
        // with GetSubMenu(0). PrepareTrayMenu and OnTrayCommand find them by id, not by position.
        // The Start text is just the initial one: PrepareTrayMenu changes it to "&Pause Scheduler"
        // while the scheduler is on.
        RegisterMenuTemplate(IDR_TRAY_MENU, {{0,
                                              "Automation",
                                              {{ID_TRAY_RUN_DEFAULT, "&Run Default Now", {}},
                                               {ID_TRAY_START_PAUSE, "&Start Scheduler", {}},
                                               {},
                                               {ID_TRAY_OPTIONS, "&Options", {}},
                                               {},
                                               {ID_TRAY_CLOSE, "&Close", {}}}}});
    });
    return id;
}

// A menu id can go through the dialog function because one registration covers both kinds.
// CAutomationDlg loads IDR_TRAY_MENU directly instead, which relies on its own constructor having
// called AutomationDialogTemplate first.
UINT AutomationTrayMenu() {
    return AutomationDialogTemplate(IDR_TRAY_MENU);
}

// Parses the text on every call and leaves the once flag alone, so it can be used whether or not a
// window has been built. The tray menu is not in the result, as it is no part of kTemplates.
std::vector<DialogTemplate> ParseAutomationDialogTemplates() {
    return ParseDialogTemplates(kTemplates, kIds);
}
