#include "Common/Ui/ManageMessagesDlg.h"

#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/ServiceDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"

namespace {

const ErrorTitle kTitle("Quarl Message Processing Error");
constexpr int kColumnMargin = 47;

} // namespace

CManageMessagesDlg::CManageMessagesDlg(CWnd* parent)
    : CResizableDialog(UseServiceDialogTemplate(700), parent, true) {
    m_nRadio = CAssistantMessageStore(AfxGetAppName()).ReadFutureMessagesOff() ? 1 : 0;
    On(BN_CLICKED, 1011, [this] { CheckAll(true); });
    On(BN_CLICKED, 1012, [this] { CheckAll(false); });
}

void CManageMessagesDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, 1010, m_lstMessages);
    DDX_Radio(pDX, 1015, m_nRadio);
}

BOOL CManageMessagesDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        m_lstMessages.SetExtendedStyle(m_lstMessages.GetExtendedStyle() | LVS_EX_CHECKBOXES |
                                       LVS_EX_FULLROWSELECT);
        CRect client;
        m_lstMessages.GetClientRect(&client);
        m_lstMessages.InsertColumn(0, "Show", LVCFMT_LEFT, 45);
        m_lstMessages.InsertColumn(1, "Message", LVCFMT_LEFT, client.Width() - kColumnMargin);
        for (const CAssistantMessageStore::Row& row : CAssistantMessageStore(AfxGetAppName()).ReadAll()) {
            int item = m_lstMessages.InsertItem(m_lstMessages.GetItemCount(), "");
            m_lstMessages.SetItemText(item, 1, row.text);
            m_lstMessages.SetCheck(item, row.shown);
        }
        InitLayout({{1017, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {1010, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {1011, ANCHOR_DOWN},
                    {1012, ANCHOR_DOWN},
                    {1014, ANCHOR_DOWN | ANCHOR_WIDEN},
                    {1015, ANCHOR_DOWN},
                    {1016, ANCHOR_DOWN},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
        FitMessageColumn();
    });
    return TRUE;
}

void CManageMessagesDlg::OnSize(UINT type, int clientWidth, int clientHeight) {
    CResizableDialog::OnSize(type, clientWidth, clientHeight);
    FitMessageColumn();
}

void CManageMessagesDlg::FitMessageColumn() {
    if (!m_lstMessages.GetSafeHwnd() || m_lstMessages.GetColumnCount() < 2)
        return;
    CRect client;
    m_lstMessages.GetClientRect(&client);
    m_lstMessages.SetColumnWidth(1, client.Width() - kColumnMargin);
}

void CManageMessagesDlg::CheckAll(bool check) {
    for (int item = 0; item < m_lstMessages.GetItemCount(); ++item)
        m_lstMessages.SetCheck(item, check);
}

void CManageMessagesDlg::OnOK() {
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        if (!UpdateData(TRUE))
            return;
        CAssistantMessageStore store(AfxGetAppName());
        store.WriteFutureMessagesOff(m_nRadio == 1);
        for (int item = 0; item < m_lstMessages.GetItemCount(); ++item)
            store.Write(m_lstMessages.GetItemText(item, 1), !m_lstMessages.GetCheck(item));
    });
    EndDialog(IDOK);
}
