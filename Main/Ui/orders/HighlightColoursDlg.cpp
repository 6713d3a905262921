/*
 * Edits the highlight colours in memory and writes them back only on a save. Each list row
 * carries, as its item data, the index of its colour in m_Entries, and the order of the rows is
 * the order that gets saved, so moving or deleting a colour changes rows and leaves the entries
 * where they are. Edits set m_bChanged, which turns on the Save button and makes SaveColours ask
 * its question. OK, Escape and the close box all pass through SaveColours and then EndWith, which
 * lets the window close and drops the connection.
 */
#include "Main/Ui/orders/HighlightColoursDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/ColourNameDlg.h"
#include "Common/Ui/SysColors.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <QEvent>
#include <QTreeWidget>

namespace {
const ErrorTitle kHighlightTitle("Highlight Colour Manager Error");
constexpr COLORREF kWhite = 0x00FFFFFF;

void ShowPlain(HWND owner, const char* text) {
    MessageBoxA(owner, text, AfxGetAppName(), MB_OK);
}

// A COLORREF keeps red in its lowest byte, so the parts are taken out by macro: 0x000000FF gives
// red 255, green 0, blue 0.
QColor ToQColor(long rgb) {
    const auto colour = static_cast<COLORREF>(rgb);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
} // namespace

// The caption's close box arrives as a close event; it asks about unsaved colours first, as
// Escape does.
class CHighlightColoursDlg::CloseWatcher : public QObject {
public:
    explicit CloseWatcher(CHighlightColoursDlg& window) : m_window(window) {}

protected:
    // Returning true keeps the close event from reaching the window, and OnClose decides instead.
    // Once EndWith has set m_bCanClose the event passes through untouched, as otherwise the dialog
    // would ask again while ending.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window.GetWidget() || event->type() != QEvent::Close || m_window.m_bCanClose)
            return false;
        // Qt takes a close event left accepted as leave to hide the window, so it has to be
        // refused even though the filter swallows it.
        event->ignore();
        m_window.OnClose();
        return true;
    }

private:
    CHighlightColoursDlg& m_window;
};

CHighlightColoursDlg::CHighlightColoursDlg(CWnd* parent)
    : CResizableDialog(OrdersDialogTemplate(IDD_HIGHLIGHT_COLOURS), parent, true, false, false) {
    // Room for the most entries OnAddColour lets the vector reach, so that appending to it need
    // not reallocate.
    m_Entries.reserve(kMaxEntries);
    On(BN_CLICKED, IDC_HILIGHT_UP, [this] { OnMoveUp(); });
    On(BN_CLICKED, IDC_HILIGHT_DOWN, [this] { OnMoveDown(); });
    On(BN_CLICKED, IDC_HILIGHT_ADD, [this] { OnAddColour(); });
    On(BN_CLICKED, IDC_HILIGHT_SWATCH, [this] { OnEditColour(); });
    On(BN_CLICKED, IDC_HILIGHT_DELETE, [this] { OnDeleteColour(); });
    On(BN_CLICKED, IDC_HILIGHT_SAVE, [this] { SaveColours(); });
    On(BN_CLICKED, IDC_HILIGHT_RESET, [this] { OnResetColours(); });
    On(LVN_ITEMCHANGED, IDC_HILIGHT_LIST, [this](const CNotify&) { UpdateButtons(); });
    On(NM_CLICK, IDC_HILIGHT_LIST, [this](const CNotify& notify) { OnListClick(notify); });
    // The click is handled first so that a double click in the colour column selects its row
    // before OnEditColour looks for the selection.
    On(NM_DBLCLK, IDC_HILIGHT_LIST, [this](const CNotify& notify) {
        OnListClick(notify);
        OnEditColour();
    });
}

// Defined here because the unique_ptr members need the full types of CDBAccess and CloseWatcher to
// delete them, and the header only declares both.
CHighlightColoursDlg::~CHighlightColoursDlg() = default;

void CHighlightColoursDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_HILIGHT_LIST, m_ColourList);
}

