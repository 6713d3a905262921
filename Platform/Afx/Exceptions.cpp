/*
 * Turns failures into C++ exceptions that carry their own English text. A file error starts as a
 * cause code or an errno value: ErrnoToException reduces errno to a cause, the constructor turns
 * the cause into a sentence through CauseText and stores it, and GetErrorMessage later copies it
 * into the caller's buffer. The free functions at the end do nothing but throw.
 */
#include "Platform/Afx/Exceptions.h"

#include <cerrno>
#include <cstring>

BOOL CException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext) const {
    // Zeroed before the buffer is checked, so the caller gets a defined value even when the result
    // is FALSE.
    if (helpContext != nullptr)
        *helpContext = 0;
    if (error == nullptr || maxError == 0)
        return FALSE;
    // One byte is held back for the terminator: with maxError 8, "Out of memory." arrives as "Out
    // of " plus '\0'.
    const CString text = CutText(m_message, static_cast<int>(maxError) - 1);
    std::memcpy(error, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
    // Tests the stored message, not the cut copy, so a shortened text still counts as success.
    return m_message.IsEmpty() ? FALSE : TRUE;
}

namespace {

const char* CauseText(int cause) {
    switch (cause) {
    case CFileException::none:
        return "No error occurred.";
    case CFileException::fileNotFound:
        return "The file could not be located.";
    case CFileException::badPath:
        return "All or part of the path is invalid.";
    case CFileException::tooManyOpenFiles:
        return "The permitted number of open files was exceeded.";
    case CFileException::accessDenied:
        return "The file could not be accessed.";
    case CFileException::invalidFile:
        return "There was an attempt to use an invalid file handle.";
    case CFileException::removeCurrentDir:
        return "The current working directory cannot be removed.";
    case CFileException::directoryFull:
        return "There are no more directory entries.";
    case CFileException::badSeek:
        return "There was an error trying to set the file pointer.";
    case CFileException::hardIO:
        return "There was a hardware error.";
    case CFileException::sharingViolation:
        return "The file is in use by another process.";
    case CFileException::lockViolation:
        return "There was an attempt to lock a region that was already locked.";
    case CFileException::diskFull:
        return "The disk is full.";
    case CFileException::endOfFile:
        return "The end of file was reached.";
    // genericException ends here, as does a number outside the enum.
    default:
        return "An unspecified error occurred.";
    }
}

} // namespace

CFileException::CFileException(int cause, LONG osError, LPCTSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {
    // For diskFull and the name a.txt this builds "'a.txt': The disk is full."; a null name leaves
    // the bare sentence.
    CString message = CauseText(cause);
    if (!m_strFileName.IsEmpty())
        message = "'" + m_strFileName + "': " + message;
    SetMessage(message);
}

// Several errno values share a cause, so the mapping can't be reversed; ThrowErrno keeps the
// original number in m_lOsError.
int CFileException::ErrnoToException(int errnoValue) {
    switch (errnoValue) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    case EDEADLK:
    case ENOLCK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

// The value is a parameter, so a caller can save errno before another call overwrites it.
void CFileException::ThrowErrno(int errnoValue, LPCTSTR fileName) {
    throw CFileException(ErrnoToException(errnoValue), errnoValue, fileName);
}

void AfxThrowMemoryException() {
    throw CMemoryException();
}
void AfxThrowNotSupportedException() {
    throw CNotSupportedException();
}
void AfxThrowInvalidArgException() {
    throw CInvalidArgException();
}
void AfxThrowUserException() {
    throw CUserException();
}
void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
    throw CFileException(cause, osError, fileName);
}
