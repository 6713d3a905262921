/*
 * Keeps dialog layouts as resource script text and registers them at run time together with the id
 * definitions they use. A window class passes its template id through ChannelsDialogTemplate in
 * its constructor's initializer list; the first such call registers both texts, and later calls
 * only hand the id back. The symbols in the layouts are resolved from the text of the ids header,
 * and the window classes compile against that same header, which keeps the numbers equal on both
 * sides.
 */
#include "Main/Ui/channels/ChannelsDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {
// The text of ChannelsDialogIds.h, made by the build.
const char kIds[] =
#include "Main/Ui/channels/ChannelsDialogIds.h.inc"
    ;

// A symbol used here needs its #define line in the ids header. Statement order is also tab order,
// and the & letter of an LTEXT moves the focus to the next control that accepts it, so a label has
// to stay directly ahead of its field. ES_NUMBER only limits typing to digits; the range "1 to 50"
// in the texts is enforced by the OnOK of the custom value and eBay windows, so text and check
// must change together. IDC_CUSTNUM_LABEL has SS_NOPREFIX because its text is set at run time and
// an & in it must show as it is.
const char kTemplates[] = R"rc(
IDD_OSCOMMERCE_OPTIONS DIALOGEX 0, 0, 260, 96
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Options"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Status of a paid &order:",IDC_STATIC,7,9,80,8
    EDITTEXT        IDC_OSCOPT_PAID_STATUS,90,7,163,12,ES_AUTOHSCROLL
    LTEXT           "&Tax model:",IDC_STATIC,7,27,80,8
    COMBOBOX        IDC_OSCOPT_TAX_MODEL,90,25,163,60,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    LTEXT           "&Dates in the file:",IDC_STATIC,7,45,80,8
    COMBOBOX        IDC_OSCOPT_DATE_FORMAT,90,43,163,60,CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    DEFPUSHBUTTON   "OK",IDOK,149,75,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,203,75,50,14
END

IDD_CUBECART_OPTIONS DIALOGEX 0, 0, 300, 148
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Options"
FONT 8, "MS Sans Serif"
BEGIN
    AUTOCHECKBOX    "&Split VAT out of the amounts for these countries:",IDC_CUBEOPT_SPLIT_VAT,7,7,286,10
    EDITTEXT        IDC_CUBEOPT_VAT_COUNTRIES,7,19,286,40,ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL
    AUTOCHECKBOX    "Do&n't split VAT for these delivery locations:",IDC_CUBEOPT_DONT_SPLIT,7,65,286,10
    EDITTEXT        IDC_CUBEOPT_DONT_SPLIT_LOCATIONS,7,77,286,12,ES_AUTOHSCROLL
    AUTOCHECKBOX    "The item price column holds a &unit price (multiply by the quantity)",IDC_CUBEOPT_QTY_ADJUST,7,97,286,10
    DEFPUSHBUTTON   "OK",IDOK,189,127,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,243,127,50,14
END

IDD_EBAY_OPTIONS DIALOGEX 0, 0, 300, 226
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Options"
FONT 8, "MS Sans Serif"
BEGIN
    AUTOCHECKBOX    "&Split VAT out of the amounts for these countries:",IDC_EBAYOPT_SPLIT_VAT,7,7,286,10
    EDITTEXT        IDC_EBAYOPT_VAT_COUNTRIES,7,19,286,40,ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL
    AUTOCHECKBOX    "Do&n't split VAT for these delivery locations:",IDC_EBAYOPT_DONT_SPLIT,7,65,286,10
    EDITTEXT        IDC_EBAYOPT_DONT_SPLIT_LOCATIONS,7,77,286,12,ES_AUTOHSCROLL
    AUTOCHECKBOX    "The Custom &Label is the line's SKU",IDC_EBAYOPT_CUSTOM_SKU,7,97,286,10
    LTEXT           "Otherwise the first line's label goes to &custom value (1 to 50):",IDC_STATIC,7,113,230,8
    EDITTEXT        IDC_EBAYOPT_CUSTOM_FIELD,243,111,50,12,ES_AUTOHSCROLL | ES_NUMBER
    AUTOCHECKBOX    "Add the seller's or the buyer's &User ID to the sales number",IDC_EBAYOPT_ADD_USER_ID,7,131,286,10
    AUTOCHECKBOX    "Store the order's c&urrency code in custom value:",IDC_EBAYOPT_STORE_CURRENCY,7,149,230,10
    EDITTEXT        IDC_EBAYOPT_STORE_CURRENCY_ID,243,147,50,12,ES_AUTOHSCROLL | ES_NUMBER
    AUTOCHECKBOX    "&Protect double quotes inside the fields",IDC_EBAYOPT_CHECK_QUOTES,7,167,286,10
    DEFPUSHBUTTON   "OK",IDOK,189,205,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,243,205,50,14
END
IDD_CUSTOM_NUMBER DIALOGEX 0, 0, 220, 70
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Custom Value"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "",IDC_CUSTNUM_LABEL,7,7,206,8,SS_NOPREFIX
    LTEXT           "&Custom value (1 to 50):",IDC_STATIC,7,27,100,8
    EDITTEXT        IDC_CUSTNUM_NUMBER,163,25,50,12,ES_AUTOHSCROLL | ES_NUMBER
    DEFPUSHBUTTON   "OK",IDOK,109,49,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,163,49,50,14
END
IDD_AMAZONSC_OPTIONS DIALOGEX 0, 0, 300, 180
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Options"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "&Gift messages go to custom value (1 to 50):",IDC_STATIC,7,9,230,8
    EDITTEXT        IDC_AMZOPT_CUSTOM_NUM,243,7,50,12,ES_AUTOHSCROLL | ES_NUMBER
    AUTOCHECKBOX    "Add each item's s&hipping into its price",IDC_AMZOPT_ADD_SHIPPING,7,27,286,10
    AUTOCHECKBOX    "Copy the &town into an empty address line 3",IDC_AMZOPT_ADDRESS_LINE3,7,43,286,10
    AUTOCHECKBOX    "&Split VAT out of the amounts for these countries:",IDC_AMZOPT_SPLIT_VAT,7,61,286,10
    EDITTEXT        IDC_AMZOPT_VAT_COUNTRIES,7,73,286,40,ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL
    AUTOCHECKBOX    "Do&n't split VAT for these delivery locations:",IDC_AMZOPT_NO_SPLIT,7,119,286,10
    EDITTEXT        IDC_AMZOPT_NO_SPLIT_LOCATIONS,7,131,286,12,ES_AUTOHSCROLL
    DEFPUSHBUTTON   "OK",IDOK,189,159,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,243,159,50,14
END
)rc";
} // namespace

// Gives the id back unchanged so that the call can stand as the argument of the CDialog base
// constructor, which puts the registration ahead of the base's first use of the id. For example,
// ChannelsDialogTemplate(IDD_OSCOMMERCE_OPTIONS) registers the templates if that has not been done
// yet and returns 217. The id is not looked up here, so an id without a template passes through as
// well.
UINT ChannelsDialogTemplate(UINT id) {
    static std::once_flag once;
    // Callers that arrive during the first registration wait until it has finished. If the
    // registration throws, the flag stays unset and the next window built tries again.
    std::call_once(once, [] { RegisterDialogTemplates(kTemplates, kIds); });
    return id;
}
