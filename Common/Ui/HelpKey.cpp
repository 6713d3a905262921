#include "Common/Ui/HelpKey.h"

#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/BaseWinApp.h"

void CHelpKey::ShowHelp(UINT helpId) {
    if (auto* application = dynamic_cast<CBaseWinApp*>(AfxGetApp()))
        application->WinHelp(HID_BASE_RESOURCE + helpId, HELP_CONTEXT);
    else
        // A program without the help-aware application (a tool, a test) still has the help pages.
        CHelpFileCheck().WinHelp(HID_BASE_RESOURCE + helpId, HELP_CONTEXT);
}
