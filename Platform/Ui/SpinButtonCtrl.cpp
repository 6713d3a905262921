/*
 * Runs an up-down control on a QScrollBar, reached through GetArrows, which gives null when the
 * widget is of another kind; the setters then do nothing and the getters return zero or null. What
 * a scroll bar cannot hold, the range as given and the buddy's handle, is kept in properties on
 * the widget.
 */
#include "Platform/Ui/SpinButtonCtrl.h"

#include "Platform/Ui/WindowHandles.h"

#include <QScrollBar>

namespace {
constexpr const char* kBuddyProperty = "vqBuddy";
constexpr const char* kLowerProperty = "vqLower";
constexpr const char* kUpperProperty = "vqUpper";
} // namespace

QScrollBar* CSpinButtonCtrl::GetArrows() const {
    return qobject_cast<QScrollBar*>(GetWidget());
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    QScrollBar* arrows = GetArrows();
    if (!arrows)
        return;
    arrows->setProperty(kLowerProperty, lower);
    arrows->setProperty(kUpperProperty, upper);
    // A scroll bar needs its minimum first. SetRange32(100, 0) sets 0 to 100 without inversion, so
    // the up arrow counts down, and GetRange32 still returns 100 and 0.
    arrows->setRange(std::min(lower, upper), std::max(lower, upper));
    arrows->setInvertedAppearance(lower <= upper);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    QScrollBar* arrows = GetArrows();
    QVariant storedLower = arrows ? arrows->property(kLowerProperty) : QVariant();
    lower = storedLower.isValid() ? storedLower.toInt() : (arrows ? arrows->minimum() : 0);
    upper =
        storedLower.isValid() ? arrows->property(kUpperProperty).toInt() : (arrows ? arrows->maximum() : 0);
}

int CSpinButtonCtrl::SetPos(int position) {
    QScrollBar* arrows = GetArrows();
    if (!arrows)
        return 0;
    int previous = arrows->value();
    // Qt clamps the position to the range.
    arrows->setValue(position);
    return previous;
}

int CSpinButtonCtrl::GetPos() const {
    QScrollBar* arrows = GetArrows();
    return arrows ? arrows->value() : 0;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    CWnd* previous = GetBuddy();
    // The same property name is used where template controls are made, so both must change
    // together.
    if (QScrollBar* arrows = GetArrows())
        arrows->setProperty(kBuddyProperty, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(
                                                buddy ? buddy->GetSafeHwnd() : nullptr)));
    return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    QScrollBar* arrows = GetArrows();
    if (!arrows)
        return nullptr;
    auto handle = static_cast<quintptr>(arrows->property(kBuddyProperty).toULongLong());
    return handle ? CWnd::FromHandle(reinterpret_cast<HWND>(handle)) : nullptr;
}
