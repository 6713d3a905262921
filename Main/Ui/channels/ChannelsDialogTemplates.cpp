#include "Main/Ui/channels/ChannelsDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {
// The text of ChannelsDialogIds.h, made by the build.
const char kIds[] =
#include "Main/Ui/channels/ChannelsDialogIds.h.inc"
    ;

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
)rc";
} // namespace

UINT ChannelsDialogTemplate(UINT id) {
    static std::once_flag once;
    std::call_once(once, [] { RegisterDialogTemplates(kTemplates, kIds); });
    return id;
}
