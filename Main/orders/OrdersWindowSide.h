#pragma once
// What the orders object asks of the order-list window when it has one: the rows with their ticks
// and keys, the action buttons and the timer. The window classes implement it; without one (an
// unattended run) the object does no window work at all.
#include "Platform/Afx/String.h"

struct COrderBackupSettings;

// The keys a row of the order list carries.
struct OrderRowKeys {
    long nOrderSeq = -1;
    // -1 unless the row shows an order line.
    long nOrderLineSeq = -1;
    long nPaymentStatus = 0;
    // 1 shipped, 2 deleted.
    int nImage = 0;
};

class COrdersWindowSide {
public:
    virtual ~COrdersWindowSide() = default;

    virtual int GetRowCount() const = 0;
    virtual bool IsRowTicked(int row) const = 0;
    virtual void SetRowTicked(int row, bool ticked) = 0;
    // False for a row without row data.
    virtual bool GetRowKeys(int row, OrderRowKeys& keys) const = 0;
    // The first selected row, -1 when none.
    virtual int GetFirstSelectedRow() const = 0;

    // The controls' values into the object's control values (GetControls).
    virtual void TakeDialogData() = 0;
    virtual CString GetControlText(int id) const = 0;
    virtual void SetControlText(int id, const CString& text) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void ShowControl(int id, bool show) = 0;
    // The filter panel follows the chosen filter field and the stored filters.
    virtual void UpdateFilterPanel() = 0;

    // The window's timer; StartTimer returns its id (0 when it could not start).
    virtual unsigned StartTimer(unsigned id, unsigned milliseconds) = 0;
    virtual void KillTimer(unsigned timerId) = 0;

    // Whether the window's start reached its site's database: without one (no site made yet, a
    // site gone) there are no orders or colours to read and no database to back up.
    virtual bool SiteReached() const { return true; }
    // The list is refilled from the database (the window's refill command, posted).
    virtual void RefillList() = 0;
    // This program has just posted an order-change notice ("!FNCN!") of its own.
    virtual void OrdersChangeNoticePosted() {}
    virtual void ShowAssistantMessage(const CString& text) = 0;
    virtual void ShowMessage(const CString& text) = 0;
    // The one-line status under the list ("Processing 3 of 10"); an empty text clears it.
    virtual void SetStatusText(const CString& /*text*/) {}
    // The information bar at the window's foot, for a run's progress; the text stays until the
    // next one, and an empty text clears it.
    virtual void ShowInfoBarText(const CString& /*text*/) {}
    // The count line; an empty text shows the rows and ticked rows counted now.
    virtual void SetOrderCountText(const CString& /*text*/) {}
    // The current view's help link, hidden when the view has none.
    virtual void ShowViewHelpLink(const CString& /*link*/) {}

    // The database backup options window over the five backup settings; false when cancelled.
    virtual bool ChooseBackupOptions(COrderBackupSettings& /*settings*/) { return false; }
    // The close's save: the window's progress window around it, and the list's state (filters,
    // view, widths) taken into the settings first.
    virtual void BeginCloseSave() {}
    virtual void SaveListState() {}
    virtual void EndCloseSave() {}

    // A progress window around an interactive document run; none unless the window makes one.
    // The run holds the window's thread: the window moves its bar to `done` of `total` orders.
    virtual void BeginDocumentProgress(const CString& /*text*/) {}
    virtual void MoveDocumentProgress(long /*done*/, long /*total*/) {}
    virtual void EndDocumentProgress() {}
};
