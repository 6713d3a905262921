/*
 * Asks the user what to do about an order that another PC holds, and remembers the answers in the
 * registry. The mode given to the constructor selects the prompt, the default message, the visible
 * ticks and the button texts. Nothing is sent or locked here: after OK the caller reads the
 * message and the ticks from the members and acts on them.
 */
#include "Main/Ui/orders/OrderInUseDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kInUseTitle("Fennick Order Details Error");
constexpr char kMessageOnly[] = "I would like to change the order that you are editing";
constexpr char kTakeOverMessage[] = "I am now editing this order";
} // namespace

COrderInUseDlg::COrderInUseDlg(const CString& holder, CWnd* parent, bool allowTakeOver)
    : CDialog(OrdersDialogTemplate(IDD_ORDER_IN_USE), parent), m_bAllowTakeOver(allowTakeOver) {
    if (allowTakeOver)
        m_sPrompt.Format("You are going to change an order currently being changed by %s", holder);
    else
        m_sPrompt.Format("This order is being changed by %s\n\nWould you like to tell them that you want to "
                         "change this order?",
                         holder);
    CRegistryKey registry;
    // The stored message comes back for editing, with a default text for each mode when none is
    // stored.
    m_sMessage = registry.ReadString(RegKeyOrderProcessing, "", MessageValueName(),
                                     allowTakeOver ? kTakeOverMessage : kMessageOnly);
    m_bLockOrderNow = registry.ReadBool(RegKeyOrderProcessing, "", "LockOrderNow", false);
    m_bSendMessage = registry.ReadBool(RegKeyOrderProcessing, "", "SendLockMessageNow", false);
    On(BN_CLICKED, IDC_INUSE_SEND, [this] { UpdateControls(); });
}

// Each mode has its own registry value, so a text written for a request does not turn up as the
// announcement of a take-over, or the other way round.
const char* COrderInUseDlg::MessageValueName() const {
    return m_bAllowTakeOver ? "LockMessageToSend2" : "LockMessageToSend";
}

void COrderInUseDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_INUSE_PROMPT, m_sPrompt);
    DDX_Text(pDX, IDC_INUSE_MESSAGE, m_sMessage);
    DDX_Check(pDX, IDC_INUSE_LOCK_NOW, m_bLockOrderNow);
    DDX_Check(pDX, IDC_INUSE_SEND, m_bSendMessage);
}

BOOL COrderInUseDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kInUseTitle, [&] {
        // The ticks are only hidden in message-only mode. They still take part in the data
        // exchange and keep their stored state, so the caller has to look at the mode before it
        // relies on them.
        for (int check : {IDC_INUSE_SEND, IDC_INUSE_LOCK_NOW})
            if (CWnd* control = GetDlgItem(check))
                control->ShowWindow(m_bAllowTakeOver ? SW_SHOW : SW_HIDE);
        SetDlgItemText(IDOK, m_bAllowTakeOver ? "OK" : "&Yes");
        SetDlgItemText(IDCANCEL, m_bAllowTakeOver ? "Cancel" : "&No");
        SetWindowText(m_bAllowTakeOver ? "The order is currently being edited"
                                       : "Send a message to the PC that is editing the order");
        UpdateControls();
    });
    return TRUE;
}

// Reads the ticks first, since the state of the message box depends on the send tick. In
// message-only mode the box stays enabled, because the message is the whole purpose of the window.
// Also called once at opening to apply the stored tick.
void COrderInUseDlg::UpdateControls() {
    RunReported(kInUseTitle, [&] {
        UpdateData(TRUE);
        if (CWnd* message = GetDlgItem(IDC_INUSE_MESSAGE))
            message->EnableWindow(!m_bAllowTakeOver || m_bSendMessage);
    });
}

// A failed read of the controls keeps the window open. Answers are remembered only on OK, never on
// Cancel. In take-over mode OK with neither tick set is allowed, and the caller then does nothing.
void COrderInUseDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Ends the modal loop but not this method, so the values below are still written.
    EndDialog(IDOK);
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "", MessageValueName(), m_sMessage);
    registry.WriteBool(RegKeyOrderProcessing, "", "LockOrderNow", m_bLockOrderNow);
    registry.WriteBool(RegKeyOrderProcessing, "", "SendLockMessageNow", m_bSendMessage);
}
