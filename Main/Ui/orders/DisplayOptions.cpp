/*
 * Edits the order list's display settings directly in the caller's CDisplayOptionValues, which the
 * page holds by reference. DoDataExchange moves most values between controls and settings; the
 * selection colour travels separately, set in OnInitDialog and read back in OnOK. The custom
 * controls must be attached before the base initialisation runs the first exchange. OnSetActive
 * also records this page's position as the one the options sheet starts on.
 */
#include "Main/Ui/orders/DisplayOptions.h"

#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const COLORREF kNoticeBackground = RGB(255, 255, 151);
} // namespace

CDisplayOptions::CDisplayOptions(CDisplayOptionValues& values)
    : CPropertyPage(OrdersDialogTemplate(IDD_DISPLAY_OPTIONS)), m_values(values) {
    On(BN_CLICKED, IDC_DISPLAY_TOP_ORDERS_ON, [this] { OnShowTopOrders(); });
}

void CDisplayOptions::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DISPLAY_AUTO_REFRESH, m_values.bAutoRefresh);
    // The radio group is exchanged through an int, as the zero-based index of the chosen button,
    // and converted back to the setting's own type.
    int deleted = static_cast<int>(m_values.nDisplayDeletedOptions);
    DDX_Radio(pDX, IDC_DISPLAY_DELETED, deleted);
    m_values.nDisplayDeletedOptions = deleted;
    DDX_Check(pDX, IDC_DISPLAY_CHECK_WHEN_SELECT, m_values.bSetCheckWhenSelect);
    DDX_Check(pDX, IDC_DISPLAY_ONLY_SELECTED_LINES, m_values.bDisplayOnlyIncludeSelectedLines);
    DDX_Check(pDX, IDC_DISPLAY_REFUNDS, m_values.bDisplayOrderRefunds);
    DDX_Check(pDX, IDC_DISPLAY_ZERO_SHIPPED, m_values.bDisplayZeroShippedItems);
    DDX_Text(pDX, IDC_DISPLAY_FONT_SIZE, m_values.strListFontSize);
    DDX_Check(pDX, IDC_DISPLAY_CASE_INSENSITIVE, m_values.bSortCaseInsensitive);
    DDX_Check(pDX, IDC_DISPLAY_TOP_ORDERS_ON, m_values.bShowTopOrdersOn);
    DDX_Text(pDX, IDC_DISPLAY_TOP_ORDERS, m_values.nShowTopOrders);
    DDV_MinMaxLong(pDX, m_values.nShowTopOrders, 1, 999999);
    DDX_Check(pDX, IDC_DISPLAY_UNTICK_ON_SEARCH, m_values.bUntickOnSearch);
    // The font combo takes part only once it is attached to its window.
    if (m_fontCombo.GetSafeHwnd())
        DDX_FontPreviewCombo(pDX, IDC_DISPLAY_FONT_NAME, m_values.strListFontName);
}

BOOL CDisplayOptions::OnInitDialog() {
    m_bInitialised = false;
    const int labels[] = {IDC_DISPLAY_LABEL1, IDC_DISPLAY_LABEL2, IDC_DISPLAY_LABEL3, IDC_DISPLAY_LABEL4};
    for (int i = 0; i < 4; ++i) {
        m_labels[i].SubclassDlgItem(labels[i], this);
        m_labels[i].SetBkColour(kNoticeBackground, FALSE);
    }
    m_fontCombo.SubclassDlgItem(IDC_DISPLAY_FONT_NAME, this);
    m_fontCombo.FillList();
    m_selectionColour.SubclassDlgItem(IDC_DISPLAY_SELECTION_COLOUR, this);
    // The base call fills the controls from m_values, so the font list has to be attached and
    // filled by now for the stored font to be shown.
    CPropertyPage::OnInitDialog();
    m_selectionColour.SetColour(static_cast<COLORREF>(m_values.nItemSelectionColour));
    GetDlgItem(IDC_DISPLAY_TOP_ORDERS)->EnableWindow(m_values.bShowTopOrdersOn);
    m_bInitialised = true;
    return TRUE;
}

BOOL CDisplayOptions::OnSetActive() {
    g_nOptionsSheetStartPage = m_values.nSheetPosition;
    return CPropertyPage::OnSetActive();
}

void CDisplayOptions::OnOK() {
    // A page with no window has no controls to read. When a check fails, such as an order count
    // outside 1 to 999999, OK stops here, before the colour is stored and the base is told.
    if (GetWidget() && !UpdateData(TRUE))
        return;
    m_values.nItemSelectionColour = static_cast<long>(m_selectionColour.GetColour());
    CPropertyPage::OnOK();
}

void CDisplayOptions::OnShowTopOrders() {
    // Clicks that arrive while the controls are still being set up must not bring up the hint.
    if (!m_bInitialised)
        return;
    // Only the box itself: a count being typed must not stop the hint or the enabling.
    int checked = 0;
    CDataExchange exchange(this, TRUE);
    DDX_Check(&exchange, IDC_DISPLAY_TOP_ORDERS_ON, checked);
    m_values.bShowTopOrdersOn = checked == 1;
    if (m_values.bShowTopOrdersOn)
        ShowAssistantMessage(
            "When you are only showing the first few orders you should sort the orders by "
            "clicking on the column headings. Click twice on the heading to reverse the order");
    GetDlgItem(IDC_DISPLAY_TOP_ORDERS)->EnableWindow(m_values.bShowTopOrdersOn);
}
