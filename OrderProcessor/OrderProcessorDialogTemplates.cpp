/*
 * Holds the dialog templates as resource text inside the program and turns them into templates at
 * run time. The text names its controls by the #define names, so it is read together with kIds,
 * the text of the same header that the window classes compile against.
 */
#include "OrderProcessor/OrderProcessorDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {
// The text of OrderProcessorDialogIds.h, made by the build.
const char kIds[] =
#include "OrderProcessor/OrderProcessorDialogIds.h.inc"
    ;

// Both file name forms use the same two control ids, so one base class can serve them. Their right
// margin is 7 units: the Cancel button ends at 193 + 50 = 243 of 250.
const char kTemplates[] = R"rc(
IDD_EXPORT_OPTIONS DIALOGEX 0, 0, 250, 62
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Export options"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "&File to export options to:",IDC_STATIC,7,7,236,8
    EDITTEXT        IDC_OPTIONS_FILE_NAME,7,18,212,12,ES_AUTOHSCROLL
    PUSHBUTTON      "...",IDC_OPTIONS_FILE_BROWSE,223,18,20,12
    DEFPUSHBUTTON   "Export",IDOK,139,41,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,193,41,50,14
END

IDD_IMPORT_OPTIONS DIALOGEX 0, 0, 250, 62
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Import options"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "&File to import options from:",IDC_STATIC,7,7,236,8
    EDITTEXT        IDC_OPTIONS_FILE_NAME,7,18,212,12,ES_AUTOHSCROLL
    PUSHBUTTON      "...",IDC_OPTIONS_FILE_BROWSE,223,18,20,12
    DEFPUSHBUTTON   "Import",IDOK,139,41,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,193,41,50,14
END

IDD_SELECT_HIGHLIGHT_COLOUR DIALOGEX 0, 0, 200, 180
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
CAPTION "Select colour"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "",IDC_HIGHLIGHT_COLOURS,"SysListView32",LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP,7,7,186,145
    DEFPUSHBUTTON   "OK",IDOK,143,159,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,89,159,50,14,NOT WS_VISIBLE
END
)rc";
} // namespace

// Handing the id back lets a constructor call this in its base class initialiser, so the templates
// are registered before the base class looks for one.
UINT OrderProcessorDialogTemplate(UINT id) {
    static std::once_flag once;
    std::call_once(once, [] { RegisterDialogTemplates(kTemplates, kIds); });
    return id;
}

std::vector<DialogTemplate> ParseOrderProcessorDialogTemplates() {
    return ParseDialogTemplates(kTemplates, kIds);
}
