#pragma once
// Window handles for Qt widgets. A handle is a number given to a widget the first time it is
// asked for; it is never reused, so a handle kept after its widget is gone finds nothing.
#include "Platform/Afx/WinTypes.h"

class QWidget;

HWND HandleOf(QWidget* widget);
// The widget's handle when it has been given one, else null (none is made).
HWND ExistingHandleOf(const QWidget* widget);
// Null when the handle is null, unknown or its widget is gone.
QWidget* WidgetOf(HWND handle);
BOOL IsWindow(HWND handle);
// The handle finds nothing from now on, while its widget waits to be deleted.
void ForgetHandle(HWND handle);

// The dialog control id of a widget, -1 (IDC_STATIC) when it has none.
void SetControlId(QWidget* widget, int id);
int ControlIdOf(const QWidget* widget);
// The direct child of the parent with the id, or null.
QWidget* FindControl(QWidget* parent, int id);
