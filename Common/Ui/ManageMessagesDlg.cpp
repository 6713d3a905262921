/*
 * Lists stored assistant messages with a tick for each one still shown, and writes the user's
 * choices back to the message store. The constructor reads the radio choice, and OnInitDialog
 * fills the rows, registers the layout and then fits the message column. OnSize repeats that fit,
 * since both the column width and the wrapped row heights depend on the client width. OnOK reads
 * the controls and writes through a fresh store, using each row's text to say which message it
 * means.
 */
#include "Common/Ui/ManageMessagesDlg.h"

#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/ServiceDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"

#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace {

const ErrorTitle kManageMessagesTitle("Quarl Message Processing Error");
// Taken off the client width to size the message column: 45 for the "Show" column and 2 to spare.
// A client 400 wide gives a message column of 353, and 45 + 353 = 398.
constexpr int kColumnMargin = 47;

} // namespace

CManageMessagesDlg::CManageMessagesDlg(CWnd* parent)
    : CResizableDialog(UseServiceDialogTemplate(IDD_MANAGE_MESSAGES), parent, true) {
    m_nRadio = CAssistantMessageStore(AfxGetAppName()).ReadFutureMessagesOff() ? 1 : 0;
    // Both buttons change only the ticks in the list; the store is not written before OnOK.
    On(BN_CLICKED, IDC_SHOW_ALL, [this] { CheckAll(true); });
    On(BN_CLICKED, IDC_SHOW_NONE, [this] { CheckAll(false); });
}

void CManageMessagesDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_MESSAGE_LIST, m_lstMessages);
    // The value is the position of the chosen button within its group, counted from this first
    // one, so the order of the radio buttons matters.
    DDX_Radio(pDX, IDC_KEEP_SHOWING_MESSAGES, m_nRadio);
}

BOOL CManageMessagesDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kManageMessagesTitle, [&] {
        SetErrorStep(-1);
        m_lstMessages.SetExtendedStyle(m_lstMessages.GetExtendedStyle() | LVS_EX_CHECKBOXES |
                                       LVS_EX_FULLROWSELECT);
        CRect client;
        m_lstMessages.GetClientRect(&client);
        m_lstMessages.InsertColumn(0, "Show", LVCFMT_LEFT, 45);
        m_lstMessages.InsertColumn(1, "Message", LVCFMT_LEFT, client.Width() - kColumnMargin);
        // A message is a few sentences: its row wraps them at the column's width instead of cutting them.
        if (auto* rows = qobject_cast<QTreeWidget*>(m_lstMessages.GetWidget())) {
            // Rows need their own heights here: with uniform heights Qt would size every row like
            // the first, and the hints set in FitMessageColumn could not differ.
            rows->setWordWrap(true);
            rows->setUniformRowHeights(false);
            rows->setTextElideMode(Qt::ElideNone);
        }
        for (const CAssistantMessageStore::Row& row : CAssistantMessageStore(AfxGetAppName()).ReadAll()) {
            // The tick sits in the empty first column and the text in column 1, where
            // FitMessageColumn and OnOK look for it.
            int item = m_lstMessages.InsertItem(m_lstMessages.GetItemCount(), "");
            m_lstMessages.SetItemText(item, 1, row.text);
            m_lstMessages.SetCheck(item, row.shown);
        }
        InitLayout({{IDC_MESSAGES_GROUP, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDC_MESSAGE_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDC_SHOW_ALL, ANCHOR_DOWN},
                    {IDC_SHOW_NONE, ANCHOR_DOWN},
                    {IDC_MESSAGES_NOTE, ANCHOR_DOWN | ANCHOR_WIDEN},
                    {IDC_KEEP_SHOWING_MESSAGES, ANCHOR_DOWN},
                    {IDC_SHOW_NO_MESSAGES, ANCHOR_DOWN},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
        // Must follow the filling loop, because height hints are set only on rows that already
        // exist.
        FitMessageColumn();
    });
    return TRUE;
}

void CManageMessagesDlg::OnSize(UINT type, int clientWidth, int clientHeight) {
    CResizableDialog::OnSize(type, clientWidth, clientHeight);
    FitMessageColumn();
}

void CManageMessagesDlg::FitMessageColumn() {
    // A size event can arrive before OnInitDialog has attached the list and added both columns;
    // there is nothing to fit then.
    if (!m_lstMessages.GetSafeHwnd() || m_lstMessages.GetColumnCount() < 2)
        return;
    CRect client;
    m_lstMessages.GetClientRect(&client);
    const int width = client.Width() - kColumnMargin;
    m_lstMessages.SetColumnWidth(1, width);
    // The tree sizes its rows to one line whatever it wraps: each row is given the height of its
    // text wrapped at the column's width.
    auto* rows = qobject_cast<QTreeWidget*>(m_lstMessages.GetWidget());
    if (!rows)
        return;
    const int margin = 2 * rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows) + 2;
    for (int row = 0; row < rows->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = rows->topLevelItem(row);
        // The rectangle has no height because only the wrapped height is wanted, and the width is
        // kept at 1 or more for a very narrow list. With a margin of 6, a column of 353 wraps at
        // 347; text 48 high then gets a row of 52.
        const QRect wrapped = rows->fontMetrics().boundingRect(QRect(0, 0, std::max(width - margin, 1), 0),
                                                               Qt::TextWordWrap, item->text(1));
        item->setSizeHint(1, QSize(width, wrapped.height() + 4));
    }
}

void CManageMessagesDlg::CheckAll(bool check) {
    for (int item = 0; item < m_lstMessages.GetItemCount(); ++item)
        m_lstMessages.SetCheck(item, check);
}

void CManageMessagesDlg::OnOK() {
    RunReported(kManageMessagesTitle, [&] {
        SetErrorStep(-1);
        if (!UpdateData(TRUE))
            return;
        CAssistantMessageStore store(AfxGetAppName());
        store.WriteFutureMessagesOff(m_nRadio == 1);
        // The tick means "shown" while the store takes "switched off", hence the negation. The
        // text is handed back as it was read, so it must not be altered for display.
        for (int item = 0; item < m_lstMessages.GetItemCount(); ++item)
            store.Write(m_lstMessages.GetItemText(item, 1), !m_lstMessages.GetCheck(item));
    });
    EndDialog(IDOK);
}
