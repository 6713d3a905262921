#include "Main/orders/WendleOrdersDlg.h"

bool CWendleOrdersDlg::GetSelectedOrderIds(CString*, bool, bool) {
    return false;
}

bool CWendleOrdersDlg::GetDocumentOrderIds(const CString&, CString&, CString&, int) {
    return false;
}

bool CWendleOrdersDlg::DocumentSelectionHook(const CString&) {
    return false;
}

void CWendleOrdersDlg::BeginOrderUpdate() {}

void CWendleOrdersDlg::EndOrderUpdate(bool, const CString&, CDBAccess*, bool, bool, CDBAccess*) {}

void CWendleOrdersDlg::EnableControls(bool) {}

void CWendleOrdersDlg::UpdateActionButtons() {}

void CWendleOrdersDlg::ResetColumnTotals() {}

void CWendleOrdersDlg::ShowFeaturesHint() {}

void CWendleOrdersDlg::TickAllOrders() {}

void CWendleOrdersDlg::UntickAllOrders() {}

void CWendleOrdersDlg::RefreshOrderList(bool, bool, CDBAccess*) {}

void CWendleOrdersDlg::OnListClick() {}

bool CWendleOrdersDlg::IsSelectionTooLarge() {
    return false;
}

void CWendleOrdersDlg::MarkOrdersPaid() {}

void CWendleOrdersDlg::SetOrdersColour(long) {}

void CWendleOrdersDlg::LoadColourList() {}

void CWendleOrdersDlg::ShipOrders() {}

void CWendleOrdersDlg::CreateTrackingDetails() {}

void CWendleOrdersDlg::PrintInvoices() {}

void CWendleOrdersDlg::PrintPackingLists() {}

void CWendleOrdersDlg::PrintInvoicesMode2() {}

void CWendleOrdersDlg::PrintPackingListsMode2() {}

void CWendleOrdersDlg::OnImportOrders() {}

void CWendleOrdersDlg::FormatAddresses() {}

void CWendleOrdersDlg::ProcessDocuments(int, const CString&, const CString&, long) {}
