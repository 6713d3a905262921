#include "Common/Ui/ServiceDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

namespace {

// 158 is named by callers but was never part of the program: a window asked for with it is not made.
const char kTemplates[] = R"rc(
178 DIALOGEX 0, 0, 220, 50
STYLE DS_MODALFRAME | DS_SETFOREGROUND | WS_POPUP | WS_BORDER
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON   "OK",IDOK,85,32,50,14,NOT WS_VISIBLE
    LTEXT           "",1174,7,7,206,18
    PUSHBUTTON      "",1175,7,32,50,14,NOT WS_VISIBLE
    PUSHBUTTON      "",1176,163,32,50,14,NOT WS_VISIBLE
    CONTROL         "",1302,"msctls_progress32",WS_BORDER | PBS_SMOOTH,7,30,206,12
END

400 DIALOGEX 0, 0, 220, 64
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Please wait"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",1174,7,7,206,30
    PUSHBUTTON      "",1175,7,43,70,14
    DEFPUSHBUTTON   "OK",IDOK,163,43,50,14
END

401 DIALOGEX 0, 0, 220, 56
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Please wait"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",1174,7,7,206,24
    PUSHBUTTON      "",1175,85,36,50,14
END

701 DIALOGEX 0, 0, 260, 80
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_THICKFRAME
CAPTION "Please wait"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",1174,7,7,246,48
    PUSHBUTTON      "",1175,105,60,50,14
END

500 DIALOGEX 0, 0, 260, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION ""
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",501,0,0,260,84,SS_NOPREFIX
    AUTOCHECKBOX    "&Don't show this message again",502,7,96,130,10
    PUSHBUTTON      "&Yes",IDCANCEL,149,94,50,14
    DEFPUSHBUTTON   "&Close",IDOK,203,94,50,14
END

700 DIALOGEX 0, 0, 300, 220
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Manage assistant messages"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "&Messages displayed:",1017,7,7,286,140
    CONTROL         "",1010,"SysListView32",LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,14,19,272,104
    PUSHBUTTON      "&Show all",1011,14,128,60,14
    PUSHBUTTON      "&Don't show all",1012,78,128,60,14
    LTEXT           "Untick a message to stop it being shown again.",1014,7,152,286,10
    AUTORADIOBUTTON "Co&ntinue to display assistant messages",1015,7,166,200,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Do not show any more assistant messages",1016,7,179,200,10
    DEFPUSHBUTTON   "OK",IDOK,189,199,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,243,199,50,14
END

300 DIALOGEX 0, 0, 260, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Select program to edit email message"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "",1154,"Static",SS_ETCHEDFRAME,7,7,246,62
    AUTORADIOBUTTON "&Open the file using the default program",1152,14,13,220,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "O&pen the file using another program",1153,14,27,220,10
    EDITTEXT        1119,24,42,200,14,ES_AUTOHSCROLL
    PUSHBUTTON      "...",1123,228,42,18,14
    AUTOCHECKBOX    "&Don't show this dialog again",1155,7,78,130,10,WS_GROUP | WS_TABSTOP
    DEFPUSHBUTTON   "OK",IDOK,149,79,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,203,79,50,14
END
)rc";

} // namespace

UINT UseServiceDialogTemplate(UINT id) {
    // Looked up each time: a test may have replaced or removed a template meanwhile.
    if (!FindDialogTemplate(178) || !FindDialogTemplate(300) || !FindDialogTemplate(500) ||
        !FindDialogTemplate(700))
        RegisterDialogTemplates(kTemplates);
    return id;
}
