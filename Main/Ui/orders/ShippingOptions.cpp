/*
 * Edits a copy of the shipping values on an options page. LoadFrom fills the members before the
 * page is shown, the data exchange moves them to and from the controls, and StoreInto writes them
 * back after OnOK has read the controls. The default courier takes a separate path through the
 * global g_sDefaultCourier, while the other values travel in CShippingOptionValues.
 */
#include "Main/Ui/orders/ShippingOptions.h"

#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"

// Position i here, in kNextIds and in m_sComments means the same comment, so the orders must
// agree.
const int CShippingOptions::kCommentIds[kCommentCount] = {
    IDC_SHIPPING_COMMENT1, IDC_SHIPPING_COMMENT2, IDC_SHIPPING_COMMENT3, IDC_SHIPPING_COMMENT4,
    IDC_SHIPPING_COMMENT5, IDC_SHIPPING_COMMENT6, IDC_SHIPPING_COMMENT7, IDC_SHIPPING_COMMENT8,
    IDC_SHIPPING_COMMENT9, IDC_SHIPPING_COMMENT10};
const int CShippingOptions::kNextIds[kCommentCount] = {
    IDC_SHIPPING_NEXT1, IDC_SHIPPING_NEXT2, IDC_SHIPPING_NEXT3, IDC_SHIPPING_NEXT4, IDC_SHIPPING_NEXT5,
    IDC_SHIPPING_NEXT6, IDC_SHIPPING_NEXT7, IDC_SHIPPING_NEXT8, IDC_SHIPPING_NEXT9, IDC_SHIPPING_NEXT10};

CShippingOptions::CShippingOptions() : CPropertyPage(OrdersDialogTemplate(IDD_SHIPPING_OPTIONS)) {
    On(BN_CLICKED, IDC_SHIPPING_COMMENTS_ON, [this] { EnableControls(); });
}

void CShippingOptions::LoadFrom(const CWendleOrdersDlg& window) {
    const CShippingOptionValues& values = window.GetShippingOptions();
    m_bRemoteEnabled = values.bShippingRemoteEnabled ? TRUE : FALSE;
    m_sDefaultCourier = g_sDefaultCourier;
    m_bRemoteCommentEnabled = values.bShippingRemoteCommentEnabled ? TRUE : FALSE;
    m_nNextComment = static_cast<int>(values.nShippingNextRemoteComment);
    for (int i = 0; i < kCommentCount; ++i)
        m_sComments[static_cast<size_t>(i)] = values.sShippingComments[static_cast<size_t>(i)];
}

void CShippingOptions::StoreInto(CWendleOrdersDlg& window) const {
    // Starting from the window's current values keeps whatever else the structure holds, as only
    // the fields shown on this page are overwritten.
    CShippingOptionValues values = window.GetShippingOptions();
    values.bShippingRemoteEnabled = m_bRemoteEnabled != 0;
    g_sDefaultCourier = m_sDefaultCourier;
    values.bShippingRemoteCommentEnabled = m_bRemoteCommentEnabled != 0;
    values.nShippingNextRemoteComment = m_nNextComment;
    for (int i = 0; i < kCommentCount; ++i)
        values.sShippingComments[static_cast<size_t>(i)] = m_sComments[static_cast<size_t>(i)];
    window.SetShippingOptions(values);
}

void CShippingOptions::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    int remote = m_bRemoteEnabled;
    DDX_Check(pDX, IDC_SHIPPING_REMOTE, remote);
    m_bRemoteEnabled = remote;
    DDX_Text(pDX, IDC_SHIPPING_COURIER, m_sDefaultCourier);
    for (int i = 0; i < kCommentCount; ++i) {
        DDX_Text(pDX, kCommentIds[i], m_sComments[static_cast<size_t>(i)]);
        // The length check applies to the control exchanged just before it, so it must directly
        // follow its DDX_Text. A comment over 80 characters stops the exchange there.
        DDV_MaxChars(pDX, m_sComments[static_cast<size_t>(i)], kCommentLength);
    }
    int comments = m_bRemoteCommentEnabled;
    DDX_Check(pDX, IDC_SHIPPING_COMMENTS_ON, comments);
    m_bRemoteCommentEnabled = comments;
    // The value is the zero-based position in the radio group: 0 for the first button, 9 for the
    // tenth, -1 when none is chosen.
    DDX_Radio(pDX, IDC_SHIPPING_NEXT1, m_nNextComment);
}

BOOL CShippingOptions::OnInitDialog() {
    m_bInitialised = false;
    // The base call puts the loaded members into the controls. EnableControls reads the controls
    // back, so running it earlier would overwrite those members with empty controls.
    CPropertyPage::OnInitDialog();
    m_label1.SubclassDlgItem(IDC_SHIPPING_LABEL1, this);
    m_label2.SubclassDlgItem(IDC_SHIPPING_LABEL2, this);
    m_label1.SetBkColour(RGB(255, 255, 151), FALSE);
    m_label2.SetBkColour(RGB(255, 255, 151), FALSE);
    EnableControls();
    m_bInitialised = true;
    return TRUE;
}

void CShippingOptions::EnableControls() {
    UpdateData(TRUE);
    GetDlgItem(IDC_SHIPPING_REMOTE)->EnableWindow(TRUE);
    GetDlgItem(IDC_SHIPPING_COMMENTS_ON)->EnableWindow(TRUE);
    // The box itself is asked, not the member, so the state is right even when the exchange above
    // stopped at an overlong comment.
    const BOOL on = IsDlgButtonChecked(IDC_SHIPPING_COMMENTS_ON) ? TRUE : FALSE;
    for (int i = 0; i < kCommentCount; ++i) {
        GetDlgItem(kCommentIds[i])->EnableWindow(on);
        GetDlgItem(kNextIds[i])->EnableWindow(on);
    }
}

void CShippingOptions::OnOK() {
    UpdateData(TRUE);
    CPropertyPage::OnOK();
}
