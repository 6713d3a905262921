#pragma once
// A read followed by a write that another program must not slip between (a stock figure read and
// written back, a free id and its INSERT). Inside the caller's open transaction it adds nothing:
// that transaction is the unit. Otherwise it begins a short transaction that takes the write lock
// before the first read, and ends it: kept by Commit, rolled back when the scope goes without one.
class CDatabase;

class CWriteLockScope {
public:
    // Throws the database's exception when the lock cannot be had.
    explicit CWriteLockScope(CDatabase& database);
    ~CWriteLockScope();
    CWriteLockScope(const CWriteLockScope&) = delete;
    CWriteLockScope& operator=(const CWriteLockScope&) = delete;

    // True when the work is kept (or is the caller's to keep).
    bool Commit();
    // Whether this scope began the transaction itself.
    bool OwnsTransaction() const { return m_bOwn; }

private:
    CDatabase& m_db;
    bool m_bOwn = false;
};
