/*
 * Puts a step-and-wrap progress control on top of a QProgressBar, which also stores the position,
 * range and step. Without such a bar the setters do nothing and the getters give 0.
 */
#include "Platform/Ui/ProgressCtrl.h"

#include <QProgressBar>

namespace {
constexpr const char* kStepProperty = "vqStep";
}

QProgressBar* CProgressCtrl::GetBar() const {
    return qobject_cast<QProgressBar*>(GetWidget());
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    if (QProgressBar* bar = GetBar())
        bar->setRange(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    QProgressBar* bar = GetBar();
    lower = bar ? bar->minimum() : 0;
    upper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int position) {
    QProgressBar* bar = GetBar();
    if (!bar)
        return 0;
    int previous = GetPos();
    // Qt ignores a value outside the range, so an overshoot is clamped to the nearest end instead.
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    return previous;
}

int CProgressCtrl::GetPos() const {
    QProgressBar* bar = GetBar();
    if (!bar)
        return 0;
    return bar->value() < bar->minimum() ? bar->minimum()
                                         : bar->value(); // Qt's "no value yet" is below the range
}

int CProgressCtrl::OffsetPos(int change) {
    return SetPos(GetPos() + change);
}

int CProgressCtrl::SetStep(int step) {
    QProgressBar* bar = GetBar();
    if (!bar)
        return 0;
    QVariant previous = bar->property(kStepProperty);
    bar->setProperty(kStepProperty, step);
    // No step was stored yet: 10 is the step StepIt uses then.
    return previous.isValid() ? previous.toInt() : 10;
}

int CProgressCtrl::StepIt() {
    QProgressBar* bar = GetBar();
    if (!bar)
        return 0;
    QVariant step = bar->property(kStepProperty);
    int next = GetPos() + (step.isValid() ? step.toInt() : 10);
    // With range 0 to 100 and step 10, position 95 goes to 105 and wraps to 5; exactly 100 is
    // still shown.
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum());
    return SetPos(next);
}
