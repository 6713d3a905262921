/*
 * Keeps the templates of the site and order database windows as resource-script text and registers
 * the whole set when the first of them is asked for. Names in the text are resolved from the text
 * of SitesDialogIds.h, the header the window classes also include, so a template and its class
 * cannot disagree about a control's number. SitesDialogTemplate passes its id through for use in a
 * constructor, while ParseSitesDialogTemplates reads the same two texts without registering
 * anything.
 */
#include "Common/Ui/SitesDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {
// The text of SitesDialogIds.h, made by the build.
const char kIds[] =
#include "Common/Ui/SitesDialogIds.h.inc"
    ;

// The classes rely on several details here. IDC_SITES_LOCAL must stay ahead of IDC_SITES_OTHER,
// which has no WS_GROUP of its own, because DDX_Radio numbers the buttons of the group in order: 0
// for local, 1 for other. IDD_SITES has WS_THICKFRAME because its class is a CResizableDialog.
// Both name dialogs use IDC_SITE_NAME for one shared exchange. The restore text has its own id,
// unlike the plain labels with IDC_STATIC, since CRestoreDlg subclasses it. The height of 120 on
// the combo boxes includes the dropped-down list.
const char kTemplates[] = R"rc(
IDD_ENTERPRISE_LOGIN DIALOGEX 0, 0, 222, 116
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Enterprise Login Details:"
FONT 8, "MS Sans Serif"
BEGIN
    AUTORADIOBUTTON "Use &Windows/NT security",IDC_LOGIN_WINDOWS,7,7,200,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Use &SQL Server Login details:",IDC_LOGIN_SQL,7,21,200,10
    LTEXT           "&Username:",IDC_LOGIN_USER_LABEL,20,39,50,8
    EDITTEXT        IDC_LOGIN_USER,75,37,140,12,ES_AUTOHSCROLL
    LTEXT           "&Password:",IDC_LOGIN_PASSWORD_LABEL,20,57,50,8
    EDITTEXT        IDC_LOGIN_PASSWORD,75,55,140,12,ES_AUTOHSCROLL | ES_PASSWORD
    DEFPUSHBUTTON   "OK",IDOK,111,95,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,165,95,50,14
END

IDD_SITE_NAME DIALOGEX 0, 0, 200, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "New Site"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "&Name of the new site:",IDC_STATIC,7,9,80,8
    EDITTEXT        IDC_SITE_NAME,90,7,103,12,ES_AUTOHSCROLL
    DEFPUSHBUTTON   "OK",IDOK,89,39,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,143,39,50,14
END

IDD_SITE_NAME2 DIALOGEX 0, 0, 200, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Rename Site"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "&New name of the site:",IDC_STATIC,7,9,80,8
    EDITTEXT        IDC_SITE_NAME,90,7,103,12,ES_AUTOHSCROLL
    DEFPUSHBUTTON   "OK",IDOK,89,39,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,143,39,50,14
END

IDD_SITES DIALOGEX 0, 0, 260, 130
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Sites"
FONT 8, "MS Sans Serif"
BEGIN
    AUTORADIOBUTTON "&Sites of this installation",IDC_SITES_LOCAL,7,7,200,10,WS_GROUP | WS_TABSTOP
    COMBOBOX        IDC_SITES_LOCAL_LIST,20,20,130,120,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    PUSHBUTTON      "&New...",IDC_SITES_CREATE,155,19,30,14
    PUSHBUTTON      "&Rename...",IDC_SITES_RENAME,188,19,38,14
    PUSHBUTTON      "&Delete",IDC_SITES_DELETE,229,19,26,14
    AUTORADIOBUTTON "Sites of &another installation:",IDC_SITES_OTHER,7,42,200,10
    EDITTEXT        IDC_SITES_LOCATION,20,55,190,12,ES_AUTOHSCROLL
    PUSHBUTTON      "&Browse...",IDC_SITES_BROWSE,214,54,40,14
    COMBOBOX        IDC_SITES_REMOTE_LIST,20,72,130,120,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    DEFPUSHBUTTON   "OK",IDOK,149,109,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,203,109,50,14
END

IDD_REPAIR DIALOGEX 0, 0, 300, 206
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Compact and Repair"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX        "Order database",IDC_STATIC,7,7,286,64
    LTEXT           "Customers:",IDC_STATIC,14,21,50,8
    LTEXT           "",IDC_REPAIR_CUSTOMERS,66,21,70,8
    LTEXT           "Orders:",IDC_STATIC,14,35,50,8
    LTEXT           "",IDC_REPAIR_ORDERS,66,35,70,8
    LTEXT           "Products:",IDC_STATIC,14,49,50,8
    LTEXT           "",IDC_REPAIR_PRODUCTS,66,49,70,8
    LTEXT           "Size:",IDC_STATIC,150,21,60,8
    LTEXT           "",IDC_REPAIR_SIZE,212,21,76,8
    LTEXT           "Database version:",IDC_STATIC,150,37,60,8
    PUSHBUTTON      "",IDC_REPAIR_LEVEL,212,34,40,14
    PUSHBUTTON      "&Compact and Repair",IDC_REPAIR_COMPACT,7,78,90,14
    LTEXT           "Backs the database up into a zip in its folder, then repairs and compacts it.",IDC_STATIC,104,78,189,16
    LISTBOX         IDC_REPAIR_LOG,7,98,286,80,LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP
    DEFPUSHBUTTON   "Close",IDOK,243,185,50,14
END

IDD_RESTORE DIALOGEX 0, 0, 262, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Restore Database"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "The site's order database is replaced by the one in this file: a backup zip or an order database file. The database it replaces is kept in the site's folder.",IDC_RESTORE_INFO,7,7,248,28,SS_SUNKEN
    LTEXT           "&Restore from:",IDC_STATIC,7,45,60,8
    EDITTEXT        IDC_RESTORE_FILE,7,56,192,14,ES_AUTOHSCROLL
    PUSHBUTTON      "&Browse...",IDC_RESTORE_BROWSE,205,56,50,14
    DEFPUSHBUTTON   "OK",IDOK,150,79,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,205,79,50,14
END
)rc";
} // namespace

// Called inside the constructor's initialiser list, so registration comes before the base dialog
// gets the id. Opening the rename dialog first, for example, registers all the templates and
// returns IDD_SITE_NAME2; a later IDD_RESTORE call only returns its id.
UINT SitesDialogTemplate(UINT id) {
    static std::once_flag once;
    // Concurrent first callers wait until the registration is complete; if it throws, the next
    // call runs it again.
    std::call_once(once, [] { RegisterDialogTemplates(kTemplates, kIds); });
    return id;
}

// Independent of the once flag, so it can be called before or after registration.
std::vector<DialogTemplate> ParseSitesDialogTemplates() {
    return ParseDialogTemplates(kTemplates, kIds);
}
