/*
 * Works out where a dialog's controls go when its client area changes size, and keeps the window's
 * placement in the registry. Begin, Add and Finish record the starting layout and build
 * m_strSubkey from it; Arrange measures growth against that recording, not against the previous
 * arrangement, so rounding never accumulates. ReadPlacement and WritePlacement use m_strSubkey as
 * it stands, so Finish or SignAs must come first.
 */
#include "Common/Settings/ResizableLayout.h"

#include "Common/Settings/RegistryKey.h"

namespace {

const char kAutoSizes[] = "\\AutoSizes\\";

} // namespace

// The flags apply one after another to the same copy. With growX 101, half is 50: a control
// recorded from 10 to 60 goes to 60 to 110 under ANCHOR_CENTRE, and to 111 to 262 under
// ANCHOR_RIGHT with ANCHOR_WIDEN.
LayoutRect CResizableLayout::ApplyAnchor(DWORD flags, const LayoutRect& recorded, int growX, int growY) {
    LayoutRect rect = recorded;
    const int half = growX / 2; // C++ division drops the fraction towards zero, as the layout expects
    bool forward = (flags & ANCHOR_HALF_FORWARD) != 0;
    if (flags & ANCHOR_DOWN) {
        rect.top += growY;
        rect.bottom += growY;
    }
    if (flags & ANCHOR_RIGHT) {
        rect.left += growX;
        rect.right += growX;
    }
    if (flags & ANCHOR_CENTRE) {
        rect.left += half;
        rect.right += half;
    }
    // Without ANCHOR_HALF_FORWARD this shift cancels ANCHOR_CENTRE when both are set.
    if (flags & ANCHOR_HALF_SHIFT) {
        rect.left += forward ? half : -half;
        rect.right += forward ? half : -half;
    }
    if (flags & ANCHOR_WIDEN)
        rect.right += growX;
    if (flags & ANCHOR_TALLER)
        rect.bottom += growY;
    if (flags & ANCHOR_HALF_EDGE) {
        if (forward)
            rect.right += half;
        else
            rect.left -= half;
    }
    return rect;
}

void CResizableLayout::Begin(int clientWidth, int clientHeight, int clientRightOnScreen,
                             int clientBottomOnScreen, int nonClientHeight) {
    Reset();
    m_nClientWidth = clientWidth;
    m_nClientHeight = clientHeight;
    m_nClientRight = clientRightOnScreen;
    m_nClientBottom = clientBottomOnScreen;
    m_nNonClientHeight = nonClientHeight;
    m_strSubkey = kAutoSizes;
}

// A missing control still gets an entry, left unused, so the entries keep the order and number of
// the Add calls; Arrange passes over it.
void CResizableLayout::Add(UINT id, DWORD flags, bool found, const LayoutRect& rect, HWND window) {
    Entry entry;
    entry.flags = flags;
    if (found) {
        entry.used = true;
        entry.rect = rect;
        entry.window = window;
        CString part;
        // Two digits are a minimum, not a width: id 1 adds "01", id 1174 adds "496". With version
        // 12 the finished subkey is "\AutoSizes\014960C", so a different set or order of controls
        // normally gets a placement of its own.
        part.Format("%02X", id);
        m_strSubkey += part;
    }
    m_entries.push_back(entry);
}

void CResizableLayout::Finish(int storefrontVersion) {
    m_bRecorded = true;
    CString part;
    part.Format("%02X", static_cast<unsigned>(storefrontVersion));
    m_strSubkey += part;
}

// Reset leaves the layout unrecorded, so Arrange returns nothing and GetMinTrackSize gives 0, 0.
void CResizableLayout::SignAs(const CString& name) {
    Reset();
    m_strSubkey = CString(kAutoSizes) + name;
}

void CResizableLayout::Reset() {
    m_bRecorded = false;
    m_entries.clear();
    m_strSubkey.Empty();
}

std::vector<CResizableLayout::Placed> CResizableLayout::Arrange(int clientWidth, int clientHeight,
                                                                bool windows2000) const {
    std::vector<Placed> placed;
    if (!m_bRecorded)
        return placed;
    int growX = clientWidth - m_nClientWidth;
    int growY = clientHeight - m_nClientHeight;
    for (const Entry& entry : m_entries) {
        if (!entry.used || (windows2000 && (entry.flags & ANCHOR_NOT_WIN2000)))
            continue;
        placed.push_back({entry.window, ApplyAnchor(entry.flags, entry.rect, growX, growY)});
    }
    return placed;
}

void CResizableLayout::GetMinTrackSize(bool minimumFromInitialSize, LONG& width, LONG& height) const {
    width = 0;
    height = 0;
    // Without the option the old code took the client corner's screen position as a size, which
    // made the minimum depend on where the window stood; such dialogs get no minimum instead.
    if (!m_bRecorded || !minimumFromInitialSize)
        return;
    width = m_nClientWidth;
    height = m_nNonClientHeight + m_nClientHeight;
}

SavedPlacement CResizableLayout::ReadPlacement(int screenWidth, int screenHeight, int windowWidth,
                                               int windowHeight) const {
    CRegistryKey key;
    SavedPlacement placement;
    // A window wider than the screen gets a negative default: 1000 on 800 gives -100, which
    // IsPlacementUsable turns down.
    placement.x = key.ReadLong(RegKeyMakerRoot, m_strSubkey, "x", (screenWidth - windowWidth) / 2);
    placement.y = key.ReadLong(RegKeyMakerRoot, m_strSubkey, "y", (screenHeight - windowHeight) / 2);
    placement.w = key.ReadLong(RegKeyMakerRoot, m_strSubkey, "w", windowWidth);
    placement.h = key.ReadLong(RegKeyMakerRoot, m_strSubkey, "h", windowHeight);
    placement.p = key.ReadLong(RegKeyMakerRoot, m_strSubkey, "p", 1);
    return placement;
}

// All bounds are strict: on a screen 1024 wide, x may run from -9 to 1003, and the smallest size
// is 11 by 11.
bool CResizableLayout::IsPlacementUsable(const SavedPlacement& placement, int screenWidth, int screenHeight) {
    return placement.w > 10 && placement.h > 10 && placement.x > -10 && placement.y > -10 &&
           placement.x < screenWidth - 20 && placement.y < screenHeight - 20;
}

void CResizableLayout::WritePlacement(int showState, const LayoutRect& windowRect) const {
    CRegistryKey key;
    // A minimised or maximised window's rectangle would overwrite the normal one, so the stored
    // size to return to is left alone.
    if (showState == 1) {
        key.WriteLong(RegKeyMakerRoot, m_strSubkey, "x", windowRect.left);
        key.WriteLong(RegKeyMakerRoot, m_strSubkey, "y", windowRect.top);
        key.WriteLong(RegKeyMakerRoot, m_strSubkey, "w", windowRect.Width());
        key.WriteLong(RegKeyMakerRoot, m_strSubkey, "h", windowRect.Height());
    }
    key.WriteLong(RegKeyMakerRoot, m_strSubkey, "p", showState);
}