BOOL CHighlightColoursDlg::OnInitDialog() {
    m_ColourButton.SubclassDlgItem(IDC_HILIGHT_SWATCH, this);
    // The base class runs the data exchange that binds m_ColourList, so the list can't be used
    // before this call.
    CResizableDialog::OnInitDialog();
    RunReported(kHighlightTitle, [&] {
        SetErrorStep(-1);
        InitLayout({{IDC_HILIGHT_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDC_HILIGHT_SWATCH, ANCHOR_RIGHT},
                    {IDC_HILIGHT_ADD, ANCHOR_RIGHT},
                    {IDC_HILIGHT_DELETE, ANCHOR_RIGHT},
                    {IDC_HILIGHT_UP, ANCHOR_RIGHT},
                    {IDC_HILIGHT_DOWN, ANCHOR_RIGHT},
                    {IDC_HILIGHT_RESET, ANCHOR_RIGHT},
                    {IDC_HILIGHT_SAVE, ANCHOR_RIGHT},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN}});
        m_pCloseWatcher = std::make_unique<CloseWatcher>(*this);
        GetWidget()->installEventFilter(m_pCloseWatcher.get());
        CRect client;
        m_ColourList.GetClientRect(&client);
        // The name gets a third of the width and the colour the rest: 300 pixels split into 100
        // and 200.
        m_ColourList.InsertColumn(0, "Name", LVCFMT_LEFT, client.Width() / 3);
        m_ColourList.InsertColumn(1, "Colour", LVCFMT_LEFT, client.Width() * 2 / 3);
        SetErrorStep(-2);
        LoadColours();
        m_ColourList.SetExtendedStyle(m_ColourList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        // The swatch only shows the selected colour; a click on it goes to OnEditColour, which
        // edits name and colour together.
        m_ColourButton.EnablePicking(FALSE);
        UpdateButtons();
    });
    return TRUE;
}

// Opens the connection that SaveColours later writes through. Whatever entries were read are
// listed, even when the read did not fully succeed.
void CHighlightColoursDlg::LoadColours() {
    m_pDB = std::make_unique<CDBAccess>(false, CString(), true);
    const HighlightColourRead read = ReadHighlightColours(*m_pDB, m_Entries, kMaxEntries);
    if (read == HighlightColourRead::CannotOpen)
        ShowPlain(GetSafeHwnd(), "The colours can't be retrieved.");
    // Entry 0 is skipped, so entry 1 lands in row 0, entry 2 in row 1 and so on. With no entries
    // at all the loop doesn't run.
    for (size_t entry = 1; entry < m_Entries.size(); ++entry)
        InsertRow(static_cast<int>(entry) - 1, entry);
    if (read != HighlightColourRead::Read)
        ShowPlain(GetSafeHwnd(), "The colours can't be retrieved. ");
}

// Returns null for a row outside the list or an index outside m_Entries, so callers may pass -1
// for "no row". The pointer leads into m_Entries and lasts only until that vector is cleared or
// reallocated.
const HighlightColourEntry* CHighlightColoursDlg::GetRowEntry(int row) const {
    if (row < 0 || row >= m_ColourList.GetItemCount())
        return nullptr;
    const size_t entry = m_ColourList.GetItemData(row);
    return entry < m_Entries.size() ? &m_Entries[entry] : nullptr;
}

void CHighlightColoursDlg::InsertRow(int row, size_t entry) {
    const int inserted = m_ColourList.InsertItem(row, m_Entries[entry].sName);
    // The index must be stored before PaintRow, which finds the colour through it.
    m_ColourList.SetItemData(inserted, entry);
    PaintRow(inserted);
}

void CHighlightColoursDlg::PaintRow(int row) {
    const HighlightColourEntry* entry = GetRowEntry(row);
    if (!entry)
        return;
    // The colour cell is a plain block of the colour, text and background alike.
    QTreeWidgetItem* item = m_ColourList.GetTreeWidget()->topLevelItem(row);
    const QColor shown = ToQColor(entry->nRGB);
    item->setBackground(1, shown);
    item->setForeground(1, shown);
    item->setBackground(0, Qt::white);
    item->setForeground(0, Qt::black);
}

int CHighlightColoursDlg::GetSelectedRow() const {
    return m_ColourList.GetNextItem(-1, LVNI_SELECTED);
}

// Row and entry numbers drift apart once rows move or go: with entries 1, 2 and 3 listed, deleting
// row 0 leaves entry 2 in row 0. Use this for m_Entries and GetSelectedRow for the list.
int CHighlightColoursDlg::GetSelectedEntry() const {
    const int row = GetSelectedRow();
    if (row < 0)
        return -1;
    const size_t entry = m_ColourList.GetItemData(row);
    return entry < m_Entries.size() ? static_cast<int>(entry) : -1;
}

// A row outside the list is ignored, which OnDeleteColour relies on after removing the last row.
void CHighlightColoursDlg::SelectRow(int row) {
    if (row < 0 || row >= m_ColourList.GetItemCount())
        return;
    m_ColourList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_ColourList.EnsureVisible(row);
}

