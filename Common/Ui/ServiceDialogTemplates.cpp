/*
 * Keeps a set of dialog templates as resource-script text and registers them when the first of
 * their windows is built. The symbolic ids in that text are resolved from the text of the same
 * header the window classes include, so a new control needs its #define there before a template
 * can name it. The progress templates share IDC_PROGRESS_TEXT and IDC_PROGRESS_BUTTON, so code
 * that uses these two controls works with each of them. In the program chooser the two radio
 * buttons must keep their order, and WS_GROUP on the check box ends their group.
 */
#include "Common/Ui/ServiceDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {

// The text of ServiceDialogIds.h, made by the build.
const char kServiceIds[] =
#include "Common/Settings/ServiceDialogIds.h.inc"
    ;

// 158 is named by callers but was never part of the program: a window asked for with it is not made.
const char kServiceTemplates[] = R"rc(
IDD_DOWNLOAD_PROGRESS DIALOGEX 0, 0, 220, 50
STYLE DS_MODALFRAME | DS_SETFOREGROUND | WS_POPUP | WS_BORDER
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON   "OK",IDOK,85,32,50,14,NOT WS_VISIBLE
    LTEXT           "",IDC_PROGRESS_TEXT,7,7,206,18
    PUSHBUTTON      "",IDC_PROGRESS_BUTTON,7,32,50,14,NOT WS_VISIBLE
    PUSHBUTTON      "",IDC_PROGRESS_SECOND_BUTTON,163,32,50,14,NOT WS_VISIBLE
    CONTROL         "",IDC_PROGRESS_BAR,"msctls_progress32",WS_BORDER | PBS_SMOOTH,7,30,206,12
END

IDD_PROGRESS DIALOGEX 0, 0, 220, 64
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Please wait"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",IDC_PROGRESS_TEXT,7,7,206,30
    PUSHBUTTON      "",IDC_PROGRESS_BUTTON,7,43,70,14
    DEFPUSHBUTTON   "OK",IDOK,163,43,50,14
END

IDD_PROGRESS_SMALL DIALOGEX 0, 0, 220, 56
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Please wait"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",IDC_PROGRESS_TEXT,7,7,206,24
    PUSHBUTTON      "",IDC_PROGRESS_BUTTON,85,36,50,14
END

IDD_PROGRESS_WIDE DIALOGEX 0, 0, 260, 80
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Please wait"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",IDC_PROGRESS_TEXT,7,7,246,48
    PUSHBUTTON      "",IDC_PROGRESS_BUTTON,105,60,50,14
END

IDD_ASSISTANT_MESSAGE DIALOGEX 0, 0, 260, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION ""
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",IDC_MESSAGE_TEXT,0,0,260,84,SS_NOPREFIX
    AUTOCHECKBOX    "&Don't show this message again",IDC_DONT_SHOW_AGAIN,7,96,130,10
    PUSHBUTTON      "&Yes",IDCANCEL,149,94,50,14
    DEFPUSHBUTTON   "&Close",IDOK,203,94,50,14
END

IDD_MANAGE_MESSAGES DIALOGEX 0, 0, 300, 220
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Manage assistant messages"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "&Messages displayed:",IDC_MESSAGES_GROUP,7,7,286,140
    CONTROL         "",IDC_MESSAGE_LIST,"SysListView32",LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,14,19,272,104
    PUSHBUTTON      "&Show all",IDC_SHOW_ALL,14,128,60,14
    PUSHBUTTON      "&Don't show all",IDC_SHOW_NONE,78,128,60,14
    LTEXT           "Untick a message to stop it being shown again.",IDC_MESSAGES_NOTE,7,152,286,10
    AUTORADIOBUTTON "Co&ntinue to display assistant messages",IDC_KEEP_SHOWING_MESSAGES,7,166,200,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Do not show any more assistant messages",IDC_SHOW_NO_MESSAGES,7,179,200,10
    DEFPUSHBUTTON   "OK",IDOK,189,199,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,243,199,50,14
END

IDD_SELECT_PROGRAM DIALOGEX 0, 0, 260, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Select program to edit email message"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "",IDC_PROGRAM_FRAME,"Static",SS_ETCHEDFRAME,7,7,246,62
    AUTORADIOBUTTON "&Open the file using the default program",IDC_DEFAULT_PROGRAM,14,13,220,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "O&pen the file using another program",IDC_OTHER_PROGRAM,14,27,220,10
    EDITTEXT        IDC_PROGRAM,24,42,200,14,ES_AUTOHSCROLL
    PUSHBUTTON      "...",IDC_PROGRAM_BROWSE,228,42,18,14
    AUTOCHECKBOX    "&Don't show this dialog again",IDC_DONT_ASK_AGAIN,7,78,130,10,WS_GROUP | WS_TABSTOP
    DEFPUSHBUTTON   "OK",IDOK,149,79,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,203,79,50,14
END
)rc";

} // namespace

// The argument of a base-class initialiser is evaluated before the base constructor runs, so the
// templates are registered by the time the base dialog receives the id. CSelectProgramDlg, for
// instance, passes IDD_SELECT_PROGRAM: the first such call registers the whole set, later ones
// only hand their id back. The id is not checked against the set.
UINT UseServiceDialogTemplate(UINT id) {
    static std::once_flag once;
    // Threads that arrive during the first registration wait here until it is finished, so none
    // gets its id back too early. If the registration throws, the flag stays unset and the next
    // call tries again.
    std::call_once(once, [] { RegisterDialogTemplates(kServiceTemplates, kServiceIds); });
    return id;
}

// Works whether or not the set has been registered and does not touch the once flag. Each call
// parses the text again, so the caller gets a vector of its own.
std::vector<DialogTemplate> ParseServiceDialogTemplates() {
    return ParseDialogTemplates(kServiceTemplates, kServiceIds);
}
