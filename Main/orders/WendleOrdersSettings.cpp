#include "Main/orders/WendleOrdersDlg.h"

void CWendleOrdersDlg::LoadSettings(CWendleOrdersDlg* window, long ordersToProcess) {
    g_pOrdersWindow = window;
    m_nOrdersToProcess = ordersToProcess;
}

void CWendleOrdersDlg::ReloadOptionPages() {}

void CWendleOrdersDlg::SaveSettings(bool) {}

bool CWendleOrdersDlg::DecideExitBackup() {
    return false;
}

void CWendleOrdersDlg::OnBackupDatabase() {}

bool CWendleOrdersDlg::OnClose() {
    return true;
}
