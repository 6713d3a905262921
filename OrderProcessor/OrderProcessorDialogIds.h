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

// One mapping: the rule that finds the orders and the two actions, each with its value
#define IDD_MAPPING 136
#define IDC_MAPPING_RULE 1041
#define IDC_MAPPING_RULE_COLOUR 1042
#define IDC_MAPPING_FOUND_ACTION 1043
#define IDC_MAPPING_FOUND_COLOUR 1044
#define IDC_MAPPING_NOT_DELIVERED_ACTION 1045
#define IDC_MAPPING_NOT_DELIVERED_COLOUR 1046
#define IDC_MAPPING_NAME 1047
#define IDC_MAPPING_NOT_DELIVERED_TEXT 1048
#define IDC_MAPPING_FOUND_TEXT 1049
#define IDC_MAPPING_RULE_TEXT 1050
#define IDC_MAPPING_FOUND_GROUP 1051
#define IDC_MAPPING_DELIVERY_CHECK 1052
#define IDC_MAPPING_NOT_DELIVERED_GROUP 1053
#define IDC_MAPPING_STORE_DELIVERY 1054
#define IDC_MAPPING_MEMO 1055
#define IDC_MAPPING_RULE_HIGHLIGHT 1056
#define IDC_MAPPING_FOUND_HIGHLIGHT 1057
#define IDC_MAPPING_NOT_DELIVERED_HIGHLIGHT 1058
#define IDC_MAPPING_NAME_LABEL 1059
#define IDC_MAPPING_RULE_GROUP 1060
#define IDC_MAPPING_RULE_NUMBER 1062
#define IDC_MAPPING_FOUND_NUMBER 1063
#define IDC_MAPPING_NOT_DELIVERED_NUMBER 1064

// The mappings and the two courier addresses
#define IDD_ORDER_PROCESSOR_OPTIONS 630
#define IDC_OPTIONS_WEBSITE 1013
#define IDC_OPTIONS_RULES_GROUP 1014
#define IDC_OPTIONS_WEBSITE2 1016
#define IDC_OPTIONS_EXPORT 1028
#define IDC_OPTIONS_DELETE 1029
#define IDC_OPTIONS_MOVE_UP 1030
#define IDC_OPTIONS_MAPPINGS 1039
#define IDC_OPTIONS_EDIT 1040
#define IDC_OPTIONS_ADD 1041
#define IDC_OPTIONS_MOVE_DOWN 1042
#define IDC_OPTIONS_IMPORT 1044
#define IDC_OPTIONS_WEBSITE_FRAME 1054
#define IDC_OPTIONS_WEBSITE_LABEL 1055
