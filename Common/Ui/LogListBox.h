#pragma once
// The run list box on a real list box. The run log may be written from worker threads, so the
// lines are kept here under a lock and the widget follows on the window thread.
//
// A line costs the same at line 10 as at line 100,000: the widget takes it and drops the oldest
// without laying out the rows it holds (every row is one line of one font, so the rows share one
// size and a layout measures nothing), and the newest line is selected and scrolled to once the
// window thread is free again, once for all the lines that came meanwhile. Scrolling to a line at
// once, as a list box does, lays out every row and made a long run cost the square of its lines.
#include "Common/Settings/RunListBox.h"

#include <QPointer>

#include <deque>
#include <mutex>

class QListWidget;
class CListBox;

class CLogListBox : public CRunListBox {
public:
    CLogListBox() = default;
    explicit CLogListBox(QListWidget* list) { Attach(list); }
    // Takes over the list widget (its present lines are replaced by the log's).
    void Attach(QListWidget* list);
    void Attach(CListBox& list);

    int GetCount() const override;
    CString GetText(int index) const override;
    int AddString(const CString& text) override;
    void DeleteString(int index) override;
    // The widget selects and shows the line when its thread next runs its events.
    void SetCurSel(int index) override;
    void ResetContent() override;
    int GetHorizontalExtent() const override;
    void SetHorizontalExtent(int width) override;
    int GetTextWidth(const CString& text) const override;

private:
    template <class Change> void OnWidget(Change change);

    mutable std::mutex m_lock;
    std::deque<CString> m_lines;
    int m_nExtent = 0;
    int m_nCurSel = -1;
    QPointer<QListWidget> m_list;
};
