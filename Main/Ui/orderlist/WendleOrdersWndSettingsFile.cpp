// The order-list window's settings file commands (save and restore through the settings file
// window) and its generate-suppliers command.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/GenerateSuppliersDlg.h"
#include "Main/Ui/orders/SettingsFileDlg.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/MessageBox.h"

namespace {

constexpr char kSfErrorTitle[] = "Fennick Order Processing Error";
constexpr char kSfCaption[] = "Fennick Order Processing";

} // namespace

void CWendleOrdersWnd::OnSaveSettings() {
    RunReported(kSfErrorTitle, [&] {
        CSettingsFileDlg dialog(true, this);
        dialog.m_strSettingsFile = m_orders.GetBackupSettings().sSettingsFile;
        if (dialog.DoModal() != IDOK)
            return;
        if (dialog.m_strSettingsFile.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), "No settings file was given.", kSfCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The views as the window shows them now go into the file too.
        SaveListState();
        CString error;
        if (!m_orders.SaveSettingsToFile(dialog.m_strSettingsFile, error)) {
            MessageBoxA(GetSafeHwnd(), error, kSfCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        ShowMessage("The settings were saved to " + dialog.m_strSettingsFile);
    });
}

void CWendleOrdersWnd::OnRestoreSettings() {
    RunReported(kSfErrorTitle, [&] {
        CSettingsFileDlg dialog(false, this);
        dialog.m_strSettingsFile = m_orders.GetBackupSettings().sSettingsFile;
        if (dialog.DoModal() != IDOK)
            return;
        if (dialog.m_strSettingsFile.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), "No settings file was given.", kSfCaption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        const CString question = "Restore the settings from " + dialog.m_strSettingsFile +
                                 "?\n\nThe current settings and views are replaced, and the order list "
                                 "opens again with the restored ones.";
        if (MessageBoxA(GetSafeHwnd(), question, kSfCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        CString error;
        if (!m_orders.RestoreSettingsFromFile(dialog.m_strSettingsFile, error)) {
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
