/*
 * Holds the templates of the e-mail setup window and the two test windows as resource text inside
 * the program. That text names its controls by symbol, and the id text beside it supplies the
 * numbers, so both are always handed over together. EmailDialogTemplate registers the set the
 * first time a dialog asks for an id, while ParseEmailDialogTemplates reads the same two texts
 * again for a caller that wants the parsed result.
 */
#include "Common/Ui/EmailDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {
// The text of EmailDialogIds.h, made by the build.
const char kEmailIds[] =
#include "Common/Ui/EmailDialogIds.h.inc"
    ;

// Positions and sizes are in dialog units, which scale with the font, and a combo box's height
// includes its dropped list. The order of the statements matters: it is the tab order, a label's
// access key leads to the control after it, and a radio group runs from one WS_GROUP to the next.
// IDC_MAIL_SAME_SENDER and IDC_MAIL_SENDER_PER_SITE occupy the same rectangle, so only one of them
// can usefully be visible. Both test windows share the address and log ids, but only IDD_TEST_SEND
// has IDC_TEST_AS_HTML.
const char kEmailTemplates[] = R"rc(
IDD_EMAIL_SETUP DIALOGEX 0, 0, 255, 284
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Email setup"
FONT 8, "MS Sans Serif"
BEGIN
    AUTORADIOBUTTON "Send emails using the system's &mail program (sendmail)",IDC_MAIL_SEND_MAPI,7,7,190,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Send emails using a SM&TP server",IDC_MAIL_SEND_SMTP,7,20,190,10
    PUSHBUTTON      "T&est",IDC_MAIL_TEST,200,7,48,14,WS_GROUP
    GROUPBOX        "SMTP settings:",IDC_STATIC,7,33,241,81
    LTEXT           "Ser&ver:",IDC_MAIL_SERVER_LABEL,13,46,40,8
    EDITTEXT        IDC_MAIL_SERVER,56,44,108,12,ES_AUTOHSCROLL
    LTEXT           "&Port:",IDC_MAIL_PORT_LABEL,172,46,20,8
    EDITTEXT        IDC_MAIL_PORT,196,44,45,12,ES_AUTOHSCROLL
    LTEXT           "Aut&hentication Type:",IDC_MAIL_AUTHENTICATION_LABEL,13,62,70,8
    COMBOBOX        IDC_MAIL_AUTHENTICATION,86,60,78,80,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    AUTOCHECKBOX    "SS&L",IDC_MAIL_SSL,196,61,45,10
    AUTOCHECKBOX    "&Username and password required:",IDC_MAIL_NEED_USER_NAME,13,76,200,10
    LTEXT           "U&sername:",IDC_STATIC,23,90,40,8
    EDITTEXT        IDC_MAIL_USER_NAME,66,88,70,12,ES_AUTOHSCROLL
    LTEXT           "Passwor&d:",IDC_STATIC,142,90,36,8
    EDITTEXT        IDC_MAIL_PASSWORD,180,88,61,12,ES_PASSWORD | ES_AUTOHSCROLL
    GROUPBOX        "Email sender information:",IDC_STATIC,7,118,241,92
    AUTORADIOBUTTON "Use s&ame sender settings for all sites",IDC_MAIL_SAME_SENDER,13,130,200,10,WS_GROUP | WS_TABSTOP
    AUTOCHECKBOX    "Use different sender details for ea&ch site",IDC_MAIL_SENDER_PER_SITE,13,130,200,10
    AUTORADIOBUTTON "Use different sender settings for each s&ite",IDC_MAIL_DIFFERENT_SENDER,13,142,200,10
    LTEXT           "Site:",IDC_MAIL_SITE_LABEL,23,158,20,8
    COMBOBOX        IDC_MAIL_SITE_LIST,46,156,118,100,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP
    PUSHBUTTON      "&Get settings",IDC_MAIL_GET_SETTINGS,170,155,71,14
    LTEXT           "Name of sende&r:",IDC_STATIC,13,176,64,8
    EDITTEXT        IDC_MAIL_SENDER_NAME,80,174,161,12,ES_AUTOHSCROLL
    LTEXT           "Email reply address&:",IDC_STATIC,13,192,64,8
    EDITTEXT        IDC_MAIL_REPLY_ADDRESS,80,190,161,12,ES_AUTOHSCROLL
    GROUPBOX        "Logging:",IDC_STATIC,7,214,241,44
    AUTOCHECKBOX    "Log emails se&nt",IDC_MAIL_LOG_EMAILS,13,226,80,10
    AUTOCHECKBOX    "Ne&w logfile each day",IDC_MAIL_LOG_PER_DAY,96,226,90,10
    PUSHBUTTON      "View l&og",IDC_MAIL_VIEW_LOG,191,224,50,14
    LTEXT           "Log&file:",IDC_STATIC,13,242,30,8
    EDITTEXT        IDC_MAIL_LOG_FILE,46,240,170,12,ES_AUTOHSCROLL
    PUSHBUTTON      "...",IDC_MAIL_BROWSE_LOG,221,239,20,14
    DEFPUSHBUTTON   "OK",IDOK,143,264,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,198,264,50,14
END

IDD_TEST_SEND DIALOGEX 0, 0, 360, 158
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Test Email Settings"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Send &test email to:",IDC_STATIC,7,7,120,8
    EDITTEXT        IDC_TEST_ADDRESS,7,18,291,12,ES_AUTOHSCROLL
    AUTOCHECKBOX    "Send as &HTML",IDC_TEST_AS_HTML,7,34,120,10
    DEFPUSHBUTTON   "&Send",IDOK,303,17,50,14
    LISTBOX         IDC_TEST_LOG,7,49,346,84,LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    PUSHBUTTON      "Cl&ose",IDCANCEL,303,137,50,14
END

IDD_LOCAL_TEST_SEND DIALOGEX 0, 0, 234, 146
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Test Email Template"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Send &test email to:",IDC_STATIC,7,7,120,8
    EDITTEXT        IDC_TEST_ADDRESS,7,18,165,12,ES_AUTOHSCROLL
    DEFPUSHBUTTON   "&Send",IDOK,177,17,50,14
    LISTBOX         IDC_TEST_LOG,7,37,220,84,LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    PUSHBUTTON      "Cl&ose",IDCANCEL,177,125,50,14
END
)rc";
} // namespace

// Returns the id unchanged, so that a constructor can wrap the id it passes to its base class and
// have the templates registered before the window is created. The id is not checked against the
// set.
UINT EmailDialogTemplate(UINT id) {
    static std::once_flag once;
    // One call registers all three templates, whichever id was asked for. Threads that arrive
    // together wait for the first, and if registration throws, the next call tries again.
    std::call_once(once, [] { RegisterDialogTemplates(kEmailTemplates, kEmailIds); });
    return id;
}

// Does not depend on the once flag, so it works before or after registration, and parses anew at
// each call.
std::vector<DialogTemplate> ParseEmailDialogTemplates() {
    return ParseDialogTemplates(kEmailTemplates, kEmailIds);
}
