#pragma once
// An in-memory SQLite database with the Access functions extension loaded, as the driver loads it.
#include <string>

struct sqlite3;

namespace vqtest {

class SqliteWithAccess {
public:
    SqliteWithAccess();
    ~SqliteWithAccess();
    SqliteWithAccess(const SqliteWithAccess&) = delete;
    SqliteWithAccess& operator=(const SqliteWithAccess&) = delete;

    bool Loaded() const { return m_loadError.empty(); }
    // Why the database or the extension did not open; empty when both did.
    const std::string& LoadError() const { return m_loadError; }
    sqlite3* Handle() const { return m_db; }

    // Runs SQLite statements as they are; empty when they ran, else SQLite's message.
    std::string Execute(const std::string& sql);
    // The first column of the first row as text: "<null>" for NULL, "<none>" when there is no
    // row, "<error> " and SQLite's message when it refuses the statement or fails running it.
    std::string FirstValue(const std::string& sql);

private:
    sqlite3* m_db = nullptr;
    std::string m_loadError;
};

} // namespace vqtest
