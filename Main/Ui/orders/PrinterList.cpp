#include "Main/Ui/orders/PrinterList.h"

void FillPrinterList(CComboBox& list, const std::vector<CString>& printers, const CString& stored) {
    for (const CString& printer : printers)
        list.AddString(printer);
    const int found = list.FindStringExact(-1, stored);
    list.SetCurSel(found >= 0 && list.GetLBText(found) == stored ? found : 0);
}
