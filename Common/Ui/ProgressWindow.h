#pragma once
// The small modeless window of a long step: a line of text, a caption, optionally a progress bar
// and a button that opens a file or ends the window. IDD_PROGRESS unless another template is named
// (IDD_DOWNLOAD_PROGRESS has the bar; the others only text and button). A window whose template
// the program does not have (158) is never made, and every call on it does nothing.
#include "Common/Settings/ProgressSink.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/ResizableDialog.h"

class CProgressWindow : public CResizableDialog, public CProgressSink {
public:
    explicit CProgressWindow(const CString& text = CString(), const CString& caption = CString(),
                             const CString& buttonText = CString(), const CString& fileToOpen = CString(),
                             UINT templateId = IDD_PROGRESS, CWnd* parent = nullptr);

    // Modeless; the window is made hidden and shown by the caller (OpenProgressWindow shows it).
    BOOL Create(UINT templateId = 0, CWnd* parent = nullptr) override;

    // For a step that keeps this thread busy while the window is open, before the window is shown:
    // the program's other windows take no input meanwhile, Enter, Escape and closing do not end
    // the window, and each new text or bar position reaches the screen at once.
    void HoldProgram();
    // Lets the window manager map a window just shown and draws what is pending, without timers,
    // sockets or input for the program's other windows; nothing unless the window holds the program.
    void DrawPending();

    void SetText(const CString& text);
    // PBM_SETRANGE and PBM_SETPOS on the bar with the id; nothing when there is no such bar.
    void SetProgressRange(int maximum, int controlId = IDC_PROGRESS_BAR);
    void SetProgressPos(int position, int controlId = IDC_PROGRESS_BAR);

    // CProgressSink: a download's window, centred on the screen.
    void Open(UINT templateId, const CString& text, const CString& caption) override;
    void SetRange(int controlId, int low, int high) override;
    void SetPos(int controlId, int position) override;
    void Close() override;

    CString m_strText;
    CString m_strCaption;
    CString m_strButtonText;
    CString m_strFileToOpen;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnButton();

    bool m_bHoldsProgram = false;
    bool m_bMapWaited = false;
};
