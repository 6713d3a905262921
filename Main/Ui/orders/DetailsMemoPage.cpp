/*
 * Keeps one order's memo in an edit control, stamps it at the first real edit and writes it back
 * when the sheet is accepted. LoadMemo takes the stored text through m_Editor into m_sMemo, and
 * ShowMemo puts it into the control and keeps what the control then holds. OnMemoChanged compares
 * against that kept text, so a notification without a new text marks nothing. OnOK calls SaveMemo
 * only when an edit has set g_bMemoPageChanged.
 */
#include "Main/Ui/orders/DetailsMemoPage.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QTextCursor>

bool g_bMemoPageChanged = false;

namespace {
const ErrorTitle kMemoTitle("Details memo Error");
constexpr char kIncludeNameAndTime[] = "IncludeNameAndTime";
} // namespace

CDetailsMemoPage::CDetailsMemoPage(const OrderPageContext& context,
                                   COrderMemoEditor::ComputerNameSource computerName)
    : COrderDetailsPage(IDD_DETAILS_MEMO, kPageIndex, context),
      m_Editor(context.nOrderSeq, std::move(computerName)) {
    m_bIncludeNameAndTime = CRegistryKey().ReadBool(RegKeyOrderProcessing, "", kIncludeNameAndTime, true);
    g_bMemoPageChanged = false;
    On(EN_CHANGE, IDC_MEMO_TEXT, [this] { OnMemoChanged(); });
    On(BN_CLICKED, IDC_MEMO_NAME_AND_TIME, [this] { OnIncludeNameAndTime(); });
}

void CDetailsMemoPage::DoDataExchange(CDataExchange* pDX) {
    // No length limit: the memo is a log that only grows, and a cut one would lose its oldest notes.
    DDX_Text(pDX, IDC_MEMO_TEXT, m_sMemo);
    DDX_Check(pDX, IDC_MEMO_NAME_AND_TIME, m_bIncludeNameAndTime);
}

BOOL CDetailsMemoPage::OnInitDialog() {
    // The base shows the members first: its change notifications are not edits.
    m_bFilling = true;
    COrderDetailsPage::OnInitDialog();
    m_bFilling = false;
    LoadMemo();
    OnSetActive();
    if (CWnd* memo = GetDlgItem(IDC_MEMO_TEXT)) {
        QFont font("Courier New");
        font.setPixelSize(16);
        font.setWeight(QFont::Normal);
        memo->GetWidget()->setFont(font);
    }
    return TRUE;
}

std::vector<int> CDetailsMemoPage::LockedTextIds() const {
    return {IDC_MEMO_TEXT};
}

// The shown text is read back from the control instead of copied from m_sMemo, so OnMemoChanged
// compares two texts that came out of the same control.
void CDetailsMemoPage::ShowMemo() {
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
    m_sShownMemo = GetDlgItemText(IDC_MEMO_TEXT);
}

void CDetailsMemoPage::CaretToEnd() {
    CWnd* memo = GetDlgItem(IDC_MEMO_TEXT);
    if (auto* edit = memo ? qobject_cast<QPlainTextEdit*>(memo->GetWidget()) : nullptr) {
        edit->moveCursor(QTextCursor::End);
        edit->ensureCursorVisible();
    }
}

void CDetailsMemoPage::LoadMemo() {
    RunReported(kMemoTitle, [&] {
        CDBAccess database;
        if (!m_bTitleSet) {
            CString salesNum;
            if (database.IsOpen())
                database.QueryFirstBound("SELECT [sSalesNum] FROM [TOrder] WHERE [nOrderSeq] = ?",
                                         {static_cast<long long>(m_nOrderSeq)}, salesNum);
            SetSheetTitle(salesNum);
            m_bTitleSet = true;
        }
        m_Editor.Load(database);
        m_sMemo = m_Editor.GetLoadedMemo();
    });
    ShowMemo();
}

// m_bTitleSet doubles as the mark that LoadMemo has run, so a page that was never opened is left
// alone and reads the memo in its own OnInitDialog.
void CDetailsMemoPage::RefreshMemo() {
    if (m_bTitleSet)
        LoadMemo();
}

void CDetailsMemoPage::ReloadPageData() {
    LoadMemo();
    if (CWnd* memo = GetDlgItem(IDC_MEMO_TEXT))
        memo->SetFocus();
}

void CDetailsMemoPage::OnPageActive() {
    if (CWnd* check = GetDlgItem(IDC_MEMO_NAME_AND_TIME))
        check->EnableWindow(IsOrderTaken());
}

void CDetailsMemoPage::OnOrderTaken(bool takenOver) {
    COrderDetailsPage::OnOrderTaken(takenOver);
    CaretToEnd();
}

// If "abc" was shown and the user types "d", the texts differ, the flag is set and AddStamp runs.
// Deleting the "d" again does not clear the flag.
void CDetailsMemoPage::OnMemoChanged() {
    // The edit also reports a new font or style as a change: only a different text is an edit.
    if (m_bFilling || GetDlgItemText(IDC_MEMO_TEXT) == m_sShownMemo)
        return;
    g_bMemoPageChanged = true;
    AddStamp(true);
}

// Ticking the box stamps at once, before any typing. Such a stamp alone does not set
// g_bMemoPageChanged, because m_bFilling is on while it is shown; text typed after it does.
void CDetailsMemoPage::OnIncludeNameAndTime() {
    UpdateData(TRUE);
    if (m_bIncludeNameAndTime && IsOrderTaken()) {
        AddStamp(false);
        if (CWnd* memo = GetDlgItem(IDC_MEMO_TEXT))
            memo->SetFocus();
        CaretToEnd();
    }
}

void CDetailsMemoPage::AddStamp(bool typing) {
    if (!m_bIncludeNameAndTime || m_bStampAdded)
        return;
    // The control is read first, so the character that triggered the stamp is part of m_sMemo
    // before ShowMemo writes the whole text back.
    UpdateData(TRUE);
    m_bStampAdded = true;
    m_sMemo = COrderMemoEditor::AppendStamp(m_sMemo, m_Editor.MakeStamp(), typing);
    ShowMemo();
    CaretToEnd();
}

bool CDetailsMemoPage::SaveMemo() {
    UpdateData(TRUE);
    // Stays NotLoaded when Save gives no result, which counts as nothing written.
    COrderMemoEditor::SaveResult result = COrderMemoEditor::SaveResult::NotLoaded;
    const bool held = SaveWhileHeld([&] {
        RunReported(kMemoTitle, [&] {
            CDBAccess database;
            result = m_Editor.Save(database, m_sMemo);
        });
    });
    if (!held)
        return false;
    switch (result) {
    case COrderMemoEditor::SaveResult::Saved:
        return true;
    case COrderMemoEditor::SaveResult::NotLoaded:
        // A memo that could not be read is not written over.
        return false;
    // Another writer changed the stored memo since it was read. The typed text stays in the
    // control, and m_bSaved is cleared below.
    case COrderMemoEditor::SaveResult::ChangedMeanwhile:
        MessageBoxA(GetSafeHwnd(), kOrderChangedElsewhere, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
        break;
    case COrderMemoEditor::SaveResult::Failed:
        break;
    }
    m_bSaved = false;
    return false;
}

void CDetailsMemoPage::OnOK() {
    // Set before the save, because SaveMemo may clear it again.
    m_bSaved = true;
    if (m_bEditFeature && g_bMemoPageChanged)
        SaveMemo();
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", kIncludeNameAndTime, m_bIncludeNameAndTime);
    COrderDetailsPage::OnOK();
}
