#pragma once
// Template and control ids of the documents job's windows. The window classes include this file and
// their templates (DocumentsDialogTemplates.cpp) are read together with the same #define lines.
// Only #define lines and comments: the template reader understands no more.

// The user text macros page of the order options
#define IDD_MACRO_OPTIONS 193
#define IDC_MACRO_LIST 5110
#define IDC_MACRO_INFO 5111
