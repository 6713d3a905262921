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
// idDefinitions: a header of #define lines (and comments) read before the text, so that the
// templates and the window classes that include the header name the same ids.
std::vector<DialogTemplate> ParseDialogTemplates(const CString& text,
                                                 const CString& idDefinitions = CString());

// Adds the templates of the text to the process-wide registry, all or none: an id already
// registered, or given twice in the text, is refused with a message (MessageBoxA, so that an
// unattended run logs it) and nothing is added. Throws as ParseDialogTemplates does.
bool RegisterDialogTemplates(const CString& text, const CString& idDefinitions = CString());
bool RegisterDialogTemplate(const DialogTemplate& dialog);
// Reads a template file and registers its templates; false when the file cannot be read or its
// templates were refused.
bool LoadDialogTemplateFile(const CString& path);
// Null when no template has the id.
const DialogTemplate* FindDialogTemplate(int id);
// The ids of the registered templates, in ascending order.
std::vector<int> RegisteredDialogTemplateIds();
void RemoveDialogTemplate(int id);
