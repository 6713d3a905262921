/*
 * Holds the layouts of the six wizard pages as resource-script text and turns them into dialog
 * templates at run time. Two texts travel together: the script, which names its dialogs and
 * controls by symbol, and the id header's text, which gives those symbols their numbers.
 * WizardDialogTemplate registers the pair once per process and is meant to be called before a
 * dialog with one of these ids is created. ParseWizardDialogTemplates reads the same pair but
 * returns the parsed templates to its caller. The generated id text is included inside an
 * initialiser, so it must consist of string literals.
 */
#include "Main/Ui/mail/WizardDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {
// The text of WizardDialogIds.h, made by the build.
const char kWizardIds[] =
#include "Main/Ui/mail/WizardDialogIds.h.inc"
    ;

// Positions are x, y, width and height in dialog units: the company name field starts at 65 and is
// 245 wide, so it ends at 310, 7 short of the 317 page width. Control order matters for the radio
// buttons, because a group runs from one WS_GROUP to the next. Without WS_GROUP on
// IDC_WIZ_TPL_PACK_STAT0, choosing a packing list style would clear the invoice style. A
// drop-down's height includes its open list, hence 120 for a one-line box. Many labels share
// IDC_STATIC, so a label that code must find needs an id of its own.
const char kWizardTemplates[] = R"rc(
IDD_WIZ_INTRO DIALOGEX 0, 0, 317, 193
STYLE WS_CHILD | WS_CAPTION
CAPTION "Quick Setup Wizard"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Welcome to the Quick Setup Wizard",IDC_WIZ_INTRO_LABEL1,7,7,303,20
    LTEXT           "This wizard sets up your company details, the documents you print, how e-mail is sent and the order tracking pages.",IDC_WIZ_INTRO_LABEL2,7,35,303,40
END

IDD_WIZ_COMPANY DIALOGEX 0, 0, 317, 155
STYLE WS_CHILD | WS_CAPTION
CAPTION "Quick Setup Wizard"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Company name:",5580,7,9,55,8
    EDITTEXT        IDC_WIZ_CO_COMPANY,65,7,245,12,ES_AUTOHSCROLL
    LTEXT           "Contact name:",5581,7,25,55,8
    EDITTEXT        IDC_WIZ_CO_CONTACT,65,23,90,12,ES_AUTOHSCROLL
    LTEXT           "Address line 1:",5582,7,41,55,8
    EDITTEXT        IDC_WIZ_CO_ADDRESS1,65,39,90,12,ES_AUTOHSCROLL
    LTEXT           "Address line 2:",5583,7,57,55,8
    EDITTEXT        IDC_WIZ_CO_ADDRESS2,65,55,90,12,ES_AUTOHSCROLL
    LTEXT           "Address line 3:",5584,7,73,55,8
    EDITTEXT        IDC_WIZ_CO_ADDRESS3,65,71,90,12,ES_AUTOHSCROLL
    LTEXT           "Address line 4:",5585,7,89,55,8
    EDITTEXT        IDC_WIZ_CO_ADDRESS4,65,87,90,12,ES_AUTOHSCROLL
    LTEXT           "County:",5586,7,105,55,8
    EDITTEXT        IDC_WIZ_CO_COUNTY,65,103,90,12,ES_AUTOHSCROLL
    LTEXT           "Postcode:",5587,7,121,55,8
    EDITTEXT        IDC_WIZ_CO_POSTCODE,65,119,90,12,ES_AUTOHSCROLL
    LTEXT           "Country:",5588,162,25,50,8
    EDITTEXT        IDC_WIZ_CO_COUNTRY,215,23,95,12,ES_AUTOHSCROLL
    LTEXT           "Phone:",5589,162,41,50,8
    EDITTEXT        IDC_WIZ_CO_PHONE,215,39,95,12,ES_AUTOHSCROLL
    LTEXT           "Fax:",5590,162,57,50,8
    EDITTEXT        IDC_WIZ_CO_FAX,215,55,95,12,ES_AUTOHSCROLL
    LTEXT           "E-mail:",5591,162,73,50,8
    EDITTEXT        IDC_WIZ_CO_EMAIL,215,71,95,12,ES_AUTOHSCROLL
    LTEXT           "Web site:",5592,162,89,50,8
    EDITTEXT        IDC_WIZ_CO_WEBSITE,215,87,95,12,ES_AUTOHSCROLL
    LTEXT           "VAT number:",5593,162,105,50,8
    EDITTEXT        IDC_WIZ_CO_VAT,215,103,95,12,ES_AUTOHSCROLL
    LTEXT           "Registration:",5594,162,121,50,8
    EDITTEXT        IDC_WIZ_CO_REG,215,119,95,12,ES_AUTOHSCROLL
    LTEXT           "Seller ID:",5595,162,137,50,8
    EDITTEXT        IDC_WIZ_CO_SELLERID,215,135,95,12,ES_AUTOHSCROLL
