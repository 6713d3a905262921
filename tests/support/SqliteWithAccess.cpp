/*
 * Opens a private in-memory database, loads the extension into it and runs SQL for a test. The
 * constructor does not throw: it stops at the first failing step and keeps the reason in
 * m_loadError, so a test checks Loaded() before it relies on the extension's functions.
 */
#include "support/SqliteWithAccess.h"

#include "Platform/Db/AccessSql.h"

#include <sqlite3.h>

namespace vqtest {

SqliteWithAccess::SqliteWithAccess() {
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails; the message is read from it,
        // and the destructor still closes it.
        m_loadError = std::string("cannot open SQLite: ") + sqlite3_errmsg(m_db);
        return;
    }
    CString path = AccessSqlExtensionPath();
    if (path.IsEmpty()) {
        m_loadError = "the extension module was not found";
        return;
    }
    // SQLite refuses to load extensions until a connection allows it.
    sqlite3_enable_load_extension(m_db, 1);
    char* error = nullptr;
    if (sqlite3_load_extension(m_db, path, nullptr, &error) != SQLITE_OK)
        m_loadError = std::string("the extension module did not load: ") + (error ? error : "?");
    sqlite3_free(error);
}

SqliteWithAccess::~SqliteWithAccess() {
    sqlite3_close(m_db);
}

std::string SqliteWithAccess::Execute(const std::string& sql) {
    char* error = nullptr;
    std::string failure;
    // Runs statements separated by semicolons up to the first that fails; the ones before it have
    // already run.
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        failure = error ? error : "?";
    sqlite3_free(error);
    return failure;
}

std::string SqliteWithAccess::FirstValue(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    // Compiles only the first statement of the text; anything after it is ignored.
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::string("<error> ") + sqlite3_errmsg(m_db);
    }
    std::string result;
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        result = sqlite3_column_type(statement, 0) == SQLITE_NULL
                     ? "<null>"
                     : reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    else if (rc == SQLITE_DONE)
        result = "<none>";
    else
        result = std::string("<error> ") + sqlite3_errmsg(m_db);
    // The column's text belongs to the statement, so it is copied into result before this frees
    // it.
    sqlite3_finalize(statement);
    return result;
}

} // namespace vqtest
