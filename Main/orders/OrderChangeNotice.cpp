#include "Main/orders/WendleOrdersDlg.h"

void CWendleOrdersDlg::NotifyOrdersChanged() {}
