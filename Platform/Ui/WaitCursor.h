#pragma once
// The hourglass for the length of a scope, as CWaitCursor was; nested ones stack.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Whether a wait cursor is showing now.
    static bool IsShowing();
};
