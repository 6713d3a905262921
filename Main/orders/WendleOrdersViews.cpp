#include "Main/orders/WendleOrdersDlg.h"

int CWendleOrdersDlg::LoadViews() {
    return 0;
}

int CWendleOrdersDlg::LoadViewsChecked() {
    return LoadViews();
}

int CWendleOrdersDlg::LoadViewsSilently() {
    m_bSilent = true;
    const int fields = LoadViewsChecked();
    m_bSilent = false;
    return fields;
}

bool CWendleOrdersDlg::BuildColumnOrder() {
    return false;
}

void CWendleOrdersDlg::SaveViewsFile() {}
