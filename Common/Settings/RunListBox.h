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
};
