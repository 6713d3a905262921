// The order-list window's settings file commands (save and restore through the settings file
// window) and its generate-suppliers command.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/GenerateSuppliersDlg.h"
#include "Main/Ui/orders/SettingsFileDlg.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/MessageBox.h"

#include <optional>

namespace {

constexpr char kSfErrorTitle[] = "Fennick Order Processing Error";
constexpr char kSfCaption[] = "Fennick Order Processing";

// The settings file window over the last file chosen: the file the user gave, or nothing when the
// window was cancelled or left empty (which it says).
std::optional<CString> AskSettingsFile(bool save, const CString& lastFile, CWnd* owner) {
    CSettingsFileDlg dialog(save, owner);
    dialog.m_strSettingsFile = lastFile;
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    if (dialog.m_strSettingsFile.IsEmpty()) {
        MessageBoxA(owner->GetSafeHwnd(), "No settings file was given.", kSfCaption,
                    MB_OK | MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    return dialog.m_strSettingsFile;
}

} // namespace

void CWendleOrdersWnd::OnSaveSettings() {
    RunReported(kSfErrorTitle, [&] {
        const std::optional<CString> file =
            AskSettingsFile(true, m_orders.GetBackupSettings().sSettingsFile, this);
        if (!file)
            return;
        FollowPostedSiteRenames();
        // The views as the window shows them now go into the file too.
        SaveListState();
        CString error;
        if (!m_orders.SaveSettingsToFile(*file, error)) {
            MessageBoxA(GetSafeHwnd(), error, kSfCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        ShowMessage("The settings were saved to " + *file);
    });
}

void CWendleOrdersWnd::OnRestoreSettings() {
    RunReported(kSfErrorTitle, [&] {
        const std::optional<CString> file =
            AskSettingsFile(false, m_orders.GetBackupSettings().sSettingsFile, this);
        if (!file)
            return;
        // Asked only once the file has passed its checks: a file that is no settings file is
        // refused without a question first.
        const auto confirm = [&] {
            const CString question = "Restore the settings from " + *file +
                                     "?\n\nThe current settings and views are replaced, and the order list "
                                     "opens again with the restored ones.";
            return MessageBoxA(GetSafeHwnd(), question, kSfCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
        };
        CString error;
        if (!m_orders.RestoreSettingsFromFile(*file, error, confirm)) {
            if (!error.IsEmpty())
                MessageBoxA(GetSafeHwnd(), error, kSfCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Ended here rather than closed: the close would save this window's settings over them.
        EndDialog(kSettingsRestoredResult);
    });
}

void CWendleOrdersWnd::OnGenerateSuppliers() {
    RunReported(kSfErrorTitle, [&] {
        // The window derives from every product of the site; it shows its own hint when done.
        RunGenerateSuppliers(this);
    });
}
