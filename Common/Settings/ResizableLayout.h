#pragma once
// The toolkit-free half of a resizable dialog: the anchor arithmetic, the layout's signature and
// the saved placement values. The window half is CResizableDialog (Common/Ui).
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <vector>

// Anchor flags. G and H are the growth of the client width and height against the recorded
// layout (negative when smaller); G/2 drops the fraction towards zero. The changes of set bits add up.
enum : DWORD {
    ANCHOR_STAY = 0x0001,         // no change
    ANCHOR_DOWN = 0x0002,         // top and bottom + H
    ANCHOR_HALF_FORWARD = 0x0004, // direction of ANCHOR_HALF_SHIFT and ANCHOR_HALF_EDGE
    ANCHOR_RIGHT = 0x0008,        // left and right + G
    ANCHOR_CENTRE = 0x0010,       // left and right + G/2
    ANCHOR_HALF_SHIFT = 0x0020,   // left and right + G/2 with ANCHOR_HALF_FORWARD, else - G/2
    ANCHOR_WIDEN = 0x0080,        // right + G
    ANCHOR_TALLER = 0x0100,       // bottom + H
    ANCHOR_HALF_EDGE = 0x0200,    // right + G/2 with ANCHOR_HALF_FORWARD, else left - G/2
    ANCHOR_NOT_WIN2000 = 0x8000,  // never moved on Windows 2000
};

struct ResizeAnchor {
    UINT id;
    DWORD flags;
};

struct LayoutRect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    bool operator==(const LayoutRect&) const = default;
};

// The saved values "x", "y", "w", "h" and "p" (1 normal, 2 minimised, 3 maximised).
struct SavedPlacement {
    long x = 0;
    long y = 0;
    long w = 0;
    long h = 0;
    long p = 1;
};

class CResizableLayout {
public:
    struct Entry {
        bool used = false;
        DWORD flags = 0;
        LayoutRect rect;
        HWND window = nullptr;
    };

    // The recorded rectangle moved and grown by the flags for a growth of (growX, growY).
    static LayoutRect ApplyAnchor(DWORD flags, const LayoutRect& recorded, int growX, int growY);

    // Recording, in this order: Begin, one Add per pair, Finish.
    void Begin(int clientWidth, int clientHeight, int clientRightOnScreen, int clientBottomOnScreen,
               int nonClientHeight);
    // found: the control exists; only then its rectangle and handle count, and its id signs the layout.
    void Add(UINT id, DWORD flags, bool found, const LayoutRect& rect, HWND window);
    // Signs the layout with the storefront version and marks it recorded.
    void Finish(int storefrontVersion);
    // A window without anchored controls (a property sheet) signs its placement with a name of its
    // own: "\AutoSizes\" and the name. Only the placement is read and written then.
    void SignAs(const CString& name);
    void Reset();

    bool IsRecorded() const { return m_bRecorded; }
    // "\AutoSizes\" and the signature: "%02X" of each found id, then of the version.
    const CString& GetSubkey() const { return m_strSubkey; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int GetClientWidth() const { return m_nClientWidth; }
    int GetClientHeight() const { return m_nClientHeight; }

    struct Placed {
        HWND window;
        LayoutRect rect;
    };
    // Where each used entry goes for a client size; on Windows 2000 entries with
    // ANCHOR_NOT_WIN2000 stay where they are.
    std::vector<Placed> Arrange(int clientWidth, int clientHeight, bool windows2000) const;
    // The smallest window size: the recorded client width and window height with
    // minimumFromInitialSize, otherwise none (0, 0).
    void GetMinTrackSize(bool minimumFromInitialSize, LONG& width, LONG& height) const;

    // The saved values, each missing one replaced by its default: centred on the screen at the
    // window's present size, normal.
    SavedPlacement ReadPlacement(int screenWidth, int screenHeight, int windowWidth, int windowHeight) const;
    // Whether the saved size and position are sound enough to move the window there.
    static bool IsPlacementUsable(const SavedPlacement& placement, int screenWidth, int screenHeight);
    // The window rectangle is written only for the normal show state; "p" always.
    void WritePlacement(int showState, const LayoutRect& windowRect) const;

private:
    bool m_bRecorded = false;
    std::vector<Entry> m_entries;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nClientRight = 0;
    int m_nClientBottom = 0;
    int m_nNonClientHeight = 0;
    CString m_strSubkey;
};
