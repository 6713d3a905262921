// The order-list window's part in the database backup and the close: the backup options window the
// orders object asks for, and the progress window over the close's save.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Ui/BackupDlg.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgressWindow.h"
#include "Main/orders/OrderWindowSettings.h"
#include "Main/orders/WendleOrdersDlg.h"

namespace {

constexpr char kCloseProgressCaption[] = "Fennick Order Processing";
// The same bar as the start's: it ends where the field catalogue's reading ends.
constexpr int kCloseProgressEnd = 523;

} // namespace

bool CWendleOrdersWnd::ChooseBackupOptions(COrderBackupSettings& settings) {
    CBackupDlg dialog(this);
    dialog.m_strFolder = settings.sDBBPath;
    dialog.m_nMode = static_cast<int>(settings.nDBMainMode);
    dialog.m_nDays = static_cast<int>(settings.nDBMainDays);
    dialog.m_bChangedOnly = settings.bDBMainChanged ? 1 : 0;
    dialog.m_bZip = settings.bDBMainZip ? 1 : 0;
    if (dialog.DoModal() != IDOK)
        return false;
    settings.sDBBPath = dialog.m_strFolder;
    settings.nDBMainMode = dialog.m_nMode;
    settings.nDBMainDays = dialog.m_nDays;
    settings.bDBMainChanged = dialog.m_bChangedOnly != 0;
    settings.bDBMainZip = dialog.m_bZip != 0;
    return true;
}

void CWendleOrdersWnd::BeginCloseSave() {
    EndCloseSave();
    m_pCloseProgress.reset(OpenProgressWindow(this, IDD_DOWNLOAD_PROGRESS,
                                              "Please wait while the current settings are saved", false,
                                              kCloseProgressCaption));
    m_pCloseProgress->SetProgressRange(kCloseProgressEnd, IDC_PROGRESS_BAR);
    // The views save steps the bar through the fields.
    g_pSaveProgress = m_pCloseProgress.get();
}

void CWendleOrdersWnd::EndCloseSave() {
    if (!m_pCloseProgress)
        return;
    if (g_pSaveProgress == m_pCloseProgress.get())
        g_pSaveProgress = nullptr;
    m_pCloseProgress->SetProgressPos(kCloseProgressEnd, IDC_PROGRESS_BAR);
    m_pCloseProgress->EndDialog(IDOK);
    m_pCloseProgress->DestroyWindow();
    m_pCloseProgress.reset();
}
