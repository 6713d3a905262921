#pragma once
// Widgets for the controls of a dialog template, placed in pixels from the dialog's base units,
// each wired to send its notifications to the CWnd of its parent widget.
#include "Platform/Ui/DialogTemplate.h"
#include "Platform/Ui/Notify.h"
#include "Platform/Ui/Size.h"

#include <vector>

class QWidget;

// Creates every control of the template inside the parent, in template order (which is also the
// tab order), and groups radio buttons by WS_GROUP as Windows does.
void CreateTemplateControls(const DialogTemplate& dialog, QWidget* parent, CSize baseUnits);
QWidget* CreateTemplateControl(const DialogTemplate::Control& control, QWidget* parent, CSize baseUnits);

// The template style of a control widget (0 for a widget made otherwise).
DWORD ControlStyleOf(const QWidget* widget);
// The controls of a parent in template order.
std::vector<QWidget*> ControlsInOrder(QWidget* parent);
// Hands a notification of the control to the CWnd of its parent, when there is one.
void SendNotify(QWidget* control, UINT code, CNotify details = CNotify());
