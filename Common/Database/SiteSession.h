#pragma once
// The site a piece of work runs on: its name, its order database file, the data source that
// reaches that file and the SQL it speaks. The program makes one for the site it works on and hands
// it down; a connection opens from it. Several runs may work at once, each on its own site, so
// nothing of a site is kept for the whole process.
#include "Common/Database/SqlDialect.h"
#include "Platform/Afx/String.h"

class CSiteSession {
public:
    // No site: the storefront catalogue's data source "CorvexCatalog".
    CSiteSession();
    // databasePath: the site's order database file, relative to the data folder (the program folder
    // when that is empty) or whole. dataFolder: another installation's data folder whose site it is;
    // it marks the data source's name. The data source is named with the prefix "ZV".
    CSiteSession(const CString& site, const CString& dataFolder, const CString& databasePath);

    const CString& GetSite() const { return m_strSite; }
    const CString& GetDataFolder() const { return m_strDataFolder; }
    // The whole path of the order database file; empty without a site.
    const CString& GetDatabasePath() const { return m_strDatabasePath; }

    // The data source name without its version number.
    const CString& GetDSNBaseName() const { return m_strDSNBaseName; }
    // Names the site's data source after the site, the data folder and the prefix.
    void BuildSiteDSNName(const CString& prefix);
    // A data source of the caller's own in place of the site's; returns the previous base name.
    CString SetDSNBaseName(const CString& name);

    // Makes sure the database file is there and that a data source over it exists, creating one
    // when it does not; the full name is then GetSiteDSNName. False, without naming or creating
    // anything, when the file is missing; false (reported) when the name cannot be a data source's
    // or the data source cannot be made. A site name longer than the data source takes warns here.
    bool EnsureSiteDSN();
    // The full data source name EnsureSiteDSN last made sure of; empty before.
    const CString& GetSiteDSNName() const { return m_strSiteDSNName; }

    // "ODBC;DSN=<base name><storefront version>", plus ";UID=...;PWD=...;" with a SQL Server login.
    CString BuildDefaultConnect() const;
    // The SQL Server login the connect string carries; only when the user name is set.
    void SetSqlLogin(const CString& user, const CString& password);

    SqlDialect GetDialect() const { return m_dialect; }
    void SetDialect(SqlDialect dialect) { m_dialect = dialect; }

    // The session whose database the calling thread's default connections (a CDBAccess given no
    // connect string, a recordset given no database) open: the innermost ScopedCurrent of the
    // thread, else no site.
    static CSiteSession Current();

    // Makes a session the calling thread's current one for the life of the scope, and the one
    // before it current again at its end. For work whose call chain is too long to hand the
    // session down to each connection it opens (an import run and its order steps, the documents
    // and mail they reach). The session must outlive the scope.
    class ScopedCurrent {
    public:
        explicit ScopedCurrent(const CSiteSession& session);
        ~ScopedCurrent();
        ScopedCurrent(const ScopedCurrent&) = delete;
        ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    private:
        const CSiteSession* m_pPrevious;
    };

private:
    CString m_strSite;
    CString m_strDataFolder;
    CString m_strDatabasePath;
    CString m_strDSNBaseName;
    CString m_strSiteDSNName;
    CString m_strSqlLoginUser;
    CString m_strSqlLoginPassword;
    SqlDialect m_dialect = SqlDialect::Access;
};
