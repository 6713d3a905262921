#pragma once
// Template and control ids of the small shared windows. The window classes include this file and
// their templates (CommonDialogTemplates.cpp) are read together with the same #define lines, so
// each number is written here and nowhere else. Only #define lines and comments: the template
// reader understands no more.

// Colour and name
#define IDD_COLOUR_NAME 130
#define IDC_COLOUR_NAME 1005
#define IDC_COLOUR_BUTTON 1006

// Word lists: prefixes and exception words
#define IDD_LIST_EDIT 141
#define IDC_PREFIX_LIST 1621
#define IDC_PREFIX_ADD 1622
#define IDC_PREFIX_REMOVE 1623
#define IDC_PREFIX_CHANGE 1624
#define IDC_WORD_LIST 1629
#define IDC_WORD_ADD 1630
#define IDC_WORD_REMOVE 1631
#define IDC_WORD_CHANGE 1632

// Name entry
#define IDD_NAME_ENTRY 147
#define IDC_NAME_LABEL 1625
#define IDC_NAME 1623
#define IDC_RESTORE 1070
#define IDC_NAME_LIST_LABEL 1085
#define IDC_NAME_LIST 1084
#define IDC_VALUE_LABEL 1627
#define IDC_VALUE 1626
#define IDC_PICK 1303
#define IDC_EXCLUDE 1234
#define IDC_SECOND_CHECK 1235

// List pick
#define IDD_LIST_PICK 179
#define IDC_PICK_LIST 1305

// Browse buttons beside a folder or file name
#define IDC_BROWSE 1039

// Backup options
#define IDD_BACKUP 200
#define IDC_BACKUP_ON_CLOSE 1453
#define IDC_BACKUP_EVERY 1454
#define IDC_BACKUP_DAYS 1455
#define IDC_BACKUP_NEVER 1456
#define IDC_BACKUP_FOLDER 1458
#define IDC_BACKUP_CHANGED_ONLY 1460
#define IDC_BACKUP_ZIP 1461
#define IDC_BACKUP_DAYS_LABEL 1462

// Import file prompt
#define IDD_PROMPT_FOR_FILENAME 230
#define IDC_IMPORT_FILE 1121
#define IDC_IMPORT_NOTE 1669

// The yellow information text of the database version and wait windows
#define IDC_INFO 1347

// Database version
#define IDD_DATABASE_VERSION 260
#define IDC_DATABASE_VERSION 1828

// Command line help
#define IDD_COMMAND_LINE_HELP 271
#define IDC_HELP_BROWSER 1879

// Please wait
#define IDD_WAIT 278

// Command line filters: ten rows, each column's ids consecutive (the class counts on it)
#define IDD_COMMAND_LINE_FILTERS 5002
#define IDC_FILTER_NAME1 1028
#define IDC_FILTER_NAME2 1029
#define IDC_FILTER_NAME3 1030
#define IDC_FILTER_NAME4 1031
#define IDC_FILTER_NAME5 1032
#define IDC_FILTER_NAME6 1033
#define IDC_FILTER_NAME7 1034
#define IDC_FILTER_NAME8 1035
#define IDC_FILTER_NAME9 1036
#define IDC_FILTER_NAME10 1037
#define IDC_FILTER1 1038
#define IDC_FILTER2 1039
#define IDC_FILTER3 1040
#define IDC_FILTER4 1041
#define IDC_FILTER5 1042
#define IDC_FILTER6 1043
#define IDC_FILTER7 1044
#define IDC_FILTER8 1045
#define IDC_FILTER9 1046
#define IDC_FILTER10 1047
#define IDC_FILTER_ASSIGN1 1048
#define IDC_FILTER_ASSIGN2 1049
#define IDC_FILTER_ASSIGN3 1050
#define IDC_FILTER_ASSIGN4 1051
#define IDC_FILTER_ASSIGN5 1052
#define IDC_FILTER_ASSIGN6 1053
#define IDC_FILTER_ASSIGN7 1054
#define IDC_FILTER_ASSIGN8 1055
#define IDC_FILTER_ASSIGN9 1056
#define IDC_FILTER_ASSIGN10 1057
#define IDC_CURRENT_FILTER 1190

// Lines a long operation wrote to the run log, with a copy to the clipboard
#define IDD_SEND_RESULTS 6155
#define IDC_SEND_RESULTS_LIST 1152
#define IDC_SEND_RESULTS_COPY 1339

// A message from another PC with the reply to it
#define IDD_USER_MESSAGE 173
#define IDC_USER_MESSAGE_TEXT 1190
#define IDC_USER_MESSAGE_REPLY 1191
#define IDC_USER_MESSAGE_LABEL 1224
#define IDC_USER_MESSAGE_REPLY_LABEL 1225
