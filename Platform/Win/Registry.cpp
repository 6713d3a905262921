/*
 * Serves the registry calls from SQLite files, one store for the user and one for the machine.
 * Keys are rows linked by their parent's id, values are rows linked to a key's id, and both are
 * looked up by a folded copy of their name. A call that works on a key's contents builds a
 * KeyScope, which locks the global mutex, copies the handle, finds the connection, starts a
 * transaction and checks that the key still exists; the call then runs its statements and commits,
 * or leaves the rollback to the destructors. Connections and the set of open handles are shared
 * state under that one mutex. The machine store is opened read-only, and RegSaveStore replaces a
 * whole store file with a copy.
 */
#include "Platform/Win/Registry.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

// What an opened HKEY points at. Its root's type is its own: a type of the unnamed namespace in a
// member of this global one warns once the file shares a compile unit.
struct HKEY__ {
    // None covers HKEY_USERS and HKEY_CLASSES_ROOT: they have no file, so they read as empty
    // roots.
    enum class Root { User, Machine, None };
    Root root;
    // Fixed when the handle is made: a later change of the environment moves the predefined keys
    // to another file, but not the handles already open.
    std::string file;
    // The key's row in reg_keys, or kRootId. A handle holds no connection, so it outlives a
    // reopening of the store.
    std::int64_t id;
    // The rights asked for at opening, kept as given; KeyScope::Open tests later calls against
    // them.
    REGSAM sam;
};

namespace {

using Root = HKEY__::Root;

// AUTOINCREMENT hands out ids from 1 up, so 0 does not meet a real row.
constexpr std::int64_t kRootId = 0; // keys at the top have parent 0; the root itself has no row

// The name column keeps the spelling for enumeration, folded is what lookups compare, and the
// UNIQUE pairs stop two names that differ just in case from standing side by side. The data column
// has no declared type on purpose: SQLite then converts nothing, and ValueBytes relies on the
// storage class it finds. No foreign key ties values to keys, so whoever deletes a key must delete
// its values too.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS reg_values(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data,
    UNIQUE(key, folded));
)";

// AUTOINCREMENT above: ids of deleted keys never come back, so a stale handle cannot reach
// a newer key.

constexpr int kBusyTimeoutMs = 15000;

// ---- Names ------------------------------------------------------------------------------------

std::string Fold(std::string_view s) {
    // The result is stored in the folded columns, so a change of these rules would leave existing
    // rows that lookups no longer find. The length stays the same, and letters outside ASCII and
    // Latin-1 compare exactly.
    std::string r(s);
    for (std::size_t i = 0; i < r.size(); ++i) {
        auto c = static_cast<unsigned char>(r[i]);
        if (c >= 'A' && c <= 'Z') {
            r[i] = static_cast<char>(c + 0x20);
        } else if (c == 0xC3 && i + 1 < r.size()) {
            // U+00C0..U+00DE are C3 80..C3 9E; U+00D7 (multiplication sign) is no letter.
            auto d = static_cast<unsigned char>(r[i + 1]);
            // Upper and lower case lie 0x20 apart in the second byte: C3 89 (É) becomes C3 A9 (é).
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                r[i + 1] = static_cast<char>(d + 0x20);
            // The second byte belongs to the pair just handled and must not be looked at as a
            // character of its own.
            ++i;
        }
    }
    return r;
}

// Empty parts are dropped, so "\Software\\VQ\" gives "Software" and "VQ". A null or empty path
// gives no parts, which the callers take as the key itself.
std::vector<std::string> SplitPath(LPCSTR path) {
    std::vector<std::string> parts;
    if (!path)
        return parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        auto cut = rest.find('\\');
        auto part = rest.substr(0, cut);
        if (!part.empty())
            parts.emplace_back(part);
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return parts;
}

// ---- Locations --------------------------------------------------------------------------------

std::string UserConfigDir() {
    // Each source is tried in turn and a relative path is passed over for the next. When none
    // helps, the empty result travels through StoreFile to Connect, which treats it as having no
    // store.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    // getpwuid returns storage that the C library reuses, so the folder is copied into a string at
    // once.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return std::string(pw->pw_dir) + "/.config";
    return {};
}

