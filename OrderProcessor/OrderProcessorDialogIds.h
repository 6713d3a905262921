#pragma once
// Template and control ids of the order processor's windows. The window classes include this file
// and their templates (OrderProcessorDialogTemplates.cpp) are read together with the same #define
// lines. Only #define lines and comments: the template reader understands no more.

// The file name of an options file export or import
#define IDD_IMPORT_OPTIONS 138
#define IDD_EXPORT_OPTIONS 139
#define IDC_OPTIONS_FILE_BROWSE 1066
#define IDC_OPTIONS_FILE_NAME 1067

// The highlight colour picker
#define IDD_SELECT_HIGHLIGHT_COLOUR 637
#define IDC_HIGHLIGHT_COLOURS 1001
