#pragma once
// One named mutex shared by the processes of this user, named "%s%d" from a base name and a
// number. Building it neither takes it nor waits.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CNamedMutex {
public:
    CNamedMutex(const CString& name, int number = 0);
    virtual ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Waits without limit unless told otherwise; true when this object owns the mutex.
    bool Lock(DWORD milliseconds = 0xFFFFFFFF);
    void Unlock();
    bool IsOwned() const { return m_bOwned; }
    // The mutex was already open somewhere when this object was built.
    bool Existed() const { return m_bExisted; }
    bool IsValid() const { return m_hMutex != nullptr; }

private:
    bool m_bOwned = false;
    bool m_bExisted = false;
    HANDLE m_hMutex = nullptr;
};
