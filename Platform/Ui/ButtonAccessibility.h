#pragma once
// What a button does when it is pressed other than by mouse or key: through the accessibility
// interface (what a screen reader uses) and through a mnemonic.

class QAbstractButton;

// Check boxes and radio buttons as the accessibility interface sees them: their press and toggle
// actions click them, as a mouse does, so that the window hears of it. Qt's own toggle only flips
// the check, which a window never hears of. Installed once per process.
void InstallButtonAccessibility();

// A clicked button takes the focus before its window hears of the click, as a Windows button
// does on every click: a window that acts on the focused control (Enter in a field) then sees the
// button, however it was pressed.
void TakeFocusOnClick(QAbstractButton* button);
// Enter's press of the default button: the focus stays where Enter was pressed, as Windows sends
// the default button's command without a click.
void ClickLeavingFocus(QAbstractButton* button);