// Has to run after each change to the rows, the selection or m_bChanged, since the buttons and the
// swatch are set from these alone. With no selection the row is -1, which turns off moving,
// editing and deleting.
void CHighlightColoursDlg::UpdateButtons() {
    const int selected = GetSelectedRow();
    const int rows = m_ColourList.GetItemCount();
    auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(IDC_HILIGHT_UP, selected > 0);
    // The last row can't move down: with 5 rows, only rows 0 to 3 enable this.
    enable(IDC_HILIGHT_DOWN, selected >= 0 && selected < rows - 1);
    // Deleted colours keep their entry until the dialog ends, so the entries can run out first.
    enable(IDC_HILIGHT_ADD, rows < kMaxRows && m_Entries.size() < kMaxEntries);
    enable(IDC_HILIGHT_SWATCH, selected >= 0 && selected < rows);
    enable(IDC_HILIGHT_DELETE, selected >= 0 && selected < rows);
    enable(IDC_HILIGHT_SAVE, m_bChanged);
    const HighlightColourEntry* entry = GetRowEntry(selected);
    m_ColourButton.SetColour(entry ? static_cast<COLORREF>(entry->nRGB) : GetSysColor(COLOR_BTNFACE));
}

// Keeps the clicked row for OnAddColour to start from. A click in the colour column also selects
// the row here; a click on the name is left to the list.
void CHighlightColoursDlg::OnListClick(const CNotify& notify) {
    m_nClickedRow = notify.item;
    m_nClickedColumn = notify.subItem;
    if (m_nClickedColumn > 0)
        SelectRow(m_nClickedRow);
}

// Changes the entry in place, so its index and its row stay the same. Nothing reaches the database
// until SaveColours.
void CHighlightColoursDlg::OnEditColour() {
    RunReported(kHighlightTitle, [&] {
        SetErrorStep(-3);
        const int entry = GetSelectedEntry();
        if (entry < 0)
            return;
        HighlightColourEntry& colour = m_Entries[static_cast<size_t>(entry)];
        CColourNameDlg dialog(static_cast<COLORREF>(colour.nRGB), colour.sName, "Edit a colour", this);
        if (dialog.DoModal() != IDOK)
            return;
        colour.nRGB = static_cast<long>(dialog.m_colour);
        colour.sName = dialog.m_strName;
        m_bChanged = true;
        const int row = GetSelectedRow();
        m_ColourList.SetItemText(row, 0, colour.sName);
        PaintRow(row);
        UpdateButtons();
    });
}

// Appends the new colour both to m_Entries and to the end of the list, then selects it.
void CHighlightColoursDlg::OnAddColour() {
    RunReported(kHighlightTitle, [&] {
        SetErrorStep(-4);
        // The same two limits as in UpdateButtons: 27 rows shown, and 255 entries counting the
        // deleted ones and the unlisted first.
        if (m_Entries.size() >= kMaxEntries || m_ColourList.GetItemCount() >= kMaxRows)
            return;
        CString name;
        COLORREF colour = kWhite;
        // The last clicked row, which need not be the selected one, supplies the starting name and
        // colour. Without one the dialog starts with no name and white.
        if (const HighlightColourEntry* clicked = GetRowEntry(m_nClickedRow)) {
            name = clicked->sName;
            colour = static_cast<COLORREF>(clicked->nRGB);
        }
        CColourNameDlg dialog(colour, name, "Add a colour", this);
        if (dialog.DoModal() != IDOK)
            return;
        HighlightColourEntry added;
        // Taken before the push_back, so it equals the index the entry is about to get: with 6
        // entries present, the new one is number 6.
        added.nColourSeq = static_cast<long>(m_Entries.size());
        added.sName = dialog.m_strName;
        added.nRGB = static_cast<long>(dialog.m_colour);
        added.sStatus = "N";
        m_Entries.push_back(added);
        const int row = m_ColourList.GetItemCount();
        InsertRow(row, m_Entries.size() - 1);
        SelectRow(row);
        m_bChanged = true;
        UpdateButtons();
    });
}

