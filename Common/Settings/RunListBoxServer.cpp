/*
 * Carries out another program's list box calls on a local CRunListBox. The server hands each call
 * to Apply, which switches on its op and fills in the reply's value or text where there is a
 * result. Added lines are first made into one line, then reported to g_Log.
 */
#include "Common/Settings/RunListBoxServer.h"

#include "Common/Settings/LogFile.h"

#include <algorithm>

CRunListBoxServer::CRunListBoxServer(CRunListBox& listBox, CListWindowServer::Dispatcher dispatcher)
    : m_server([&listBox](const ListWindowCall& call) { return Apply(listBox, call); },
               std::move(dispatcher)) {}

ListWindowReply CRunListBoxServer::Apply(CRunListBox& listBox, const ListWindowCall& call) {
    ListWindowReply reply;
    switch (call.op) {
    case ListWindowOp::GetCount:
        reply.value = listBox.GetCount();
        break;
    case ListWindowOp::GetText:
        // A stale index from the other program must not reach the box's range check.
        if (call.value >= 0 && call.value < listBox.GetCount())
            reply.text = listBox.GetText(call.value);
        break;
    case ListWindowOp::AddString:
        // The other program's text is not trusted to hold one line.
    {
        const CString line = CLogFile::AsOneLine(call.text);
        reply.value = listBox.AddString(line);
        // The log is told the flattened text, the same as the box received, and only after the box
        // has it.
        g_Log.NoteListLine(&listBox, line);
        break;
    }
    case ListWindowOp::DeleteString:
        if (call.value >= 0 && call.value < listBox.GetCount())
            listBox.DeleteString(call.value);
        break;
    case ListWindowOp::SetCurSel:
        listBox.SetCurSel(call.value);
        break;
    case ListWindowOp::ResetContent:
        listBox.ResetContent();
        break;
    case ListWindowOp::GetHorizontalExtent:
        reply.value = listBox.GetHorizontalExtent();
        break;
    case ListWindowOp::SetHorizontalExtent:
        listBox.SetHorizontalExtent(call.value);
        break;
    case ListWindowOp::GetTextWidth:
        reply.value = listBox.GetTextWidth(call.text);
        break;
    // Both ops do the same work here; the difference lies with the sender, which ignores the
    // result of a posted line.
    case ListWindowOp::AddLogLine:
    case ListWindowOp::PostLogLine:
    {
        const CString line = CLogFile::AsOneLine(call.text);
        // A limit of 0 would make CRunListBox::AddLogLine delete the line it had just added to an
        // empty box (count 1 is over 0), so at least 1 is passed.
        reply.value = listBox.AddLogLine(line, std::max(call.value, 1)) ? 1 : 0;
        g_Log.NoteListLine(&listBox, line);
        break;
    }
    }
    return reply;
}
