#pragma once
// Dialog templates are kept as text in the form of a Windows resource script, one DIALOG or
// DIALOGEX block per template, because that is how a dialog's layout is written down and read:
//
//   #define IDC_USER 1025
//   107 DIALOGEX 0, 0, 222, 116
//   STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//   CAPTION "Enterprise Login Details:"
//   FONT 8, "MS Sans Serif"
//   BEGIN
//       AUTORADIOBUTTON "Use &Windows/NT security",1023,7,7,150,10,WS_GROUP
//       EDITTEXT        IDC_USER,60,40,100,14,ES_AUTOHSCROLL
//       DEFPUSHBUTTON   "OK",IDOK,165,95,50,14
//       CONTROL         "",1010,"SysListView32",LVS_REPORT | WS_BORDER | WS_TABSTOP,7,7,100,50
//   END
//
// Understood: #define, // and /* */ comments, STYLE, EXSTYLE, CAPTION, FONT (MENU and CLASS are
// skipped), the statements LTEXT RTEXT CTEXT EDITTEXT PUSHBUTTON DEFPUSHBUTTON GROUPBOX CHECKBOX
// AUTOCHECKBOX STATE3 AUTO3STATE RADIOBUTTON AUTORADIOBUTTON LISTBOX COMBOBOX ICON SCROLLBAR CONTROL
// with their resource compiler default styles, style expressions with | and NOT, and the Windows
// names of styles and of IDOK, IDCANCEL, IDC_STATIC and the other standard ids.
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Throws CInvalidArgException with the line number and the reason on text it cannot read.
std::vector<DialogTemplate> ParseDialogTemplates(const CString& text);

// Adds the templates of the text to the process-wide registry; a template id given again replaces
// the earlier one. Returns how many were added.
int RegisterDialogTemplates(const CString& text);
void RegisterDialogTemplate(const DialogTemplate& dialog);
// Reads a template file and registers its templates; false when the file cannot be read.
bool LoadDialogTemplateFile(const CString& path);
// Null when no template has the id.
const DialogTemplate* FindDialogTemplate(int id);
void RemoveDialogTemplate(int id);
