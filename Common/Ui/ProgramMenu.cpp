/*
 * Shows a two-command popup menu and carries out the choice before returning. The command ids come
 * from the caller's ProgramMenu, and RunProgramMenuCommand can also be called directly with an id
 * from elsewhere.
 */
#include "Common/Ui/ProgramMenu.h"

#include "Common/Ui/MessageProcessing.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/Wnd.h"
#include "Platform/Win/MessageBox.h"

namespace {
// The program's own text, then the version, which a support question needs first.
CString ProgramAboutText(const ProgramMenu& menu) {
    return menu.aboutText + "\nVersion " VQ_VERSION;
}
} // namespace

void RunProgramMenuCommand(CWnd& owner, const ProgramMenu& menu, UINT id) {
    if (id == menu.manageId)
        ShowManageMessagesDlg();
    else if (id == menu.aboutId)
        MessageBoxA(owner.GetSafeHwnd(), ProgramAboutText(menu), menu.aboutTitle, MB_OK | MB_ICONINFORMATION);
}

void ShowProgramMenu(CWnd& owner, const ProgramMenu& menu, int x, int y) {
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, menu.manageId, "&Manage assistant messages...");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, menu.aboutId, menu.aboutItem);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a command; 0 means the
    // menu was dismissed, so nothing is run.
    if (const UINT chosen = popup.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, &owner))
        RunProgramMenuCommand(owner, menu, chosen);
}
