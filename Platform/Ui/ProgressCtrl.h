#pragma once
#include "Platform/Ui/Wnd.h"

class QProgressBar;

class CProgressCtrl : public CWnd {
public:
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Each returns the previous position.
    int SetPos(int position);
    int GetPos() const;
    int OffsetPos(int change);
    int SetStep(int step);
    // Past the upper end the bar starts again from the lower one, as Windows does.
    int StepIt();

    QProgressBar* GetBar() const;
};
