#pragma once
// CTaskExceptionsDlg: the dates on which a selected-time task does not run, kept in the order
// they were added. The text in and out is the task's "[day][day]..." of whole-day numbers.
#include "Platform/Afx/String.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

class CTaskExceptionsDlg : public CDialog {
public:
    explicit CTaskExceptionsDlg(CWnd* parent = nullptr);

    // "%A %d %B %Y" of a whole-day number.
    static CString DayText(long dayNumber);

    void OnAdd();
    void OnAmend();
    void OnDelete();

    CString m_sExceptionText;
    CListBox m_dates;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Adds (or, at an existing row, replaces) a row for the date; the row is selected.
    void PutDate(int row, long dayNumber, bool replace);
};
