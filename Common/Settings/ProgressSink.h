#pragma once
// What a long download reports to: the progress window of the window layer, or a test.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CProgressSink {
public:
    virtual ~CProgressSink() = default;
    // templateId names the window's template; the text and caption are shown in it.
    virtual void Open(UINT templateId, const CString& text, const CString& caption) = 0;
    virtual void SetRange(int controlId, int low, int high) = 0;
    virtual void SetPos(int controlId, int position) = 0;
    virtual void Close() = 0;
};
