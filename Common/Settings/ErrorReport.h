#pragma once
// The common failure report. A function whose steps can fail runs its body through RunReported
// with its source file's title, setting the step number before each step that can fail; a failure
// is reported once, forced into the program log, and the function goes on to return its failure
// or default value. Nothing is rethrown.
#include "Platform/Afx/String.h"
#include "Platform/Db/DBException.h"

#include <atomic>
#include <exception>

// The step number of the calling thread's current operation, printed as "Error code" in its
// reports. Each thread has its own, so a transfer worker's step never shows in the window
// thread's report.
void SetErrorStep(long step);
long GetErrorStep();
// Set whenever a failure has been caught and handled somewhere in the process.
extern std::atomic<bool> g_bExceptionHandled;

// The title a source file reports under; the box caption is the title unless the unit names another.
struct ErrorTitle {
    ErrorTitle(const char* title) : title(title), caption(title) {}
    ErrorTitle(const char* title, const char* caption) : title(title), caption(caption) {}
    const char* title;
    const char* caption;
};

// "%s, %s (Error code: %ld at %s:%ld)": title, the database's error text, step, file, line.
CString FormatDatabaseFailure(const char* title, const CString& error, const char* file, long line);
// "%s (Error code: %ld at %s:%ld)": title, step, file, line; with the failure's own words,
// "%s, %s (Error code: %ld at %s:%ld)" as for a database failure.
CString FormatFailure(const char* title, const char* file, long line, const CString& words = CString());

// Shows (or, in a silent run, logs) the text under the caption and writes it to the program log.
void ReportFailureText(const CString& text, const char* caption);

void ReportDatabaseFailure(const ErrorTitle& title, const CDBException& e, const char* file, long line);
void ReportFailure(const ErrorTitle& title, const char* file, long line, const CString& words = CString());
// While it lives, the calling thread's database failures that are the database's own
// (CDBException::IsStoreFailure) are counted here instead of reported: a database that refuses
// every write would otherwise be reported once for each of thousands of orders. The owner says
// so once. Failures of other threads, and other failures, are reported as ever.
class CStoreFailureWatch {
public:
    CStoreFailureWatch();
    ~CStoreFailureWatch();
    CStoreFailureWatch(const CStoreFailureWatch&) = delete;
    CStoreFailureWatch& operator=(const CStoreFailureWatch&) = delete;

    long Count() const { return m_nCount; }
    // The first one's words, on one line.
    const CString& FirstWords() const { return m_strFirstWords; }
    // Called by the reports; true when a watch took the failure.
    static bool Take(const CDBException& e);

private:
    CStoreFailureWatch* m_pOuter;
    long m_nCount = 0;
    CString m_strFirstWords;
};

// The words a caught exception carries: the framework's message (none for CUserException, whose
// message the user has seen), else what().
CString ExceptionWords(const std::exception& e);

template <class Body>
bool RunReported(const ErrorTitle& title, Body&& body,
                 // The caller's place, as std::source_location would give it (which clang 14 lacks).
                 const char* file = __builtin_FILE(), long line = __builtin_LINE()) {
    try {
        body();
        return true;
    } catch (const CDBException& e) {
        ReportDatabaseFailure(title, e, file, line);
    } catch (const std::exception& e) {
        ReportFailure(title, file, line, ExceptionWords(e));
    } catch (...) {
        ReportFailure(title, file, line);
    }
    return false;
}
