/*
 * Builds and tears down the orders object, runs single order actions unattended, and supplies
 * small helpers for data folders, time stamps and HTML text. A caller stores the order ids first;
 * each headless entry then switches the object to silent, runs one action on those ids and
 * switches silent off again. The constructor also fills the global program folder, which the data
 * folder lookup returns for local sites, so an object has to exist before that lookup is useful.
 */
#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Files/UserMessages.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/OrderServices.h"
#include "Platform/Print/RendererSession.h"

#include <cstdio>

namespace {

const ErrorTitle kWendleOrdersTitle("Fennick Order Processing Error");

} // namespace

CString g_sProgramFolder;
CString g_sDefaultCourier;
long g_nIncludeCountryPrintName = 2;
long g_nAddressBlockWidth = 35;
bool g_bEUFormatForAddresses = false;
long g_nMsgDelayWait = 10;
long g_nItemSelectionColour = 0;
bool g_bSortCaseInsensitive = false;
long g_nBackupDatabaseResult = 0;

CWendleOrdersDlg::CWendleOrdersDlg()
    : m_OrderList(RegKeyOrderProcessing), m_PrivateNotices(kUserMessageFileName, 30, 20) {
    RunReported(kWendleOrdersTitle, [&] {
        m_FormatAddressPage.LoadRules();
        // One clock reading serves all three date ranges, so each "from" equals its "to" exactly.
        const COleDateTime now = COleDateTime::GetCurrentTime();
        COrderListControls& c = m_Controls;
        c.dtFilterFrom1 = c.dtFilterTo1 = now;
        c.dtFilterFrom2 = c.dtFilterTo2 = now;
        c.dtFilterFrom3 = c.dtFilterTo3 = now;
        g_sProgramFolder = GetProgramPath();
        m_OrderList.m_nDecimals = 2;
        c.bShopTypeListed.fill(true);
        c.bShopTypeListed[12] = false;
    });
}

// The list holds raw pointers that this object owns. They are freed last to first, and the list is
// then emptied so that no dangling pointers remain while the members are destroyed.
CWendleOrdersDlg::~CWendleOrdersDlg() {
    for (auto it = m_OrderList.m_arrViewFields.rbegin(); it != m_OrderList.m_arrViewFields.rend(); ++it)
        delete *it;
    m_OrderList.m_arrViewFields.clear();
}

void CWendleOrdersDlg::SetOrderIdsToProcess(const CString& orderIds) {
    m_sOrderIdsToProcess = orderIds;
}

namespace {

// Every entry reports under its own step code and leaves silent mode off, whatever happened.
template <class Action> void RunSilentEntry(CWendleOrdersDlg& window, long step, Action&& action) {
    SetErrorStep(step);
    window.SetSilent(true);
    RunReported(kWendleOrdersTitle, action);
    // Silent mode is switched off, not put back to its earlier value, so an entry called inside
    // another silent action would end that action's silence too.
    window.SetSilent(false);
}

} // namespace

void CWendleOrdersDlg::AutoFormatAddresses() {
    RunSilentEntry(*this, -6107, [&] { FormatAddresses(); });
}

void CWendleOrdersDlg::AutoMarkPaid(bool paid) {
    RunSilentEntry(*this, -6108, [&] {
        m_bPaidChoice = paid;
        MarkOrdersPaid();
    });
}

void CWendleOrdersDlg::AutoSetColour(long colour) {
    RunSilentEntry(*this, -6109, [&] { SetOrdersColour(colour); });
}

void CWendleOrdersDlg::AutoSetColourOfKey(long key) {
    // Shares its step code with AutoSetColour, so the code alone does not tell which of the two
    // ran.
    RunSilentEntry(*this, -6109, [&] { SetOrdersColourOfKey(key); });
}

void CWendleOrdersDlg::AutoMarkShipped(bool ship) {
    RunSilentEntry(*this, -6110, [&] {
        // ShipOrders takes no argument and reads this choice from the object, so it must be set
        // first.
        m_bShipChoice = ship;
        ShipOrders();
    });
}

void CWendleOrdersDlg::AutoPrintPickingList() {
    RunSilentEntry(*this, -6111, [&] { PrintPickingList(); });
}

void CWendleOrdersDlg::AutoPrintPackingLists() {
    RunSilentEntry(*this, -6112, [&] { PrintPackingLists(); });
}

void CWendleOrdersDlg::AutoPrintInvoices() {
    RunSilentEntry(*this, -6113, [&] { PrintInvoices(); });
}

void CWendleOrdersDlg::PrintPickingList(bool preview) {
    PrintReport(kDocumentsPickingList, preview);
}

CString CWendleOrdersDlg::GetNextShippingComment() {
    return m_Settings.Shipping.TakeNextComment();
}

// Created on the first call and reused afterwards. The object keeps ownership: callers must not
// delete the pointer or hold it beyond the object's life.
CRendererSession* CWendleOrdersDlg::GetRenderer() {
    if (!m_pRenderer)
        m_pRenderer = std::make_shared<CRendererSession>();
    return m_pRenderer.get();
}

CString GetDataFolder(const CWendleOrdersDlg* orders, bool allowLocal) {
    if (!orders)
        return CString();
    if (orders->GetSiteSettings().bUseLocalSites)
        return allowLocal ? g_sProgramFolder : CString();
    return orders->GetRemotePath();
}

// Numbers are not zero-padded: 5 March 2024, 09:07:00 becomes "[2024][3][5][9][7][0]", so stamps
// do not sort by time as text.
CString FormatTimeStamp(const CTime& time) {
    CString text;
    text.Format("[%d][%d][%d][%d][%d][%d]", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                time.GetMinute(), time.GetSecond());
    return text;
}

bool ParseTimeStamp(const CString& text, CTime& time) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    // The extra %c catches trailing text: a seventh conversion, even of a space, makes the count 7
    // and the text is refused. On refusal the caller's time stays unchanged.
    if (std::sscanf(text, "[%d][%d][%d][%d][%d][%d]%c", &year, &month, &day, &hour, &minute, &second, &end) !=
        6)
        return false;
    time = CTime(year, month, day, hour, minute, second);
    return true;
}

// Closing tags of inner tables go as well, while opening tags stay, so text appended afterwards
// lands inside the still open elements.
void StripHtmlClosingTags(CString& html) {
    html.Replace("</body>", "");
    html.Replace("</html>", "");
    html.Replace("</table>", "");
}