// Removes only the row. The entry stays in m_Entries because erasing it would shift the indexes
// held by the rows after it; SaveColours leaves it out since it walks the rows.
void CHighlightColoursDlg::OnDeleteColour() {
    RunReported(kHighlightTitle, [&] {
        SetErrorStep(-5);
        const int entry = GetSelectedEntry();
        if (entry < 0)
            return;
        CString question;
        question.Format("Are you sure that you want to delete the %s colour entry?",
                        m_Entries[static_cast<size_t>(entry)].sName.GetString());
        if (MessageBoxA(GetSafeHwnd(), question, AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        const int row = GetSelectedRow();
        m_ColourList.DeleteItem(row);
        // The list may have moved the selection on by itself; only the row now in that place is chosen.
        for (int other = 0; other < m_ColourList.GetItemCount(); ++other)
            m_ColourList.SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
        // The row that moved up takes the selection: deleting row 2 of 5 selects the new row 2.
        // After deleting the last row nothing is selected.
        SelectRow(row);
        m_bChanged = true;
        UpdateButtons();
    });
}

// Takes the row out and puts it back at `to`, counted in the list without it, which suits both
// directions. From A B C, moving 0 to 1 leaves B C and then gives B A C.
void CHighlightColoursDlg::MoveRow(int from, int to) {
    // Read before the delete, because the item data goes with the row.
    const size_t entry = m_ColourList.GetItemData(from);
    if (entry >= m_Entries.size())
        return;
    m_ColourList.DeleteItem(from);
    InsertRow(to, entry);
    SelectRow(to);
    m_bChanged = true;
    UpdateButtons();
}

void CHighlightColoursDlg::OnMoveUp() {
    const int row = GetSelectedRow();
    if (row > 0)
        MoveRow(row, row - 1);
}

void CHighlightColoursDlg::OnMoveDown() {
    const int row = GetSelectedRow();
    if (row >= 0 && row < m_ColourList.GetItemCount() - 1)
        MoveRow(row, row + 1);
}

// Replaces the entries and rows with the built-in defaults, in memory only: the stored colours
// stay until a save, and answering No when closing keeps them.
void CHighlightColoursDlg::OnResetColours() {
    RunReported(kHighlightTitle, [&] {
        SetErrorStep(-6);
        if (MessageBoxA(GetSafeHwnd(),
                        "Are you sure that you want to reset the colours back to the defaults?",
                        AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        // Rows go before the entries, so that none is left holding an index into an emptied
        // vector.
        m_ColourList.DeleteAllItems();
        m_Entries.clear();
        for (size_t entry = 0; entry < kDefaultHighlightColours.size(); ++entry) {
            HighlightColourEntry colour;
            colour.nColourSeq = static_cast<long>(entry);
            colour.sName = kDefaultHighlightColours[entry].name;
            colour.nRGB = kDefaultHighlightColours[entry].rgb;
            m_Entries.push_back(colour);
            if (entry > 0)
                InsertRow(static_cast<int>(entry) - 1, entry);
        }
        m_bChanged = true;
        UpdateButtons();
    });
}

// Asks, then writes entry 0 and the listed colours in row order. No means that closing may go on,
// and is also the answer when nothing has changed; Cancel and Failed both keep the dialog open.
CHighlightColoursDlg::SaveAnswer CHighlightColoursDlg::SaveColours() {
    if (!m_bChanged)
        return SaveAnswer::No;
    const int answer = MessageBoxA(GetSafeHwnd(), "Do you want to save the current colours?", AfxGetAppName(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO)
        return SaveAnswer::No;
    if (answer != IDYES)
        return SaveAnswer::Cancel;
    // Starts as Failed, so leaving the block below before its last line counts as a failed save.
    SaveAnswer result = SaveAnswer::Failed;
    RunReported(kHighlightTitle, [&] {
        SetErrorStep(-7);
        // Entry 0 is never listed but always kept, as the first row.
        std::vector<const HighlightColourEntry*> colours;
        if (!m_Entries.empty())
            colours.push_back(&m_Entries[0]);
        for (int row = 0; row < m_ColourList.GetItemCount(); ++row)
            if (const HighlightColourEntry* entry = GetRowEntry(row))
                colours.push_back(entry);
        if (!m_pDB || !WriteHighlightColours(*m_pDB, colours)) {
            ShowPlain(GetSafeHwnd(), "The colours can not be written to your database");
            return;
        }
        // Cleared only after a successful write, so that a failed one leaves Save enabled and the
        // question is asked again.
        m_bChanged = false;
        result = SaveAnswer::Yes;
    });
    UpdateButtons();
    return result;
}

// The flag comes first, so that a close event or cancel raised by ending the dialog isn't sent
// back to OnClose.
void CHighlightColoursDlg::EndWith(int result) {
    m_bCanClose = true;
    m_pDB.reset();
    EndDialog(result);
}

// Answering No still ends with IDOK and drops the changes.
void CHighlightColoursDlg::OnOK() {
    const SaveAnswer answer = SaveColours();
    // A failed save keeps the dialog and the changes, so the user can try again.
    if (answer == SaveAnswer::Cancel || answer == SaveAnswer::Failed)
        return;
    EndWith(IDOK);
}

// Ends with IDCANCEL even when the user has just saved, so the dialog's result doesn't tell
// whether colours were written.
void CHighlightColoursDlg::OnClose() {
    const SaveAnswer answer = SaveColours();
    if (answer == SaveAnswer::Cancel || answer == SaveAnswer::Failed)
        return;
    EndWith(IDCANCEL);
}

// Escape closes the window as its close box does: there is no Cancel to press.
void CHighlightColoursDlg::OnCancel() {
    // Set by EndWith: from then on the question has been settled and the base class may cancel.
    if (m_bCanClose)
        CResizableDialog::OnCancel();
    else
        OnClose();
}
