/*
 * Builds the texts for failures and sends them to the log, adding the error step last set on the
 * thread. Database failures first go to the thread's innermost CStoreFailureWatch, which may take
 * them so that nothing is reported. Both ways end with g_bExceptionHandled set, and that flag is
 * shared by all threads while the step and the watch are per thread.
 */
#include "Common/Settings/ErrorReport.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"

namespace {
thread_local long t_nErrorStep = 0;
thread_local CStoreFailureWatch* t_pStoreFailureWatch = nullptr;
} // namespace

// Watches form a stack through m_pOuter, so they must end in reverse order and on the thread that
// made them, as local variables do.
CStoreFailureWatch::CStoreFailureWatch() : m_pOuter(t_pStoreFailureWatch) {
    t_pStoreFailureWatch = this;
}

CStoreFailureWatch::~CStoreFailureWatch() {
    t_pStoreFailureWatch = m_pOuter;
}

bool CStoreFailureWatch::Take(const CDBException& e) {
    CStoreFailureWatch* watch = t_pStoreFailureWatch;
    if (!watch || !e.IsStoreFailure())
        return false;
    // Only the first failure's words are kept, later ones just count. Dropping "\r" before turning
    // "\n" into a blank makes a "\r\n" one blank, not two.
    if (watch->m_nCount++ == 0) {
        watch->m_strFirstWords = e.m_strError;
        watch->m_strFirstWords.Replace("\r", "");
        watch->m_strFirstWords.Replace("\n", " ");
        watch->m_strFirstWords.Trim();
    }
    return true;
}

std::atomic<bool> g_bExceptionHandled{false};

void SetErrorStep(long step) {
    t_nErrorStep = step;
}

long GetErrorStep() {
    return t_nErrorStep;
}

CString FormatDatabaseFailure(const char* title, const CString& error, const char* file, long line) {
    CString text;
    text.Format("%s, %s (Error code: %ld at %s:%ld)", title, error, GetErrorStep(), GetFileNameFromPath(file),
                line);
    return text;
}

// Empty words leave out the ", words" part, so no stray comma follows the title.
CString FormatFailure(const char* title, const char* file, long line, const CString& words) {
    if (!words.IsEmpty())
        return FormatDatabaseFailure(title, words, file, line);
    CString text;
    text.Format("%s (Error code: %ld at %s:%ld)", title, GetErrorStep(), GetFileNameFromPath(file), line);
    return text;
}

void ReportFailureText(const CString& text, const char* caption) {
    CLogFile::ScopedForceLogToFile forced(g_Log);
    g_Log.Report(text, caption, MB_OK | MB_ICONERROR);
    g_bExceptionHandled = true;
}

void ReportDatabaseFailure(const ErrorTitle& title, const CDBException& e, const char* file, long line) {
    if (CStoreFailureWatch::Take(e)) {
        g_bExceptionHandled = true;
        return;
    }
    ReportFailureText(FormatDatabaseFailure(title.title, e.m_strError, file, line), title.caption);
}

void ReportFailure(const ErrorTitle& title, const char* file, long line, const CString& words) {
    ReportFailureText(FormatFailure(title.title, file, line, words), title.caption);
}

CString ExceptionWords(const std::exception& e) {
    if (const auto* framework = dynamic_cast<const CException*>(&e)) {
        // The class's own text (a socket error's system text, say), which what() may not carry.
        char text[512] = {};
        // A failed GetErrorMessage gives the empty text, which FormatFailure accepts.
        return framework->GetErrorMessage(text, sizeof text) ? CString(text) : CString();
    }
    return e.what() ? CString(e.what()) : CString();
}
