#pragma once
// Template and control ids of the e-mail setup and test windows. The window classes include this
// file and their templates (EmailDialogTemplates.cpp) are read together with the same #define
// lines, so each number is written here and nowhere else. Only #define lines and comments: the
// template reader understands no more.

// E-mail setup
#define IDD_EMAIL_SETUP 301
#define IDC_MAIL_LOG_EMAILS 1124
#define IDC_MAIL_LOG_FILE 1125
#define IDC_MAIL_LOG_PER_DAY 1127
#define IDC_MAIL_BROWSE_LOG 1128
#define IDC_MAIL_VIEW_LOG 1129
#define IDC_MAIL_SEND_MAPI 1130
#define IDC_MAIL_SEND_SMTP 1131
#define IDC_MAIL_SERVER_LABEL 1133
#define IDC_MAIL_SERVER 1135
#define IDC_MAIL_PORT 1136
#define IDC_MAIL_PORT_LABEL 1137
#define IDC_MAIL_SENDER_NAME 1138
#define IDC_MAIL_REPLY_ADDRESS 1139
#define IDC_MAIL_NEED_USER_NAME 1140
#define IDC_MAIL_USER_NAME 1141
#define IDC_MAIL_PASSWORD 1142
#define IDC_MAIL_SAME_SENDER 1143
#define IDC_MAIL_DIFFERENT_SENDER 1144
#define IDC_MAIL_SITE_LABEL 1145
#define IDC_MAIL_GET_SETTINGS 1146
#define IDC_MAIL_TEST 1147
#define IDC_MAIL_SITE_LIST 1150
#define IDC_MAIL_SENDER_PER_SITE 1156
#define IDC_MAIL_AUTHENTICATION 1157
#define IDC_MAIL_AUTHENTICATION_LABEL 1158
#define IDC_MAIL_SSL 1159

// Test e-mail (settings being edited) and template test (stored settings)
#define IDD_TEST_SEND 302
#define IDD_LOCAL_TEST_SEND 156
#define IDC_TEST_ADDRESS 1148
#define IDC_TEST_LOG 1149
#define IDC_TEST_AS_HTML 1151
