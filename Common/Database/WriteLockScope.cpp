#include "Common/Database/WriteLockScope.h"

#include "Platform/Db/Database.h"

CWriteLockScope::CWriteLockScope(CDatabase& database) : m_db(database) {
    if (!m_db.IsTransactionPending())
        m_bOwn = m_db.BeginWriteTrans();
}

CWriteLockScope::~CWriteLockScope() {
    if (!m_bOwn)
        return;
    try {
        m_db.Rollback();
    } catch (...) {
        // Nothing to report to: the failure that left the scope is reported by its caller.
    }
}

bool CWriteLockScope::Commit() {
    if (!m_bOwn)
        return true;
    m_db.CommitTrans();
    m_bOwn = false;
    return true;
}
