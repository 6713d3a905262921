#pragma once
// MFC's exception classes. They are thrown by value and caught by reference:
//   catch (CException& e) { e.GetErrorMessage(buf, sizeof buf); e.Delete(); }
// Delete() is kept so the old handlers read the same; it has nothing to free.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <exception>

class CException : public CObject, public std::exception {
public:
    CException() = default;
    explicit CException(const char* message) : m_message(message) {}

    // Copies the message, cut to fit maxError bytes with its terminator. FALSE when there is no
    // message, as for CUserException, whose message the user has already seen.
    virtual BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) const;
    void Delete() {}

    const char* what() const noexcept override { return m_message.GetString(); }

protected:
    void SetMessage(const CString& message) { m_message = message; }

private:
    CString m_message;
};

class CMemoryException : public CException {
public:
    CMemoryException() : CException("Out of memory.") {}
};

class CNotSupportedException : public CException {
public:
    CNotSupportedException() : CException("An unsupported operation was attempted.") {}
};

class CInvalidArgException : public CException {
public:
    CInvalidArgException() : CException("Encountered an improper argument.") {}
};

class CUserException : public CException {};

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr);

    // Maps an errno value to the cause above.
    static int ErrnoToException(int errnoValue);
    [[noreturn]] static void ThrowErrno(int errnoValue, LPCTSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);
