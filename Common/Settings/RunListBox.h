#pragma once
// The run list box as the run log sees it. The scheduler's window implements it with a real
// list box, the order processor in batch mode with the scheduler's box in the other process.
#include "Platform/Afx/String.h"

class CRunListBox {
public:
    virtual ~CRunListBox() = default;

    virtual int GetCount() const = 0;
    virtual CString GetText(int index) const = 0;
    virtual int AddString(const CString& text) = 0;
    virtual void DeleteString(int index) = 0;
    virtual void SetCurSel(int index) = 0;
    virtual void ResetContent() = 0;
    virtual int GetHorizontalExtent() const = 0;
    virtual void SetHorizontalExtent(int width) = 0;
    // Width of the text in the box's font, in pixels; 0 when it cannot be measured.
    virtual int GetTextWidth(const CString& text) const = 0;

    // One line of the run log: added at the end with the extent widened to half as much again as
    // its width, the first line dropped when the box then holds more than limit, the last line
    // selected. True when a line was dropped. A box in another program does it all in one call.
    virtual bool AddLogLine(const CString& entry, int limit) {
        const int width = GetTextWidth(entry) * 3 / 2;
        if (GetHorizontalExtent() < width)
            SetHorizontalExtent(width);
        AddString(entry);
        bool dropped = false;
        if (GetCount() > limit) {
            DeleteString(0);
            dropped = true;
        }
        SetCurSel(GetCount() - 1);
        return dropped;
    }
    // The same for a writer that need not know: a box in another program takes it without
    // answering, and the writer goes on at once.
    virtual void PostLogLine(const CString& entry, int limit) { AddLogLine(entry, limit); }
};