END

IDD_WIZ_TEMPLATES DIALOGEX 0, 0, 317, 190
STYLE WS_CHILD | WS_CAPTION
CAPTION "Quick Setup Wizard"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Invoice printer:",IDC_STATIC,7,9,75,8
    COMBOBOX        IDC_WIZ_TPL_INV_PRINTER,85,7,140,120,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    AUTORADIOBUTTON "Standard",IDC_WIZ_TPL_INV_STAT0,85,23,60,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Document wallets",IDC_WIZ_TPL_INV_STAT1,147,23,75,10
    AUTORADIOBUTTON "Label stationery",IDC_WIZ_TPL_INV_STAT2,225,23,75,10
    LTEXT           "Packing list printer:",IDC_STATIC,7,41,75,8
    COMBOBOX        IDC_WIZ_TPL_PACK_PRINTER,85,39,140,120,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    AUTORADIOBUTTON "Standard",IDC_WIZ_TPL_PACK_STAT0,85,55,60,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Document wallets",IDC_WIZ_TPL_PACK_STAT1,147,55,75,10
    AUTORADIOBUTTON "Label stationery",IDC_WIZ_TPL_PACK_STAT2,225,55,75,10
    LTEXT           "PDF folder:",IDC_STATIC,7,73,75,8
    EDITTEXT        IDC_WIZ_TPL_PDF_FOLDER,85,71,180,12,ES_AUTOHSCROLL
    PUSHBUTTON      "...",IDC_WIZ_TPL_PDF_BROWSE,268,71,20,12
    AUTOCHECKBOX    "Put a &Printed Postage Impression (PPI) on the labels",IDC_WIZ_TPL_USE_PPI,7,93,250,10
    LTEXT           "PPI number:",IDC_STATIC,17,109,60,8
    EDITTEXT        IDC_WIZ_TPL_PPI_NUMBER,85,107,80,12,ES_AUTOHSCROLL
    COMBOBOX        IDC_WIZ_TPL_PPI_CLASS,170,107,100,100,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    AUTOCHECKBOX    "Put your &logo on the labels",IDC_WIZ_TPL_USE_LOGO,7,127,250,10
    LTEXT           "Logo picture:",IDC_STATIC,17,143,60,8
    EDITTEXT        IDC_WIZ_TPL_LOGO_FILE,85,141,180,12,ES_AUTOHSCROLL
    PUSHBUTTON      "...",IDC_WIZ_TPL_LOGO_BROWSE,268,141,20,12
    LTEXT           "More about the stationery",IDC_WIZ_TPL_LINK1,7,166,140,8
    LTEXT           "More about the label pictures",IDC_WIZ_TPL_LINK2,160,166,140,8
END

IDD_WIZ_EMAIL DIALOGEX 0, 0, 317, 160
STYLE WS_CHILD | WS_CAPTION
CAPTION "Quick Setup Wizard"
FONT 8, "MS Sans Serif"
BEGIN
    AUTORADIOBUTTON "Send through the default &mail program",IDC_WIZ_MAIL_MAPI,7,7,200,10,WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "Send through an &SMTP server",IDC_WIZ_MAIL_SMTP,7,19,200,10
    LTEXT           "Host:",IDC_STATIC,17,37,50,8
    EDITTEXT        IDC_WIZ_MAIL_HOST,70,35,140,12,ES_AUTOHSCROLL
    LTEXT           "Port:",IDC_STATIC,217,37,20,8
    EDITTEXT        IDC_WIZ_MAIL_PORT,240,35,40,12,ES_AUTOHSCROLL
    LTEXT           "Sender name:",IDC_STATIC,17,53,50,8
    EDITTEXT        IDC_WIZ_MAIL_NAME,70,51,210,12,ES_AUTOHSCROLL
    LTEXT           "Reply address:",IDC_STATIC,17,69,50,8
    EDITTEXT        IDC_WIZ_MAIL_REPLY,70,67,210,12,ES_AUTOHSCROLL
    AUTOCHECKBOX    "The server needs a &user name and password",IDC_WIZ_MAIL_NEED_UNAME,17,85,200,10
    LTEXT           "User name:",IDC_STATIC,27,101,45,8
    EDITTEXT        IDC_WIZ_MAIL_USERNAME,75,99,100,12,ES_AUTOHSCROLL
    LTEXT           "Password:",IDC_STATIC,27,117,45,8
    EDITTEXT        IDC_WIZ_MAIL_PASSWORD,75,115,100,12,ES_AUTOHSCROLL | ES_PASSWORD
    AUTOCHECKBOX    "Use SS&L",IDC_WIZ_MAIL_SSL,17,133,100,10
    PUSHBUTTON      "Send a &test e-mail...",IDC_WIZ_MAIL_TEST,200,131,80,14
