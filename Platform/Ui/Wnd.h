#pragma once
// CWnd: a window object over a widget, reached by its HWND like the rest of the system expects.
//
// Message maps become registrations: a window class calls On(code, id, handler) in its constructor
// or OnInitDialog, for example On(BN_CLICKED, 1023, [this] { EnableLoginFields(); }). A handler
// that needs the details takes the CNotify (list controls). Notifications without a handler go to
// the virtual DefaultNotify, where CDialog turns IDOK and IDCANCEL into OnOK and OnCancel.
#include "Platform/Afx/String.h"
#include "Platform/Ui/Notify.h"
#include "Platform/Ui/Rect.h"
#include "Platform/Ui/WinUser.h"

#include <QPointer>

#include <functional>
#include <map>
#include <utility>

class QTimer;
class QWidget;
class QEventLoop;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // Null when the window does not exist (any more).
    QWidget* GetWidget() const;

    // The object attached to the handle, or a temporary one owned by the layer.
    static CWnd* FromHandle(HWND handle);
    static CWnd* FromHandlePermanent(HWND handle);
    BOOL Attach(HWND handle);
    HWND Detach();
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;

    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    int GetWindowTextLength() const { return GetWindowText().GetLength(); }
    void SetDlgItemText(int id, const CString& text);
    int GetDlgItemText(int id, CString& text) const;
    CString GetDlgItemText(int id) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks the one button and clears the other buttons with ids from first to last.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;

    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE) {
        MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
    }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void GetClientRect(CRect* rect) const;
    void GetWindowRect(CRect* rect) const;
    void ScreenToClient(CPoint* point) const;
    void ScreenToClient(CRect* rect) const;
    void ClientToScreen(CPoint* point) const;
    void ClientToScreen(CRect* rect) const;
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    virtual BOOL DestroyWindow();

    // F1 in this window or one of its controls: true when the window has answered it with its
    // help. One without help of its own (a control) leaves it to the window around it.
    virtual BOOL OnHelpInfo() { return FALSE; }

    // Window timers by id: setting an id again restarts it with the new period.
    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds);
    BOOL KillTimer(UINT_PTR id);
    virtual void OnTimer(UINT_PTR /*id*/) {}

    using Handler = std::function<void()>;
    using NotifyHandler = std::function<void(const CNotify&)>;
    void On(UINT code, int id, Handler handler);
    void On(UINT code, int id, NotifyHandler handler);
    // Delivers a notification as if the control had sent it.
    void Notify(const CNotify& notify);
    // Delivers a command from the event loop, once the present handler has returned (PostMessage).
    void PostCommand(int id, UINT code = BN_CLICKED);

    // A local event loop that ends with EndModalLoop. It does not wait when no display is wanted
    // (UiDisplay.h) and no modal hook is set: posted work runs, then the window ends with IDCANCEL
    // and a line tells which window was not shown.
    int RunModalLoop();
    void EndModalLoop(int result);
    BOOL ContinueModal() const { return !m_bModalEnded; }
    // Called with the window each time a modal loop starts; tests use it to answer windows.
    using ModalHook = std::function<void(CWnd&)>;
    static ModalHook SetModalHook(ModalHook hook);

    HWND m_hWnd = nullptr;

protected:
    // Notifications without a registered handler.
    virtual void DefaultNotify(const CNotify& /*notify*/) {}
    // Whether a notification with a handler runs now: the one place a window refuses what it
    // cannot do at the moment, however the notification came (control, menu, key, posted). A
    // window that refuses says why itself.
    virtual bool Admits(const CNotify& /*notify*/) { return true; }
    // A widget that this object made and destroys with it.
    void TakeWidget(QWidget* widget);
    void ReleaseWidget();

    int m_nModalResult = -1;
    bool m_bModalEnded = false;

private:
    void Register(HWND handle);
    void Unregister();

    bool m_bOwnsWidget = false;
    std::map<std::pair<int, UINT>, NotifyHandler> m_handlers;
    std::map<UINT_PTR, QPointer<QTimer>> m_timers;
    QEventLoop* m_pModalLoop = nullptr;
};
