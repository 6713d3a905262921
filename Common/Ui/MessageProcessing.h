#pragma once
// Assistant messages and the progress window as the rest of the programs open them.
#include "Common/Settings/AssistantMessageStore.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CWnd;
class CProgressWindow;

// Shows an optional hint, or with an answer a yes/no question, unless the user switched it (or
// all hints) off, and remembers the message under the application's assistant messages.
// Returns true when it was not shown because hints are suppressed or this one is switched off
// (the answer is then left as it was); false otherwise. With onlyAfterYes a tick in "Don't show
// this message again" counts only when the user answers Yes.
bool ShowAssistantMessage(const CString& message, bool* answer = nullptr, bool onlyAfterYes = false);

// The "Manage assistant messages" window, modal.
void ShowManageMessagesDlg();

// Opens a progress window centred on the parent's client area, or on the screen. The caller
// ends and deletes it when the step is over. Never null: a window of an unknown template is
// returned unmade and does nothing. With holdsProgram the step runs on this thread while the
// window is open (CProgressWindow::HoldProgram), and the window is on the screen, drawn, on return.
CProgressWindow* OpenProgressWindow(CWnd* parent, UINT templateId, const CString& text, bool centreOnScreen,
                                    const CString& caption, bool holdsProgram = false);
