#pragma once
// An up-down control. With UDS_SETBUDDYINT its buddy edit shows the position.
#include "Platform/Ui/Wnd.h"

class QScrollBar;

class CSpinButtonCtrl : public CWnd {
public:
    // A lower end above the upper one makes the up arrow count down, as on Windows.
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int position);
    int GetPos() const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;

    QScrollBar* GetArrows() const;
};
