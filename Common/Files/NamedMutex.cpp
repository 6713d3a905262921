/*
 * Wraps a system mutex with a flag for whether this object holds it, so that the destructor can
 * release a held mutex before closing the handle.
 */
#include "Common/Files/NamedMutex.h"

#include "Platform/Win/LastError.h"
#include "Platform/Win/NamedMutex.h"

CNamedMutex::CNamedMutex(const CString& name, int number) {
    CString full;
    full.Format("%s%d", name, number);
    m_hMutex = CreateMutexA(nullptr, FALSE, full);
    m_bExisted = m_hMutex && GetLastError() == ERROR_ALREADY_EXISTS;
}

CNamedMutex::~CNamedMutex() {
    Unlock();
    if (m_hMutex)
        CloseMutex(m_hMutex);
}

bool CNamedMutex::Lock(DWORD milliseconds) {
    if (!m_hMutex)
        return false;
    // A repeated Lock takes no second hold, so one Unlock is enough.
    if (!m_bOwned)
        m_bOwned = WaitForMutex(m_hMutex, milliseconds) == WAIT_OBJECT_0;
    return m_bOwned;
}

void CNamedMutex::Unlock() {
    if (m_bOwned && m_hMutex)
        ReleaseMutex(m_hMutex);
    m_bOwned = false;
}
