#pragma once
// The run list box on a real list box. The run log may be written from worker threads, so the
// lines are kept here under a lock and the widget follows on the window thread.
#include "Common/Settings/RunListBox.h"

#include <QPointer>

#include <mutex>
#include <vector>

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
    void SetCurSel(int index) override;
    void ResetContent() override;
    int GetHorizontalExtent() const override;
    void SetHorizontalExtent(int width) override;
    int GetTextWidth(const CString& text) const override;

private:
    template <class Change> void OnWidget(Change change);

    mutable std::mutex m_lock;
    std::vector<CString> m_lines;
    int m_nExtent = 0;
    int m_nCurSel = -1;
    QPointer<QListWidget> m_list;
};
