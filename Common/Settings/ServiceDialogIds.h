#pragma once
// Template and control ids of the assistant-message, progress and program-chooser windows. The
// window classes and the download code (which opens a progress window through CProgressSink)
// include this file, and the templates (Common/Ui/ServiceDialogTemplates.cpp) are read together
// with the same #define lines, so each number is written here and nowhere else. It sits below the
// window layer for the download code's sake. Only #define lines and comments: the template reader
// understands no more.

// Progress windows: a line of text and a button; the download's window also has a bar
#define IDD_PROGRESS 400
#define IDD_PROGRESS_SMALL 401
#define IDD_PROGRESS_WIDE 701
#define IDD_DOWNLOAD_PROGRESS 178
#define IDC_PROGRESS_TEXT 1174
#define IDC_PROGRESS_BUTTON 1175
#define IDC_PROGRESS_SECOND_BUTTON 1176
#define IDC_PROGRESS_BAR 1302

// Assistant message
#define IDD_ASSISTANT_MESSAGE 500
#define IDC_MESSAGE_TEXT 501
#define IDC_DONT_SHOW_AGAIN 502

// Manage assistant messages
#define IDD_MANAGE_MESSAGES 700
#define IDC_MESSAGE_LIST 1010
#define IDC_SHOW_ALL 1011
#define IDC_SHOW_NONE 1012
#define IDC_MESSAGES_NOTE 1014
#define IDC_KEEP_SHOWING_MESSAGES 1015
#define IDC_SHOW_NO_MESSAGES 1016
#define IDC_MESSAGES_GROUP 1017

// Select program
#define IDD_SELECT_PROGRAM 300
#define IDC_PROGRAM 1119
#define IDC_PROGRAM_BROWSE 1123
#define IDC_DEFAULT_PROGRAM 1152
#define IDC_OTHER_PROGRAM 1153
#define IDC_PROGRAM_FRAME 1154
#define IDC_DONT_ASK_AGAIN 1155
