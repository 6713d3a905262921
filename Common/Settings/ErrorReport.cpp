#include "Common/Settings/ErrorReport.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"

long g_nErrorStep = 0;
bool g_bExceptionHandled = false;

CString FormatDatabaseFailure(const char* title, const CString& error, const char* file, long line) {
    CString text;
    text.Format("%s, %s (Error code: %ld at %s:%ld)", title, error, g_nErrorStep, GetFileNameFromPath(file),
                line);
    return text;
}

CString FormatFailure(const char* title, const char* file, long line) {
    CString text;
    text.Format("%s (Error code: %ld at %s:%ld)", title, g_nErrorStep, GetFileNameFromPath(file), line);
    return text;
}

void ReportFailureText(const CString& text, const char* caption) {
    g_Log.ReadLogSetting();
    long saved = g_Log.LogToFile;
    g_Log.LogToFile = 1;
    g_Log.Report(text, caption, MB_OK | MB_ICONERROR);
    g_Log.LogToFile = saved;
    g_bExceptionHandled = true;
}

void ReportDatabaseFailure(const ErrorTitle& title, const CDBException& e, const char* file, long line) {
    ReportFailureText(FormatDatabaseFailure(title.title, e.m_strError, file, line), title.caption);
}

void ReportFailure(const ErrorTitle& title, const char* file, long line) {
    ReportFailureText(FormatFailure(title.title, file, line), title.caption);
}
