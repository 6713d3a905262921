#pragma once
// A read-only edit as Windows draws it: on the dialog's face colour, so that it does not look like
// a box to type in; a disabled one too. Line and multi-line edits; other widgets are left alone.
class QWidget;

void SetEditReadOnly(QWidget* edit, bool readOnly);
