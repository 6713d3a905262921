#pragma once
// The run list box of another program, reached through the handle number it gave on our command
// line: the order processor in batch mode attaches it as its run log's list box, so that its lines
// (and the log's limit and capture) work on the scheduler's list. Once the other program is gone
// every call fails quietly: counts are 0, texts empty, adds give -1.
#include "Common/Settings/RunListBox.h"
#include "Platform/Win/ListWindowServer.h"

class CRemoteRunListBox : public CRunListBox {
public:
    explicit CRemoteRunListBox(long handle) : m_client(handle) {}

    bool IsConnected() const { return m_client.IsConnected(); }

    int GetCount() const override;
    CString GetText(int index) const override;
    int AddString(const CString& text) override;
    void DeleteString(int index) override;
    void SetCurSel(int index) override;
    void ResetContent() override;
    int GetHorizontalExtent() const override;
    void SetHorizontalExtent(int width) override;
    int GetTextWidth(const CString& text) const override;
    // One call instead of six, and a posted line is not waited for: a long run writes hundreds of
    // thousands of lines. Lines posted are on the list when the box goes.
    bool AddLogLine(const CString& entry, int limit) override;
    void PostLogLine(const CString& entry, int limit) override;

private:
    ListWindowReply Call(ListWindowOp op, int value = 0, const CString& text = CString(),
                         int failed = 0) const;

    mutable CListWindowClient m_client;
};