// Takes the first absolute entry without looking whether a store is there: "etc:/opt/xdg:/etc/xdg"
// gives "/opt/xdg", and later entries are not searched.
std::string MachineConfigDir() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs) {
        // Relative entries are invalid and skipped, as XDG asks.
        std::string_view rest(dirs);
        while (!rest.empty()) {
            auto cut = rest.find(':');
            auto dir = rest.substr(0, cut);
            if (!dir.empty() && dir[0] == '/')
                return std::string(dir);
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    return "/etc/xdg";
}

// An empty path means that there is no store: for Root::None, or when no user folder can be found.
std::string StoreFile(Root root) {
    std::string dir;
    if (root == Root::User)
        dir = UserConfigDir();
    else if (root == Root::Machine)
        dir = MachineConfigDir();
    return dir.empty() ? std::string() : dir + "/VQ/registry.sqlite";
}

bool MakeDirs(const std::string& dir, mode_t mode) {
    if (dir.empty())
        return false;
    // Makes each level in turn: for "/a/b" first "/a", then "/a/b". Starting at 1 steps over the
    // leading slash, which would otherwise give an empty prefix. Levels that exist keep their
    // mode.
    for (std::size_t pos = 1;; ++pos) {
        pos = dir.find('/', pos);
        std::string prefix = dir.substr(0, pos);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        // With no further slash the prefix was the whole path, so the last level has just been
        // made.
        if (pos == std::string::npos)
            return true;
    }
}

std::string DirOf(const std::string& file) {
    auto cut = file.rfind('/');
    return cut == std::string::npos || cut == 0 ? std::string("/") : file.substr(0, cut);
}

// ---- SQLite helpers ---------------------------------------------------------------------------

LONG MapError(int rc, bool writing) {
    // Extended codes carry the primary code in their low byte, so the mask sorts them with it.
    // What is not listed, SQLITE_BUSY after the timeout included, falls to the read or write error
    // chosen by the caller.
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_CANTOPEN:
        return ERROR_CANTOPEN;
    default:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

// Keeps the first error of preparing or binding and returns it from Step, so callers can chain
// their binds and check once. Declare it after the KeyScope it works in: it is then finalized
// before the transaction is rolled back and the mutex released.
class Stmt {
public:
    // On failure s_ stays null, which sqlite3_finalize accepts.
    Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int i, std::int64_t v) {
        Keep(sqlite3_bind_int64(s_, i, v));
        return *this;
    }
    Stmt& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of Fold
        // may be passed.
        Keep(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& BindBlob(int i, const void* p, std::size_t n) {
        // A null pointer given to sqlite3_bind_blob would bind SQL NULL; the zeroblob keeps an
        // empty value a blob.
        Keep(n ? sqlite3_bind_blob(s_, i, p, static_cast<int>(n), SQLITE_TRANSIENT)
               : sqlite3_bind_zeroblob(s_, i, 0));
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        // A statement that failed to prepare or bind is not run, so no row is written with a
        // parameter left out.
        if (rc_ != SQLITE_OK)
            return rc_;
        int rc = sqlite3_step(s_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            rc_ = rc;
        return rc;
    }
    std::int64_t Int(int c) const { return sqlite3_column_int64(s_, c); }
    std::string Text(int c) const {
        // The text is fetched before its size, because fetching may convert the column and change
        // the byte count. SQL NULL gives an empty string.
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
        return p ? std::string(p, sqlite3_column_bytes(s_, c)) : std::string();
    }
    sqlite3_stmt* Raw() const { return s_; }

private:
    void Keep(int rc) {
        if (rc_ == SQLITE_OK)
            rc_ = rc;
    }
    sqlite3_stmt* s_ = nullptr;
    int rc_;
};

// Whatever is not committed is rolled back on destruction, so a call may return at any failed step
// without leaving half its changes. Read transactions are ended the same way, with no Commit.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {}
    ~Transaction() {
        if (open_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Writers take the write lock up front: a read transaction upgraded later could fail with
    // SQLITE_BUSY without waiting.
    LONG Begin(bool write) {
        writing_ = write;
        // A plain BEGIN takes no lock until the first read; the reads that follow see one state of
        // the file, so a key that CheckAlive found stays there for the rest of the call.
        int rc = sqlite3_exec(db_, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return MapError(rc, write);
        open_ = true;
        return ERROR_SUCCESS;
    }
    LONG Commit() {
        int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return MapError(rc, writing_);
        // Cleared after a successful COMMIT alone: one that failed may leave the transaction open,
        // and the destructor must still end it.
        open_ = false;
        return ERROR_SUCCESS;
    }

private:
    sqlite3* db_;
    bool open_ = false;
    bool writing_ = false;
};

// ---- Connections ------------------------------------------------------------------------------

struct Connection {
    // Path, device and inode together say which file db was opened on; Connect compares them on
    // each call to notice a store that was replaced or deleted.
    std::string path;
    sqlite3* db = nullptr;
    dev_t dev = 0;
    ino_t ino = 0;

    void Close() {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        path.clear();
    }
    ~Connection() { Close(); }
};

// The mutex guards both connections and the handle set. The connections are opened without
// SQLite's own locking, so using one without holding the mutex would be a data race.
struct State {
    std::mutex mutex;
    Connection user;
    Connection machine;
    // A handle is looked up here before it is dereferenced, so one that was already closed gives
    // ERROR_INVALID_HANDLE instead of a read of freed memory.
    std::unordered_set<HKEY> handles;
};

State& Global() {
    // Built on first use, so a call made while other globals are still being constructed finds it
    // ready.
    static State state;
    return state;
}

LONG SetUpUserStore(sqlite3* db) {
    // Must come first: the statements below then wait for another process's lock instead of
    // failing at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Another process may hold the lock that switching to WAL needs; the switch is retried.
    for (int attempt = 0;; ++attempt) {
        Stmt mode(db, "PRAGMA journal_mode=WAL");
        if (mode.Step() == SQLITE_ROW && Fold(mode.Text(0)) == "wal")
            break;
        // Makes 51 tries with 50 pauses of 100 ms, so at least 5 seconds pass before giving up.
        // The global mutex is held throughout.
        if (attempt == 50)
            return ERROR_CANTOPEN;
        usleep(100 * 1000);
    }
    // With WAL this spares a disk sync at each commit: a power loss may undo the latest commits
    // but does not damage the file.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    Transaction t(db);
    // The write lock and IF NOT EXISTS let two processes start on the same new file: the second
    // waits, then finds the tables there.
    if (LONG e = t.Begin(true))
        return e;
    int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return MapError(rc, true);
    return t.Commit();
}

bool HasSchema(sqlite3* db) {
    // A query that fails, as on a file that is no database, also counts as having no schema.
    Stmt s(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('reg_keys','reg_values')");
    return s.Step() == SQLITE_ROW && s.Int(0) == 2;
}

// The connection for root's file, or null with ERROR_SUCCESS when there is no store (yet).
// create makes a missing user store. Call with the mutex held.
LONG Connect(Root root, const std::string& path, bool create, sqlite3*& db) {
    db = nullptr;
    if (root == Root::None || path.empty())
        return ERROR_SUCCESS;
    Connection& c = root == Root::User ? Global().user : Global().machine;

    // Asked on every call, because another process may have put a new file at this path;
    // RegSaveStore does so by renaming.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // Just a missing file or folder means that there is no store; a folder that may not be
        // searched is an error.
        if (errno != ENOENT && errno != ENOTDIR)
            return ERROR_CANTOPEN;
        if (!create || root != Root::User)
            return ERROR_SUCCESS;
        if (!MakeDirs(DirOf(path), 0700))
            return ERROR_ACCESS_DENIED;
        // Made here rather than by SQLite so that the file and its -wal/-shm get mode 0600.
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return ERROR_ACCESS_DENIED;
        close(fd);
        // Read again for the file just made, since the device and inode are compared and recorded
        // below.
        if (stat(path.c_str(), &st) != 0)
            return ERROR_CANTOPEN;
    }
    // The path is compared as well because the environment, and with it the predefined key's file,
    // can change between calls.
    if (c.db && c.path == path && c.dev == st.st_dev && c.ino == st.st_ino) {
        db = c.db;
        return ERROR_SUCCESS;
    }
    c.Close();

    sqlite3* fresh = nullptr;
    // Without SQLITE_OPEN_CREATE, a file deleted since the stat above is not brought back here.
    // NOMUTEX is sound because each use of the connection happens under the global mutex.
    int flags = (root == Root::User ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &fresh, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand out a connection even when opening fails, and it must be closed all the
        // same.
        sqlite3_close_v2(fresh);
        return MapError(rc, false);
    }
    if (root == Root::User) {
        if (LONG e = SetUpUserStore(fresh)) {
            sqlite3_close_v2(fresh);
            return e;
        }
    } else {
        sqlite3_busy_timeout(fresh, kBusyTimeoutMs);
        // Nothing is cached in this case, so the next call looks again and finds the tables once
        // they are there.
        if (!HasSchema(fresh)) { // not a store (yet): nothing in it
            sqlite3_close_v2(fresh);
            return ERROR_SUCCESS;
        }
    }
    // Recorded after the setup has succeeded, so a half-prepared connection is not reused by a
    // later call.
    c.path = path;
    c.db = fresh;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    db = fresh;
    return ERROR_SUCCESS;
}

// ---- Keys -------------------------------------------------------------------------------------

Root RootOf(HKEY key) {
    // HKEY_USERS and HKEY_CLASSES_ROOT fall through to None, though they are predefined.
    if (key == HKEY_CURRENT_USER)
        return Root::User;
    if (key == HKEY_LOCAL_MACHINE)
        return Root::Machine;
    return Root::None;
}

// These handles are constants, not HKEY__ objects, so they must be sorted out before a handle is
// dereferenced or deleted.
bool IsPredefined(HKEY key) {
    return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
           key == HKEY_CLASSES_ROOT;
}

// A copy of what the handle points at; predefined keys read their file from the environment now.
LONG Resolve(HKEY key, HKEY__& out) {
    if (IsPredefined(key)) {
        Root root = RootOf(key);
        // Predefined keys get full rights, so what stops a write to them is their root, not their
        // access mask.
        out = HKEY__{root, StoreFile(root), kRootId, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    if (!key || !Global().handles.count(key))
        return ERROR_INVALID_HANDLE;
    out = *key;
    return ERROR_SUCCESS;
}

// Call with the mutex held. The object lives until RegCloseKey removes it from the set and deletes
// it.
HKEY NewHandle(Root root, const std::string& file, std::int64_t id, REGSAM sam) {
    HKEY h = new HKEY__{root, file, id, sam};
    Global().handles.insert(h);
    return h;
}

// ERROR_KEY_DELETED when the key behind a handle is gone.
LONG CheckAlive(sqlite3* db, std::int64_t id) {
    // The root has no row to look for and stands even without a store.
    if (id == kRootId)
        return ERROR_SUCCESS;
    if (!db)
        return ERROR_KEY_DELETED;
    // Checked for each call, since another handle or another process may have deleted the key
    // after this one was opened.
    Stmt s(db, "SELECT 1 FROM reg_keys WHERE id=?");
    s.Bind(1, id);
    int rc = s.Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : MapError(rc, false);
}

// Follows parts from id; with create, adds the missing keys (inside a write transaction).
LONG Walk(sqlite3* db, std::int64_t& id, const std::vector<std::string>& parts, bool create, bool* created) {
    // Reset first, so that an empty path reports nothing created.
    if (created)
        *created = false;
    // id moves on with each part: for "A\B" from the root it looks for "a" under 0 and, if that is
    // row 7, for "b" under 7. On failure it is left at the last key reached, so a caller that
    // still needs the start must pass a copy.
    for (const auto& part : parts) {
        std::string folded = Fold(part);
        Stmt find(db, "SELECT id FROM reg_keys WHERE parent=? AND folded=?");
        find.Bind(1, id).Bind(2, folded);
        int rc = find.Step();
        if (rc == SQLITE_ROW) {
            id = find.Int(0);
            continue;
        }
        if (rc != SQLITE_DONE)
            return MapError(rc, create);
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        Stmt add(db, "INSERT INTO reg_keys(parent, name, folded) VALUES(?,?,?)");
        add.Bind(1, id).Bind(2, part).Bind(3, folded);
        if ((rc = add.Step()) != SQLITE_DONE)
            return MapError(rc, true);
        // This is the connection's own last insert, so rows added by other processes cannot be
        // mistaken for it. The id column is the rowid.
        id = sqlite3_last_insert_rowid(db);
        if (created)
            *created = true;
    }
    return ERROR_SUCCESS;
}

// ---- Values -----------------------------------------------------------------------------------

// The bytes a caller sees for a stored value.
std::string ValueBytes(sqlite3_stmt* s, int col, DWORD type) {
    // The storage class found in the row decides the form, not the registry type, so text stored
    // under a number type is still handed out as text.
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER: {
        auto v = static_cast<std::uint64_t>(sqlite3_column_int64(s, col));
        if (type == REG_QWORD)
            return std::string(reinterpret_cast<const char*>(&v), sizeof v);
        // An integer of a type other than REG_QWORD gives its low 32 bits, as 4 bytes in the
        // machine's byte order.
        auto d = static_cast<DWORD>(v);
        return std::string(reinterpret_cast<const char*>(&d), sizeof d);
    }
    case SQLITE_TEXT: {
        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                         sqlite3_column_bytes(s, col));
        // Puts back the NUL that BindValue left out: "abc" is stored as 3 bytes and handed out as
        // 4. RegQueryInfoKeyA counts the same way in its SQL.
        text.push_back('\0');
        return text;
    }
    case SQLITE_BLOB: {
        auto p = static_cast<const char*>(sqlite3_column_blob(s, col));
        // SQLite returns a null pointer for a blob of length zero.
        return p ? std::string(p, sqlite3_column_bytes(s, col)) : std::string();
    }
    default:
        return {};
    }
}

// Text and numbers are kept as SQL text and integers, so the file reads well in the sqlite3 tool.
void BindValue(Stmt& s, int i, DWORD type, const BYTE* data, DWORD cb) {
    auto p = reinterpret_cast<const char*>(data);
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && data) {
        // The text ends at the first NUL or at cb, so "ab" is stored alike with or without its
        // NUL, and memory past cb is not read. REG_MULTI_SZ, which holds NULs inside, goes to the
        // blob branch instead.
        s.Bind(i, std::string(p, strnlen(p, cb)));
    } else if ((type == REG_SZ || type == REG_EXPAND_SZ) && !data) {
        s.Bind(i, std::string());
    } else if (type == REG_DWORD && cb == sizeof(DWORD)) {
        DWORD d;
        // Copied because the caller's bytes may not be aligned. data is not null here:
        // RegSetValueExA refuses a null pointer with a size above zero.
        std::memcpy(&d, data, sizeof d);
        s.Bind(i, static_cast<std::int64_t>(d));
    } else if (type == REG_QWORD && cb == sizeof(std::uint64_t)) {
        std::int64_t q;
        // A number of 2^63 or more is stored as a negative integer; ValueBytes gives the same 8
        // bytes back.
        std::memcpy(&q, data, sizeof q);
        s.Bind(i, q);
    } else {
        // Other types end here, and so does a REG_DWORD or REG_QWORD of the wrong size, which
        // keeps its bytes and length as given.
        s.BindBlob(i, data, cb);
    }
}

// Copies bytes into the caller's buffer with the Win32 size protocol.
LONG HandOut(const std::string& bytes, BYTE* data, DWORD* cbData) {
    // Callers refuse a buffer without a size, so there is nothing to copy here.
    if (!cbData)
        return ERROR_SUCCESS;
    auto need = static_cast<DWORD>(bytes.size());
    // A short buffer is left untouched and told the size: for 4 bytes and room for 3, cbData
    // becomes 4. With no buffer at all the size is given with ERROR_SUCCESS, so a caller can ask
    // first and allocate then.
    if (data && *cbData < need) {
        *cbData = need;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, bytes.data(), bytes.size());
    *cbData = need;
    return ERROR_SUCCESS;
}

// The store keeps no write times; a caller that asks gets zeros rather than whatever its memory
// held.
void ZeroFileTime(void* lastWriteTime) {
    if (lastWriteTime)
        std::memset(lastWriteTime, 0, 8);
}

// Key classes are not stored, so each key reports an empty one.
void EmptyClass(LPSTR cls, DWORD* cchClass) {
    if (cls && cchClass && *cchClass > 0)
        cls[0] = '\0';
    if (cchClass)
        *cchClass = 0;
}

// Steps to the row of an enumeration (the name in its first column) and copies the name out with
// the size protocol both enumerations share.
LONG StepToEnumeratedName(Stmt& s, LPSTR name, DWORD* cchName) {
    int rc = s.Step();
    // The index lies past the last row, which is how an enumeration ends.
    if (rc == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
        return MapError(rc, false);
    std::string found = s.Text(0);
    // Room must include the NUL, while the count returned leaves it out: "VQ" needs 3 and reports
    // 2. When it does not fit, name and cchName stay unchanged, so the caller does not learn the
    // size from here.
    if (found.size() + 1 > *cchName)
        return ERROR_MORE_DATA;
    std::memcpy(name, found.c_str(), found.size() + 1);
    *cchName = static_cast<DWORD>(found.size());
    return ERROR_SUCCESS;
}

// ---- Calls ------------------------------------------------------------------------------------

// What an API call asks of the key it is handed.
struct Need {
    REGSAM rights = 0;      // the handle must have been opened with these
    bool write = false;     // a write transaction; the other stores than the user's are refused...
    bool orRead = false;    // ...or, with this, read instead
    bool makeStore = false; // a missing user store is made, from a root handle only
};

// One API call's hold on a key: the lock, the resolved handle, its store and a transaction in
// which the key is known to be there. db is null, and nothing more is open, when a root handle
// has no store (yet).
class KeyScope {
public:
    HKEY__ k;
    sqlite3* db = nullptr;
    bool writing = false;

    LONG Open(HKEY key, const Need& need) {
        if (LONG e = Resolve(key, k))
            return e;
        // Refused before a connection is sought, so a write to the machine store fails the same
        // way whether its file exists or not.
        if (need.write && k.root != Root::User && !need.orRead)
            return ERROR_ACCESS_DENIED;
        if ((k.sam & need.rights) != need.rights)
            return ERROR_ACCESS_DENIED;
        // False for a read-only root admitted through orRead; callers then have to take their
        // reading path.
        writing = need.write && k.root == Root::User;
        // A handle into a store that has gone must not bring it back empty.
        bool make = writing && need.makeStore && k.id == kRootId;
        if (LONG e = Connect(k.root, k.file, make, db))
            return e;
        if (!db) // no store: only a root handle still stands
            return k.id == kRootId ? ERROR_SUCCESS : ERROR_KEY_DELETED;
        txn_.emplace(db);
        if (LONG e = txn_->Begin(writing))
            return e;
        // Done inside the transaction, so no other process can remove the key between this check
        // and the call's own statements.
        return CheckAlive(db, k.id);
    }
    // Call it when db is set; without a store txn_ was never filled.
    LONG Commit() { return txn_->Commit(); }

private:
    // Taken when the scope is built, before Open, and held until it is destroyed. The mutex is not
    // recursive, so no registry call may be made while a scope lives.
    std::lock_guard<std::mutex> lock_{Global().mutex};
    std::optional<Transaction> txn_; // after lock_, so a rollback still runs under it
};

} // namespace

// ---- API --------------------------------------------------------------------------------------

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM samDesired, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    if (LONG e = scope.Open(key, {}))
        return e;
    std::int64_t id = scope.k.id;
    auto parts = SplitPath(subKey);
    if (scope.db) {
        // An empty path leaves id as it is and so opens a second handle to the same key, with
        // rights of its own.
        if (LONG e = Walk(scope.db, id, parts, false, nullptr))
            return e;
    } else if (!parts.empty()) {
        // A root without a store can itself be opened, but has no keys below it.
        return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(scope.k.root, scope.k.file, id, samDesired);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*cls*/, DWORD /*options*/,
                     REGSAM samDesired, void* /*securityAttributes*/, HKEY* result, DWORD* disposition) {
    if (!result || !subKey)
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    if (LONG e = scope.Open(key, {.write = true, .orRead = true, .makeStore = true}))
        return e;
    std::int64_t id = scope.k.id;
    auto parts = SplitPath(subKey);
    bool created = false;

    if (!scope.writing) {
        // Read-only stores: an existing key opens, anything else would be a write.
        if (scope.db) {
            LONG e = Walk(scope.db, id, parts, false, nullptr);
            // The key would have to be created, which this store does not allow, so the answer is
            // a refusal rather than "not found".
            if (e == ERROR_FILE_NOT_FOUND)
                return ERROR_ACCESS_DENIED;
            if (e)
                return e;
        } else if (!parts.empty()) {
            return ERROR_ACCESS_DENIED;
        }
    } else {
        if (!scope.db) // nowhere to put the user store
            return ERROR_CANTWRITE;
        // A first walk without creating tells whether anything is missing, since the right to
        // create subkeys is needed just in that case. It works on a copy because Walk moves the
        // id, and the write transaction keeps the finding true for the second walk.
        std::int64_t probe = id;
        LONG found = Walk(scope.db, probe, parts, false, nullptr);
        if (found == ERROR_FILE_NOT_FOUND && !(scope.k.sam & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        if (LONG e = Walk(scope.db, id, parts, true, &created))
            return e;
        // Committed before the handle is made, so a failed commit does not leave a handle to a key
        // that was rolled back.
        if (LONG e = scope.Commit())
            return e;
    }
    *result = NewHandle(scope.k.root, scope.k.file, id, samDesired);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Closing a predefined key does nothing. The test touches no shared state, so it needs no
    // lock.
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    std::lock_guard lock(Global().mutex);
    // erase returns 0 when the handle is no longer in the set, so closing it twice gives an error
    // and not a second delete.
    if (!key || !Global().handles.erase(key))
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData) {
    if (reserved || (data && !cbData))
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    if (LONG e = scope.Open(key, {.rights = KEY_QUERY_VALUE}))
        return e;
    if (!scope.db)
        return ERROR_FILE_NOT_FOUND;
    Stmt s(scope.db, "SELECT type, data FROM reg_values WHERE key=? AND folded=?");
    // A null name and an empty one both mean the key's unnamed value.
    s.Bind(1, scope.k.id).Bind(2, Fold(name ? name : ""));
    int rc = s.Step();
    if (rc == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW)
        return MapError(rc, false);
    auto valueType = static_cast<DWORD>(s.Int(0));
    // Set before the data is handed out, so the type is known even when the answer is
    // ERROR_MORE_DATA.
    if (type)
        *type = valueType;
    return HandOut(ValueBytes(s.Raw(), 1, valueType), data, cbData);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD cbData) {
    if (!data && cbData)
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    // makeStore lets a value set straight on HKEY_CURRENT_USER create the store file.
    if (LONG e = scope.Open(key, {.rights = KEY_SET_VALUE, .write = true, .makeStore = true}))
        return e;
    if (!scope.db)
        return ERROR_KEY_DELETED;
    // Rewriting keeps the row, so the value keeps its place and its first spelling.
    Stmt s(scope.db, "INSERT INTO reg_values(key, name, folded, type, data) VALUES(?,?,?,?,?) "
                     "ON CONFLICT(key, folded) DO UPDATE SET type=excluded.type, data=excluded.data");
    std::string n = name ? name : "";
    s.Bind(1, scope.k.id).Bind(2, n).Bind(3, Fold(n)).Bind(4, static_cast<std::int64_t>(type));
    BindValue(s, 5, type, data, cbData);
    // An early return skips the commit, so the scope rolls the change back.
    if (int rc = s.Step(); rc != SQLITE_DONE)
        return MapError(rc, true);
    return scope.Commit();
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    KeyScope scope;
    if (LONG e = scope.Open(key, {.rights = KEY_SET_VALUE, .write = true}))
        return e;
    if (!scope.db)
        return ERROR_FILE_NOT_FOUND;
    Stmt s(scope.db, "DELETE FROM reg_values WHERE key=? AND folded=?");
    s.Bind(1, scope.k.id).Bind(2, Fold(name ? name : ""));
    if (int rc = s.Step(); rc != SQLITE_DONE)
        return MapError(rc, true);
    // A DELETE that matches nothing still ends with SQLITE_DONE; the count of changed rows is what
    // shows that the value was missing.
    if (sqlite3_changes(scope.db) == 0)
        return ERROR_FILE_NOT_FOUND;
    return scope.Commit();
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    if (LONG e = scope.Open(key, {.write = true}))
        return e;
    if (!scope.db)
        return ERROR_FILE_NOT_FOUND;
    sqlite3* db = scope.db;
    std::int64_t id = scope.k.id;
    // An empty path leaves id at the handle's own key, so that key is the one deleted.
    if (LONG e = Walk(db, id, SplitPath(subKey), false, nullptr))
        return e;
    // Reached with an empty path on a root handle; the root has no row to delete.
    if (id == kRootId)
        return ERROR_ACCESS_DENIED;
    // A key that has subkeys is refused, because deleting it would leave their rows under a parent
    // that is gone.
    Stmt children(db, "SELECT 1 FROM reg_keys WHERE parent=? LIMIT 1");
    children.Bind(1, id);
    int rc = children.Step();
    if (rc == SQLITE_ROW)
        return ERROR_ACCESS_DENIED;
    if (rc != SQLITE_DONE)
        return MapError(rc, true);
    // Values and key go in one transaction, so no reader sees a key already stripped of its
    // values. Handles still open on the key stay in the set and get ERROR_KEY_DELETED from then
    // on.
    Stmt values(db, "DELETE FROM reg_values WHERE key=?");
    values.Bind(1, id);
    if ((rc = values.Step()) != SQLITE_DONE)
        return MapError(rc, true);
    Stmt self(db, "DELETE FROM reg_keys WHERE id=?");
    self.Bind(1, id);
    if ((rc = self.Step()) != SQLITE_DONE)
        return MapError(rc, true);
    return scope.Commit();
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* cchName, DWORD* reserved, LPSTR cls,
                   DWORD* cchClass, void* lastWriteTime) {
    if (!name || !cchName || reserved)
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    if (LONG e = scope.Open(key, {.rights = KEY_ENUMERATE_SUB_KEYS}))
        return e;
    if (!scope.db)
        return ERROR_NO_MORE_ITEMS;
    // Ids rise with each insert, so keys come in the order of creation. The index is a position,
    // not an id: after key 0 is deleted, the former key 1 is at index 0, so a loop that deletes as
    // it goes must not count up.
    Stmt s(scope.db, "SELECT name FROM reg_keys WHERE parent=? ORDER BY id LIMIT 1 OFFSET ?");
    s.Bind(1, scope.k.id).Bind(2, static_cast<std::int64_t>(index));
    if (LONG e = StepToEnumeratedName(s, name, cchName))
        return e;
    EmptyClass(cls, cchClass);
    ZeroFileTime(lastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* cchName, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* cbData) {
    if (!name || !cchName || reserved || (data && !cbData))
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    if (LONG e = scope.Open(key, {.rights = KEY_QUERY_VALUE}))
        return e;
    if (!scope.db)
        return ERROR_NO_MORE_ITEMS;
    // Ordered by row, so a value that is set again keeps its index.
    Stmt s(scope.db, "SELECT name, type, data FROM reg_values WHERE key=? ORDER BY id LIMIT 1 OFFSET ?");
    s.Bind(1, scope.k.id).Bind(2, static_cast<std::int64_t>(index));
    if (LONG e = StepToEnumeratedName(s, name, cchName))
        return e;
    auto valueType = static_cast<DWORD>(s.Int(1));
    if (type)
        *type = valueType;
    // With ERROR_MORE_DATA the name has already been copied and cchName already holds its length
    // without the NUL, so a caller must restore that size before trying the same index again.
    return HandOut(ValueBytes(s.Raw(), 2, valueType), data, cbData);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, DWORD* cchClass, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                      DWORD* maxValueLen, DWORD* cbSecurityDescriptor, void* lastWriteTime) {
    if (reserved)
        return ERROR_INVALID_PARAMETER;
    KeyScope scope;
    if (LONG e = scope.Open(key, {.rights = KEY_QUERY_VALUE}))
        return e;
    // Stays all zero for a root without a store, which thus reports no keys and no values.
    std::int64_t counts[5] = {};
    if (sqlite3* db = scope.db) {
        // The cast to BLOB makes length count bytes rather than characters, as the enumeration
        // calls do: "É" counts 2. The NUL is not included, so a buffer for names needs one byte
        // more.
        Stmt ks(db,
                "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM reg_keys WHERE parent=?");
        ks.Bind(1, scope.k.id);
        if (int rc = ks.Step(); rc != SQLITE_ROW)
            return MapError(rc, false);
        // The CASE repeats what ValueBytes hands out, and the two must change together: text
        // counts its NUL ("abc" gives 4), an integer gives 8 bytes for type 11 (REG_QWORD) and 4
        // otherwise, a blob gives its length.
        Stmt vs(db, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), coalesce(max("
                    "CASE typeof(data) WHEN 'text' THEN length(CAST(data AS BLOB)) + 1 "
                    "WHEN 'integer' THEN (CASE type WHEN 11 THEN 8 ELSE 4 END) "
                    "WHEN 'blob' THEN length(data) ELSE 0 END), 0) FROM reg_values WHERE key=?");
        vs.Bind(1, scope.k.id);
        if (int rc = vs.Step(); rc != SQLITE_ROW)
            return MapError(rc, false);
        counts[0] = ks.Int(0);
        counts[1] = ks.Int(1);
        counts[2] = vs.Int(0);
        counts[3] = vs.Int(1);
        counts[4] = vs.Int(2);
    }
    EmptyClass(cls, cchClass);
    // The order must match that of counts; null pointers are skipped.
    DWORD* outs[5] = {subKeys, maxSubKeyLen, values, maxValueNameLen, maxValueLen};
    for (int i = 0; i < 5; ++i)
        if (outs[i])
            *outs[i] = static_cast<DWORD>(counts[i]);
    if (maxClassLen)
        *maxClassLen = 0;
    if (cbSecurityDescriptor)
        *cbSecurityDescriptor = 0;
    ZeroFileTime(lastWriteTime);
    return ERROR_SUCCESS;
}

std::string RegStoreFile(HKEY root) {
    std::lock_guard lock(Global().mutex);
    HKEY__ k;
    // Gives the path whether or not the file exists, and an empty string for a bad handle or a
    // root without a store.
    return Resolve(root, k) == ERROR_SUCCESS ? k.file : std::string();
}

LONG RegSaveStore(HKEY root, const std::string& file) {
    if (file.empty())
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(Global().mutex);
    HKEY__ k;
    if (LONG e = Resolve(root, k))
        return e;
    sqlite3* src;
    // The whole store is copied, whichever of its keys was passed. A store that does not exist
    // gives a null src and is saved as an empty one with its tables.
    if (LONG e = Connect(k.root, k.file, false, src))
        return e;

    if (!MakeDirs(DirOf(file), 0755))
        return ERROR_ACCESS_DENIED;
    // In the same folder as the target, so that rename can replace it in one step. The process id
    // keeps two processes apart, the mutex two threads.
    std::string temp = file + ".saving." + std::to_string(getpid());
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return ERROR_ACCESS_DENIED;
    fchmod(fd, 0644); // readable by every user whatever the umask
    // Closed before SQLite opens the file, because closing any descriptor of a file drops the
    // process's POSIX locks on it.
    close(fd);

    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK && src) {
        sqlite3_busy_timeout(src, kBusyTimeoutMs);
        // The backup reads through the connection, so it includes commits that still sit in the
        // -wal file and that a plain file copy would miss.
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        // With -1 all pages are copied in one step, and SQLITE_DONE is the success code.
        rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dst);
        int finish = b ? sqlite3_backup_finish(b) : SQLITE_OK;
        // A failed step keeps its own code; after a complete copy the result of finishing counts.
        rc = rc == SQLITE_DONE ? finish : rc;
    } else if (rc == SQLITE_OK) {
        rc = sqlite3_exec(dst, kSchema, nullptr, nullptr, nullptr);
    }
    // Rollback journal: a WAL file could not be read where its folder is not writable.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // Closed before the rename, so SQLite is finished with the file under its temporary name.
    sqlite3_close_v2(dst);
    // The old file stays whole until the rename takes its place. Connections still open on it are
    // replaced at their next call, when Connect sees another inode.
    if (rc != SQLITE_OK || rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        return rc != SQLITE_OK ? MapError(rc, true) : ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}
