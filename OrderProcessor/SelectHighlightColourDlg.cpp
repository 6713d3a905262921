/*
 * Lists the named colours of a site's order database and hands back the one selected when the user
 * confirms. LoadColours fills the list once while the dialog starts, and each row carries its
 * index into m_colours, which OnOK uses to find the colour again. Escape and the close box both
 * end in OnClose, which drops the pick. m_bClosing is shared by these paths and marks that the
 * dialog is already on its way out.
 */
#include "OrderProcessor/SelectHighlightColourDlg.h"

#include "Common/Database/DBAccess.h"
#include "OrderProcessor/OrderProcessorDialogTemplates.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <QEvent>
#include <QTreeWidget>

// The caption's close box (and Alt+F4) arrives as a close event, which the window would otherwise
// turn into the Cancel that Escape also sends.
class CSelectHighlightColourDlg::CloseWatcher : public QObject {
public:
    explicit CloseWatcher(CSelectHighlightColourDlg& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once m_bClosing is set the event passes through, so a close that follows OnOK or OnClose
        // doesn't start a second cancel.
        if (watched != m_window.GetWidget() || event->type() != QEvent::Close || m_window.m_bClosing)
            return false;
        event->ignore();
        m_window.OnClose();
        return true;
    }

private:
    CSelectHighlightColourDlg& m_window;
};

// The session is kept by reference and first used in LoadColours, so it must outlive the dialog.
CSelectHighlightColourDlg::CSelectHighlightColourDlg(const CSiteSession& site, CWnd* parent)
    : CResizableDialog(OrderProcessorDialogTemplate(IDD_SELECT_HIGHLIGHT_COLOUR), parent), m_site(site) {
    On(NM_DBLCLK, IDC_HIGHLIGHT_COLOURS, [this](const CNotify& notify) {
        // A double click on the empty area below the rows brings item -1 and must not confirm.
        if (notify.item >= 0)
            OnOK();
    });
}

// Defined here because the unique_ptr needs the complete CloseWatcher to delete it, and the header
// only declares that class.
CSelectHighlightColourDlg::~CSelectHighlightColourDlg() = default;

BOOL CSelectHighlightColourDlg::OnInitDialog() {
    m_colourList.SubclassDlgItem(IDC_HIGHLIGHT_COLOURS, this);
    CResizableDialog::OnInitDialog();
    InitLayout({{IDC_HIGHLIGHT_COLOURS, 0x0180}, {IDOK, 0x000A}, {IDCANCEL, 0x000A}});
    m_pCloseWatcher = std::make_unique<CloseWatcher>(*this);
    GetWidget()->installEventFilter(m_pCloseWatcher.get());

    CRect client;
    m_colourList.GetClientRect(&client);
    m_colourList.InsertColumn(0, "Name", LVCFMT_LEFT, client.Width() / 3);
    m_colourList.InsertColumn(1, "Colour", LVCFMT_LEFT, client.Width() * 2 / 3);
    m_colourList.SetExtendedStyle(m_colourList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    LoadColours();
    return TRUE;
}

void CSelectHighlightColourDlg::LoadColours() {
    CDBAccess database(m_site);
    // No connection: the same words as a table that cannot be read (the failure itself is reported).
    if (!database.IsOpen() || !m_colours.Load(database.GetDatabase()))
        MessageBoxA(GetSafeHwnd(), kCannotReadMessage, AfxGetAppName(), MB_OK | MB_ICONERROR);

    QTreeWidget* tree = m_colourList.GetTreeWidget();
    const auto& entries = m_colours.Entries();
    // Entry 0 is left out of the list, so row 0 carries index 1; OnOK turns down index 0 to match.
    for (size_t index = 1; index < entries.size(); ++index) {
        const int row = m_colourList.InsertItem(m_colourList.GetItemCount(), entries[index].Name);
        m_colourList.SetItemData(row, static_cast<DWORD_PTR>(index));
        // The colour cell is a plain block of the colour: text and background alike.
        const COLORREF colour = entries[index].Colour;
        // A COLORREF holds red in its lowest byte, so 0x0000FF becomes QColor(255, 0, 0); passing
        // the number whole would swap red and blue.
        const QColor shown(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        QTreeWidgetItem* item = tree->topLevelItem(row);
        item->setBackground(1, shown);
        item->setForeground(1, shown);
        item->setBackground(0, Qt::white);
        item->setForeground(0, Qt::black);
    }
    if (entries.empty())
        MessageBoxA(GetSafeHwnd(), kNoColoursMessage, AfxGetAppName(), MB_OK | MB_ICONERROR);
}

void CSelectHighlightColourDlg::OnOK() {
    // Cleared first, so that confirming without a selected row gives no colour rather than an
    // earlier pick.
    m_picked.reset();
    const int row = m_colourList.GetNextItem(-1, LVNI_SELECTED);
    const auto& entries = m_colours.Entries();
    if (row >= 0) {
        const size_t index = static_cast<size_t>(m_colourList.GetItemData(row));
        if (index > 0 && index < entries.size())
            m_picked = entries[index].Colour;
    }
    // Set before the base class ends the dialog, so that the watcher lets a resulting close event
    // through.
    m_bClosing = true;
    CResizableDialog::OnOK();
}

// Escape closes the window as its close box does (the Cancel button is hidden).
void CSelectHighlightColourDlg::OnCancel() {
    if (m_bClosing)
        CResizableDialog::OnCancel();
    else
        OnClose();
}

// OnCancel and OnClose call each other: the first OnCancel comes here, the flag is set, and the
// second OnCancel reaches the base class. Setting the flag after the call would make the two
// recurse without end.
void CSelectHighlightColourDlg::OnClose() {
    m_bClosing = true;
    m_picked.reset();
    OnCancel();
}