END

IDD_WIZ_TRACKING DIALOGEX 0, 0, 317, 190
STYLE WS_CHILD | WS_CAPTION
CAPTION "Quick Setup Wizard"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "The web site below was made from your company's web site.",IDC_WIZ_TRK_LABEL1,7,7,303,10
    LTEXT           "FTP server:",IDC_STATIC,7,25,60,8
    EDITTEXT        IDC_WIZ_TRK_SERVER,70,23,200,12,ES_AUTOHSCROLL
    AUTOCHECKBOX    "&Passive FTP",IDC_WIZ_TRK_PASSIVE,70,38,100,10
    LTEXT           "User name:",IDC_STATIC,7,53,60,8
    EDITTEXT        IDC_WIZ_TRK_USERNAME,70,51,120,12,ES_AUTOHSCROLL
    LTEXT           "Password:",IDC_STATIC,7,69,60,8
    EDITTEXT        IDC_WIZ_TRK_PASSWORD,70,67,120,12,ES_AUTOHSCROLL | ES_PASSWORD
    LTEXT           "FTP directory:",IDC_STATIC,7,85,60,8
    EDITTEXT        IDC_WIZ_TRK_DIRECTORY,70,83,200,12,ES_AUTOHSCROLL
    LTEXT           "Web site:",IDC_STATIC,7,101,60,8
    EDITTEXT        IDC_WIZ_TRK_WEBSITE,70,99,200,12,ES_AUTOHSCROLL
    LTEXT           "",IDC_WIZ_TRK_LABEL2,7,117,303,40
    PUSHBUTTON      "&HTML for your web page...",IDC_WIZ_TRK_LINK,7,163,110,14
END

IDD_WIZ_COMPLETION DIALOGEX 0, 0, 317, 193
STYLE WS_CHILD | WS_CAPTION
CAPTION "Quick Setup Wizard"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "The wizard is complete. Press Finish to start using the program.",IDC_WIZ_DONE_TEXT,7,7,303,20
    LTEXT           "Assistant messages explain each window the first time it opens.",IDC_WIZ_DONE_NOTICE,7,35,303,30
    AUTOCHECKBOX    "&Show assistant messages",IDC_WIZ_DONE_MESSAGES,7,75,200,10
END
)rc";
} // namespace

// Returns the id it was given, unchanged, so the call can stand wherever the id is wanted, even in
// a base-class initialiser, and the templates are registered before the base sees the id. The id
// plays no part in the registration: the first call registers all six pages whichever one it asks
// for, and an id that is not in the script comes back just the same.
UINT WizardDialogTemplate(UINT id) {
    static std::once_flag once;
    // Threads that arrive while the first call is still registering wait for it, so none returns
    // an id before its template is there. If the registration throws, the flag stays unset and the
    // next call tries again. Both texts are constant arrays, ready before any code runs, so this
    // also works when called during static initialisation.
    std::call_once(once, [] { RegisterDialogTemplates(kWizardTemplates, kWizardIds); });
    return id;
}

// Parses the script afresh on each call and returns the result by value, so the caller may keep or
// change its copy. It does not touch the once flag, so it works before or after
// WizardDialogTemplate, and calling it does not stand in for that function's registration. Both
// functions pass the same two arrays, so an edit to the script or to the ids reaches the
// registered templates and the parsed ones alike.
std::vector<DialogTemplate> ParseWizardDialogTemplates() {
    return ParseDialogTemplates(kWizardTemplates, kWizardIds);
}
