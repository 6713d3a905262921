#pragma once
// The run list box on a real list box. The run log may be written from worker threads, so the
// lines are kept here under a lock and the widget follows on the window thread.
//
// A line costs the same at line 10 as at line 100,000. The lines live here; the widget is only a
// view of them. While it is not on screen it is not touched at all: a run that nobody watches
// lays out nothing. Shown, it catches up with the lines at most once every kFollowMs, however
// many came meanwhile, and then selects and scrolls to the newest: a list view lays out every
// row it holds after each insert, so feeding it line by line made a long run cost the square of
// its lines. A line is measured only when it is shown: a run's lines cost no text shaping while
// nobody sees them, and the extent follows the lines shown.
#include "Common/Settings/RunListBox.h"

#include <memory>

class QListWidget;
class CListBox;

class CLogListBox : public CRunListBox {
public:
    // How long lines gather before a shown widget takes them.
    static constexpr int kFollowMs = 100;

    CLogListBox();
    explicit CLogListBox(QListWidget* list);
    ~CLogListBox() override;
    CLogListBox(const CLogListBox&) = delete;
    CLogListBox& operator=(const CLogListBox&) = delete;

    // Takes over the list widget (its present lines are replaced by the log's once it shows).
    void Attach(QListWidget* list);
    void Attach(CListBox& list);

    int GetCount() const override;
    CString GetText(int index) const override;
    int AddString(const CString& text) override;
    // The line added, the oldest dropped past the limit and the newest selected, in one step.
    bool AddLogLine(const CString& entry, int limit) override;
    void DeleteString(int index) override;
    // A shown widget selects and scrolls to the line when it next catches up.
    void SetCurSel(int index) override;
    void ResetContent() override;
    int GetHorizontalExtent() const override;
    void SetHorizontalExtent(int width) override;
    int GetTextWidth(const CString& text) const override;

    // A shown list widget of a log takes its lines now instead of at its next catch-up, for a
    // reader of its rows that cannot wait. On the widget's thread.
    static void CatchUpNow(QListWidget* list);

    struct Line;
    struct Lines;

private:
    std::shared_ptr<Lines> m_pLines;
};
