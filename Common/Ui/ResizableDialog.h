#pragma once
// CResizableDialog: the base of the dialogs that the user may resize. A derived dialog calls
// InitLayout once from its OnInitDialog with (control id, anchor flags) pairs, for example
//
//   BOOL CSelectProgramDlg::OnInitDialog() {
//       CResizableDialog::OnInitDialog();
//       InitLayout({{1119, 0x0080}, {IDOK, 0x000A}, {IDCANCEL, 0x000A}, {1123, 0x0009}});
//       ...
//   }
//
// From then on the anchored controls follow the edges of the client area (ANCHOR_ flags of
// Common/ResizableLayout.h), and every move and resize saves the window's size, position and
// show state under "\AutoSizes\<signature>" (RegKeyMakerRoot), where the next opening of a
// dialog with the same anchored controls restores them. A size grip is painted in the bottom-right
// corner unless the dialog asks for none. The template needs WS_THICKFRAME to be resizable.
#include "Common/Settings/ResizableLayout.h"
#include "Platform/Ui/Dialog.h"

#include <initializer_list>
#include <memory>

class CResizableDialog : public CDialog {
public:
    // minimumFromInitialSize: the window cannot be made smaller than it was when the layout was
    // recorded. keepShowState: only the saved size and position are restored, not minimised or
    // maximised. noSizeGrip: no grip is painted.
    explicit CResizableDialog(UINT templateId, CWnd* parent = nullptr, bool minimumFromInitialSize = false,
                              bool keepShowState = false, bool noSizeGrip = false);
    ~CResizableDialog() override;

    // Records the layout of the controls that exist and restores the saved size and placement.
    void InitLayout(const ResizeAnchor* pairs, UINT count);
    void InitLayout(std::initializer_list<ResizeAnchor> pairs) {
        InitLayout(pairs.begin(), static_cast<UINT>(pairs.size()));
    }

    // WM_SIZE: lays the anchored controls out for the new client size and saves the placement.
    virtual void OnSize(UINT type, int clientWidth, int clientHeight);
    // WM_MOVE: saves the placement.
    void OnMove(int x, int y);
    // WM_GETMINMAXINFO: the smallest window size the user may drag to; (0, 0) leaves it free.
    CSize GetMinTrackSize() const;
    // Writes "x", "y", "w", "h" (normal state only) and "p".
    void SavePlacement();

    bool IsLayoutRecorded() const { return m_layout.IsRecorded(); }
    const CResizableLayout& GetLayout() const { return m_layout; }
    bool HasSizeGrip() const { return !m_bNoSizeGrip; }

    // Always false here; kept so that the 0x8000 anchor keeps its meaning in the tables.
    bool m_bWindows2000 = false;

protected:
    // Sets up the grip and the size and move handling as soon as the window exists.
    BOOL OnInitDialog() override;

private:
    class EventWatcher;
    friend class EventWatcher;
    void WatchWindow();
    void ApplyMinimumSize();
    void PlaceGrip();

    CResizableLayout m_layout;
    bool m_bMinimumFromInitialSize;
    bool m_bKeepShowState;
    bool m_bNoSizeGrip;
    std::unique_ptr<EventWatcher> m_pWatcher;
    HWND m_hWatched = nullptr;
};
