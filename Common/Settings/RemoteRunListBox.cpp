/*
 * Stands in for a list box owned by another program: each operation becomes one request through
 * m_client, and the answer is taken from the reply's value or text. The overrides share Call,
 * which makes up a reply when none arrives, so none of them tests the connection itself.
 */
#include "Common/Settings/RemoteRunListBox.h"

ListWindowReply CRemoteRunListBox::Call(ListWindowOp op, int value, const CString& text, int failed) const {
    if (auto reply = m_client.Call({op, value, text}))
        return *reply;
    return {failed, CString()};
}

int CRemoteRunListBox::GetCount() const {
    return Call(ListWindowOp::GetCount).value;
}

CString CRemoteRunListBox::GetText(int index) const {
    return Call(ListWindowOp::GetText, index).text;
}

// Fails with -1 because 0 would read as the index of a first line.
int CRemoteRunListBox::AddString(const CString& text) {
    return Call(ListWindowOp::AddString, 0, text, -1).value;
}

void CRemoteRunListBox::DeleteString(int index) {
    Call(ListWindowOp::DeleteString, index);
}

void CRemoteRunListBox::SetCurSel(int index) {
    Call(ListWindowOp::SetCurSel, index);
}

void CRemoteRunListBox::ResetContent() {
    Call(ListWindowOp::ResetContent);
}

int CRemoteRunListBox::GetHorizontalExtent() const {
    return Call(ListWindowOp::GetHorizontalExtent).value;
}

void CRemoteRunListBox::SetHorizontalExtent(int width) {
    Call(ListWindowOp::SetHorizontalExtent, width);
}

// The limit travels in the value slot; a failed call yields 0, so it counts as nothing dropped.
bool CRemoteRunListBox::AddLogLine(const CString& entry, int limit) {
    return Call(ListWindowOp::AddLogLine, limit, entry).value == 1;
}

void CRemoteRunListBox::PostLogLine(const CString& entry, int limit) {
    Call(ListWindowOp::PostLogLine, limit, entry);
}

int CRemoteRunListBox::GetTextWidth(const CString& text) const {
    return Call(ListWindowOp::GetTextWidth, 0, text).value;
}
