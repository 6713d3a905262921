/*
 * Works out which data source a site's connections use and makes sure one exists. A session holds
 * the names and login; BuildDefaultConnect turns them into a connect string at each call.
 * ScopedCurrent publishes a session to its own thread, where Current picks it up. EnsureSiteDSN
 * and BuildDefaultConnect do not call each other: a caller that needs the data source to exist
 * runs the first before connecting.
 */
#include "Common/Database/SiteSession.h"

#include "Common/Database/SiteSqlLogin.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/ConnectString.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Win/MessageBox.h"

#include <vector>

namespace {

constexpr const char* kSiteSessionTitle = "Database Error";
constexpr const char* kCatalogueDSNBaseName = "CorvexCatalog";
constexpr const char* kBadDataSourceName =
    "The site %s cannot have a data source: its name %s may not contain any of [ ] { } ( ) , ; ? * = ! @ \\ "
    "or control characters";

// Not owned, and null in each new thread until a ScopedCurrent is made there.
thread_local const CSiteSession* t_pCurrentSession = nullptr;

} // namespace

// The database path stays empty, so EnsureSiteDSN returns false for such a session while
// BuildDefaultConnect still works.
CSiteSession::CSiteSession() : m_strDSNBaseName(kCatalogueDSNBaseName) {}

CSiteSession::CSiteSession(const CString& site, const CString& dataFolder, const CString& databasePath)
    : m_strSite(site), m_strDataFolder(dataFolder) {
    const CString path = ToSystemPath(databasePath);
    // Tested after the conversion to a system path: only a leading "/" makes the path whole, and
    // anything else is put behind the folder.
    if (path.Left(1) == "/") {
        m_strDatabasePath = path;
    } else {
        const CString folder = dataFolder.IsEmpty() ? GetProgramPath() : ToSystemPath(dataFolder);
        m_strDatabasePath = folder + BackslashIfMissing(folder) + path;
    }
    BuildSiteDSNName(kSiteDSNPrefix);
}

void CSiteSession::BuildSiteDSNName(const CString& prefix) {
    m_strDSNBaseName = CDBAccess::BuildSiteDSNBaseName(m_strSite, m_strDataFolder, prefix);
}

CString CSiteSession::SetDSNBaseName(const CString& name) {
    // Handed back so that a caller can restore it after its own work.
    CString previous = m_strDSNBaseName;
    m_strDSNBaseName = name;
    return previous;
}

bool CSiteSession::EnsureSiteDSN() {
    bool ok = false;
    RunReported(kSiteSessionTitle, [&] {
        // This return leaves only the lambda; ok is still false, and that is what the method
        // returns.
        if (m_strDatabasePath.IsEmpty() || !WaitForFile(m_strDatabasePath, 1, 1000))
            return;
        // Built from the site and data folder with the fixed prefix, so a name given to
        // SetDSNBaseName plays no part here.
        CString name = CDBAccess::BuildSiteDSNFullName(m_strSite, m_strDataFolder, GetStorefrontVersion(),
                                                       true, kSiteDSNPrefix);
        // Such a name would be read as more than a name, and could open another site's database.
        if (!IsValidDataSourceName(name)) {
            CString text;
            text.Format(kBadDataSourceName, m_strSite, name);
            g_Log.Report(text, kSiteSessionTitle, MB_OK);
            return;
        }
        m_strSiteDSNName = name;
        if (!CDBAccess::DSNExists(name)) {
            CString description;
            description.Format("Database Connection for %s (%s)", m_strSite,
                               m_strDataFolder.IsEmpty() ? CString() : CString("Remote"));
            if (!CreateAccessDSN(name, m_strDatabasePath, description)) {
                // Fetched straight after the failure, since the next installer call may replace
                // the errors.
                std::vector<OdbcInstallerError> errors = GetOdbcInstallerErrors(1);
                CString text;
                text.Format("Unable to create the data source %s for the site %s: %s", name, m_strSite,
                            errors.empty() ? CString("the installer gave no reason") : errors[0].message);
                g_Log.Report(text, kSiteSessionTitle, MB_OK);
                return;
            }
        }
        ok = true;
    });
    return ok;
}

CString CSiteSession::BuildDefaultConnect() const {
    CString connect;
    RunReported(kSiteSessionTitle, [&] {
        SetErrorStep(-3);
        // A login given to SetSqlLogin wins; the saved one is looked up only when its user name is
        // empty.
        CString user = m_strSqlLoginUser;
        CString password = m_strSqlLoginPassword;
        if (user.IsEmpty()) {
            // Read for each connect string, so that the password lives only as long as the login.
            bool sqlServerLogin = false;
            // The result can be ignored: on false the user stays empty, and the string then
            // carries no login.
            GetSiteSqlServerLogin(sqlServerLogin, user, password);
        }
        CString login;
        if (!user.IsEmpty())
            login.Format(";UID=%s;PWD=%s;", ConnectStringValue(user), ConnectStringValue(password));
        CString dsn;
        // With storefront version 12 the base name CorvexCatalog gives the data source
        // CorvexCatalog12.
        dsn.Format("%s%d", m_strDSNBaseName, GetStorefrontVersion());
        connect.Format("ODBC;DSN=%s%s", ConnectStringValue(dsn), login);
    });
    return connect;
}

void CSiteSession::SetSqlLogin(const CString& user, const CString& password) {
    m_strSqlLoginUser = user;
    m_strSqlLoginPassword = password;
}

CSiteSession CSiteSession::Current() {
    // The caller gets a copy, so changing its login or names does not touch the thread's current
    // session.
    return t_pCurrentSession ? *t_pCurrentSession : CSiteSession();
}

// Only the address is kept, so pass a named session and not a temporary. Nested scopes must end in
// reverse order, or a finished session could become current again.
CSiteSession::ScopedCurrent::ScopedCurrent(const CSiteSession& session) : m_pPrevious(t_pCurrentSession) {
    t_pCurrentSession = &session;
}

CSiteSession::ScopedCurrent::~ScopedCurrent() {
    t_pCurrentSession = m_pPrevious;
}
