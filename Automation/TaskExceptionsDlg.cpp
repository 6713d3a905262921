/*
 * The list box is the working copy of the dates: opening the dialog parses the bracketed text into
 * rows, the buttons change rows only, and OK rebuilds the text from the rows. Each row shows a
 * formatted date but carries its whole-day number as item data, and amending and saving read that
 * number, not the text shown.
 */
#include "Automation/TaskExceptionsDlg.h"

#include "Automation/AutomationDialogTemplates.h"
#include "Automation/TaskExceptionDateDlg.h"
#include "Common/Helpers/TextHelpers.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <cmath>
#include <cstdlib>

namespace {
// Drops the time of day that the picker's date still carries: 45000.75 becomes 45000.
long DayNumberOf(const COleDateTime& date) {
    return static_cast<long>(std::floor(static_cast<DATE>(date)));
}
} // namespace

CTaskExceptionsDlg::CTaskExceptionsDlg(CWnd* parent)
    : CDialog(AutomationDialogTemplate(IDD_TASK_EXCEPTIONS), parent) {
    On(BN_CLICKED, IDC_EXCEPTIONS_ADD, [this] { OnAdd(); });
    On(BN_CLICKED, IDC_EXCEPTIONS_AMEND, [this] { OnAmend(); });
    On(LBN_DBLCLK, IDC_EXCEPTIONS_DATES, [this] { OnAmend(); });
    On(BN_CLICKED, IDC_EXCEPTIONS_DELETE, [this] { OnDelete(); });
}

CString CTaskExceptionsDlg::DayText(long dayNumber) {
    return COleDateTime(static_cast<DATE>(dayNumber)).Format("%A %d %B %Y");
}

BOOL CTaskExceptionsDlg::OnInitDialog() {
    // The control must be attached first, as the loop below already inserts rows through m_dates.
    m_dates.SubclassDlgItem(IDC_EXCEPTIONS_DATES, this);
    CDialog::OnInitDialog();
    CString field;
    for (int position = 0; position >= 0;) {
        // The field is handled before the loop tests the position, so one returned together with a
        // negative position still gets its row.
        position = ExtractBracketField(m_sExceptionText, position, field);
        if (!field.IsEmpty())
            PutDate(m_dates.GetCount(), std::atol(field), false);
    }
    // PutDate leaves the last added row selected, so the selection goes back to the top.
    m_dates.SetCurSel(m_dates.GetCount() > 0 ? 0 : -1);
    return TRUE;
}

void CTaskExceptionsDlg::PutDate(int row, long dayNumber, bool replace) {
    const int added = m_dates.InsertString(row, DayText(dayNumber));
    m_dates.SetItemData(added, static_cast<DWORD_PTR>(dayNumber));
    // The insertion pushed the old row down by one: replacing row 2 inserts at 2 and deletes 3.
    if (replace)
        m_dates.DeleteString(added + 1);
    m_dates.SetCurSel(added);
}

void CTaskExceptionsDlg::OnAdd() {
    CTaskExceptionDateDlg dialog(0, this);
    if (dialog.DoModal() == IDOK)
        PutDate(m_dates.GetCount(), DayNumberOf(dialog.m_ExceptionDate), false);
}

void CTaskExceptionsDlg::OnAmend() {
    const int row = m_dates.GetCurSel();
    if (row < 0)
        return;
    CTaskExceptionDateDlg dialog(static_cast<DATE>(static_cast<long>(m_dates.GetItemData(row))), this);
    if (dialog.DoModal() == IDOK)
        PutDate(row, DayNumberOf(dialog.m_ExceptionDate), true);
}

void CTaskExceptionsDlg::OnDelete() {
    const int row = m_dates.GetCurSel();
    if (row < 0)
        return;
    if (MessageBoxA(GetSafeHwnd(), "Do you want to remove this date?", AfxGetAppName(),
                    MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    m_dates.DeleteString(row);
    const int count = m_dates.GetCount();
    // Of rows 0 to 2, deleting row 2 selects row 1; deleting the only row gives -1, no selection.
    m_dates.SetCurSel(row < count ? row : count - 1);
}

void CTaskExceptionsDlg::OnOK() {
    CString text;
    for (int row = 0; row < m_dates.GetCount(); ++row) {
        CString field;
        field.Format("[%ld]", static_cast<long>(m_dates.GetItemData(row)));
        text += field;
    }
    m_sExceptionText = text;
    CDialog::OnOK();
}
