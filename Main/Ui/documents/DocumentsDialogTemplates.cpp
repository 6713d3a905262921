/*
 * Holds the dialog text of the macros page and passes it, with the id definitions, to the template
 * code. DocumentsDialogTemplate registers both on first use and returns its argument, so a window
 * can call it while initialising its base class.
 */
#include "Main/Ui/documents/DocumentsDialogTemplates.h"

#include "Platform/Ui/DialogTemplates.h"

#include <mutex>

namespace {
// The text of DocumentsDialogIds.h, made by the build.
const char kIds[] =
#include "Main/Ui/documents/DocumentsDialogIds.h.inc"
    ;

const char kTemplates[] = R"rc(
IDD_MACRO_OPTIONS DIALOGEX 0, 0, 380, 218
STYLE WS_CHILD | WS_CAPTION
CAPTION "Text Macros"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Your own texts and images for the documents. Put a macro's key into a template.",IDC_MACRO_INFO,7,7,366,18
    CONTROL         "",IDC_MACRO_LIST,"SysListView32",LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,7,28,366,183
END
)rc";
} // namespace

UINT DocumentsDialogTemplate(UINT id) {
    static std::once_flag once;
    // Later calls, from other threads too, skip the registration.
    std::call_once(once, [] { RegisterDialogTemplates(kTemplates, kIds); });
    return id;
}

std::vector<DialogTemplate> ParseDocumentsDialogTemplates() {
    return ParseDialogTemplates(kTemplates, kIds);
}
