/*
 * Checks a registry API with Windows signatures that keeps its keys in SQLite files under the XDG
 * configuration folders. A test usually makes a key with Create, writes through SetString or
 * SetDword, then reads back through Query, QueryDword, SubKeys or ValueNames, with Key closing the
 * handles. The user store is writable and made by its first write, while the machine store is
 * read-only here and can only be filled by saving a user store over its path. Which file a
 * predefined root reaches depends on environment variables, so tests change these only inside a
 * scope. The last tests run child processes and threads against one store to show that writes and
 * deletions made elsewhere are kept and noticed.
 */
#include "Platform/Win/Registry.h"

#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Closes the handle when the test leaves, also on a failed assertion.
class Key {
public:
    Key() = default;
    explicit Key(HKEY h) : m_h(h) {}
    // Null means nothing is owned, which covers a failed open, a Key not yet used and one emptied
    // by Release.
    ~Key() {
        if (m_h)
            RegCloseKey(m_h);
    }
    // Two copies would both close the same handle, and the second close would hit an invalid one.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // The API call writes the new handle straight into the member. A handle already held is
    // overwritten without being closed, so pass an empty Key.
    HKEY* Out() { return &m_h; }
    // Lets a Key stand wherever the API takes an HKEY; ownership stays with the Key.
    operator HKEY() const { return m_h; }
    // Gives the handle up and leaves null behind, so the destructor does nothing and the caller
    // has to close it.
    HKEY Release() { return std::exchange(m_h, nullptr); }

private:
    HKEY m_h = nullptr;
};

// Opens the key if it exists and makes it otherwise; disposition tells which of the two happened.
// The handle carries all access rights, so it can both read and write, and root may be a
// predefined key or an open one.
LONG Create(HKEY root, const char* path, Key& key, DWORD* disposition = nullptr) {
    return RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           key.Out(), disposition);
}

// Read access is the default, so a test that writes through the handle must ask for KEY_WRITE or
// more, or it gets ERROR_ACCESS_DENIED.
LONG Open(HKEY root, const char* path, Key& key, REGSAM sam = KEY_READ) {
    return RegOpenKeyExA(root, path, 0, sam, key.Out());
}

// The size counts the terminating zero, so "abc" is stored as 4 bytes. Expected values in the
// tests therefore include that zero, as in std::string("first", 6).
LONG SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

LONG SetDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The raw bytes of a value, read with the two-call size protocol; empty optional when missing.
std::optional<std::string> Query(HKEY key, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    // With no buffer this call reports only type and size. Any error ends as an empty optional, so
    // a denied read or a deleted key looks the same as a missing value; tests that care about the
    // reason call the API directly.
    if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The filler is not zero, so a byte the second call fails to write, such as the terminator,
    // shows up as a mismatch.
    std::string bytes(size, '\x7f');
    // A copy of the size goes in as the capacity and comes back as the length. The two must agree,
    // or the calls contradict each other and the read counts as failed.
    DWORD got = size;
    if (RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes.data()), &got) !=
            ERROR_SUCCESS ||
        got != size)
        return std::nullopt;
    return bytes;
}

// Insists on both the type and the full 4 bytes, so a REG_DWORD stored with only 2 bytes gives an
// empty optional instead of a half-filled number.
std::optional<DWORD> QueryDword(HKEY key, const char* name) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

// Every name an enumeration gives, up to the ERROR_NO_MORE_ITEMS that must end it.
template <typename Enumerate> std::vector<std::string> EnumeratedNames(Enumerate enumerate) {
    std::vector<std::string> names;
    // The loop has no upper bound; it relies on the enumeration to report an error past the last
    // entry.
    for (DWORD i = 0;; ++i) {
        char name[256];
        // Set again each round, because the call replaces the capacity with the length of the name
        // it returned.
        DWORD len = sizeof name;
        LONG rc = enumerate(i, name, &len);
        if (rc != ERROR_SUCCESS) {
            // This check does not leave the function: another error marks the test as failed, yet
            // the loop still ends and the names found so far are returned. A name that does not
            // fit in 256 bytes with its zero would end up here.
            EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
            break;
        }
        // Built from the reported length and not from the terminator, so a wrong length shows in
        // the compared names.
        names.emplace_back(name, len);
    }
    return names;
}

std::vector<std::string> SubKeys(HKEY key) {
    return EnumeratedNames([key](DWORD i, char* name, DWORD* len) {
        return RegEnumKeyExA(key, i, name, len, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::string> ValueNames(HKEY key) {
    return EnumeratedNames([key](DWORD i, char* name, DWORD* len) {
        return RegEnumValueA(key, i, name, len, nullptr, nullptr, nullptr, nullptr);
    });
}

// Only the permission bits are kept. A file that cannot be examined gives 0, which matches none of
// the modes the tests expect, so a missing file fails the comparison.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// The tests count on the base class to start them with an empty store and to place the user store
// under Path("config"), the machine store under Path("etc") and the home folder at Path("home").
class RegistryTest : public vqtest::SandboxTest {};

// ---- Values -----------------------------------------------------------------------------------

TEST_F(RegistryTest, ValuesComeBackWithTheirTypeAndBytes) {
    const DWORD dword = 0xDEADBEEF;
    const std::uint64_t qword = 0x0123456789ABCDEFull;
    // The bytes given and expected differ only for a REG_SZ written without its zero: "abc" goes
    // in as 3 bytes and comes back as 4. Other types keep their bytes as they are, even a
    // REG_DWORD of 2 bytes.
    struct Case {
        const char* name;
        DWORD type;
        std::string given;
        std::string expected;
    };
    // Lengths are spelled out where the data holds zeros, since a plain literal would stop at the
    // first one. They count bytes, not letters: "Zürich" has 7 bytes in UTF-8 because ü takes two,
    // and its zero makes 8.
    const Case cases[] = {
        {"text", REG_SZ, std::string("hello", 6), std::string("hello", 6)},
        {"empty text", REG_SZ, std::string(1, '\0'), std::string(1, '\0')},
        {"empty text without zero", REG_SZ, "", std::string(1, '\0')},
        {"text without zero", REG_SZ, "abc", std::string("abc", 4)},
        {"utf8", REG_SZ, std::string("Zürich", 8), std::string("Zürich", 8)},
        {"expand", REG_EXPAND_SZ, std::string("%HOME%", 7), std::string("%HOME%", 7)},
        {"dword", REG_DWORD, std::string(reinterpret_cast<const char*>(&dword), 4),
         std::string(reinterpret_cast<const char*>(&dword), 4)},
        {"zero dword", REG_DWORD, std::string(4, '\0'), std::string(4, '\0')},
        {"qword", REG_QWORD, std::string(reinterpret_cast<const char*>(&qword), 8),
         std::string(reinterpret_cast<const char*>(&qword), 8)},
        {"binary", REG_BINARY, std::string("\0\1\2\xff\0", 5), std::string("\0\1\2\xff\0", 5)},
        {"empty binary", REG_BINARY, "", ""},
        {"multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6), std::string("a\0bc\0\0", 6)},
        {"short dword", REG_DWORD, "\1\2", "\1\2"},
        {"none", REG_NONE, "x", "x"},
    };
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Types", key), ERROR_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.given.data()),
                                 static_cast<DWORD>(c.given.size())),
                  ERROR_SUCCESS);
    }
    // Read back through a fresh handle so nothing comes from the writer's side.
    Key reader;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Types", reader), ERROR_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the cases uses this type, so a query that leaves the type unset fails the
        // comparison below.
        DWORD type = 0xFFFF;
        EXPECT_EQ(Query(reader, c.name, &type), c.expected);
        EXPECT_EQ(type, c.type);
    }
}

TEST_F(RegistryTest, QueryFollowsTheWindowsSizeProtocol) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Sizes", key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "Name", "abc"), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u) << "the size of a text counts its terminating zero";

    char small[3] = {'x', 'x', 'x'};
    // One byte short of the 4 that "abc" needs. The call must refuse and put the needed size in
    // place of the capacity, so a caller can retry with a larger buffer.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);

    char big[16];
    // Filled with a visible letter so the string comparison passes only if the call wrote the
    // terminating zero itself.
    std::memset(big, 'x', sizeof big);
    size = sizeof big;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(big), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(big, "abc");

    // Only the type, or nothing at all, is a valid question too.
    type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    // A buffer without a size is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(big), nullptr),
              ERROR_INVALID_PARAMETER);
    size = sizeof big;
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(big), &size),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NullAndEmptyNameAreTheDefaultValue) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Default", key), ERROR_SUCCESS);
    // Written through null and read through "", then the other way round below, so both spellings
    // must reach one value. The enumeration then lists a single entry with an empty name.
    ASSERT_EQ(SetString(key, nullptr, "first"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, ""), std::string("first", 6));
    ASSERT_EQ(SetString(key, "", "second"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, nullptr), std::string("second", 7));
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{""});
    EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, ""), std::nullopt);
}

// ---- Names ------------------------------------------------------------------------------------

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    // The flag says whether the two spellings must name one entry. Each case uses its spellings
    // both as key names and as value names, so both kinds of lookup are checked together.
    struct Case {
        const char* created;
        const char* lookedUp;
        bool same;
    };
    const Case cases[] = {
        {"Settings", "SETTINGS", true},
        {"Région", "RÉGION", true},
        {"ÀÖØÞ", "àöøþ", true},
        {"Ünïcödé", "üNÏCÖDÉ", true},
        {"×", "÷", false}, // multiplication and division signs sit 0x20 apart but are no letters
        {"ß", "SS", false},
        {"é", "e", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.created) + " / " + c.lookedUp);
        std::string path = std::string("Software\\Case\\") + c.created;
        std::string other = std::string("Software\\Case\\") + c.lookedUp;
        Key created;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, path.c_str(), created), ERROR_SUCCESS);
        ASSERT_EQ(SetString(created, c.created, "v"), ERROR_SUCCESS);

        Key found;
        // This lookup has to come before the Create further down, which would make the key for
        // pairs that do not match.
        EXPECT_EQ(Open(HKEY_CURRENT_USER, other.c_str(), found),
                  c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(Query(created, c.lookedUp).has_value(), c.same);

        // A rewrite under the other spelling replaces the value in place and keeps the first name.
        ASSERT_EQ(SetString(created, c.lookedUp, "w"), ERROR_SUCCESS);
        // For a matching pair one name remains, in its first spelling. For "ß" and "SS" the second
        // write adds a value, so both names appear in the order they were written.
        auto expectedNames =
            c.same ? std::vector<std::string>{c.created} : std::vector<std::string>{c.created, c.lookedUp};
        EXPECT_EQ(ValueNames(created), expectedNames);
        DWORD disposition = 0;
        Key again;
        // The disposition confirms the same rule for keys: a matching spelling opens the existing
        // key, a different one makes a new key beside it.
        ASSERT_EQ(Create(HKEY_CURRENT_USER, other.c_str(), again, &disposition), ERROR_SUCCESS);
        EXPECT_EQ(disposition, c.same ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY);
    }
    Key parent;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "SOFTWARE\\case", parent), ERROR_SUCCESS);
    // The cases share this parent, so its subkeys pile up in creation order: one for each of the
    // four matching pairs and two for each of the three others, ten in all. The parent itself is
    // opened in another case as well.
    EXPECT_EQ(SubKeys(parent), (std::vector<std::string>{"Settings", "Région", "ÀÖØÞ", "Ünïcödé", "×", "÷",
                                                         "ß", "SS", "é", "e"}));
}

// ---- Keys -------------------------------------------------------------------------------------

TEST_F(RegistryTest, CreatingAPathMakesEveryMissingKey) {
    DWORD disposition = 0;
    Key deep;
    // One call makes A, B and C. The disposition speaks of the last key in the path.
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "A\\B\\C", deep, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetString(deep, "v", "deep"), ERROR_SUCCESS);

    Key b;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "A\\B", b), ERROR_SUCCESS);
    Key c;
    ASSERT_EQ(Open(b, "C", c), ERROR_SUCCESS) << "a path relative to an opened key";
    EXPECT_EQ(Query(c, "v"), std::string("deep", 5));

    Key same;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "A\\B\\C", same, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    Key denied;
    EXPECT_EQ(Create(b, "D", denied), ERROR_ACCESS_DENIED) << "b was opened for reading only";
    Key writable, sibling;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "A\\B", writable, KEY_READ | KEY_WRITE), ERROR_SUCCESS);
    ASSERT_EQ(Create(writable, "D", sibling, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The handle b was opened before D existed, yet it lists D, so enumeration has to read the
    // present state of the store.
    EXPECT_EQ(SubKeys(b), (std::vector<std::string>{"C", "D"}));

    Key missing;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "A\\X\\C", missing), ERROR_FILE_NOT_FOUND);
    // A failed open must leave no handle behind, or the destructor would close something the test
    // does not own.
    EXPECT_EQ(static_cast<HKEY>(missing), nullptr);
}

TEST_F(RegistryTest, EnumerationIsInCreationOrderAndEndsWithNoMoreItems) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Order", key), ERROR_SUCCESS);
    // These names are in no alphabetical order, with or without regard to case, so a sorted
    // listing would fail the test.
    for (const char* name : {"zeta", "Alpha", "mid"}) {
        Key sub;
        ASSERT_EQ(Create(key, name, sub), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
    }
    // The other spelling must hit the existing value: the name stays "zeta" in first place while
    // its number becomes 2, which the data read below confirms.
    ASSERT_EQ(SetDword(key, "ZETA", 2), ERROR_SUCCESS) << "a rewrite keeps the value's place";
    EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zeta", "Alpha", "mid"}));

    char name[8];
    DWORD len = 4; // "zeta" needs 5 with its zero
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // Set again because the failed call may have changed it.
    len = 4;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // The value's data follows the query size protocol as well.
    DWORD type = 0, value = 0, size = 2;
    len = sizeof name;
    // The name fits but 2 bytes cannot hold a DWORD, so the call fails and reports the 4 bytes
    // needed.
    EXPECT_EQ(RegEnumValueA(key, 0, name, &len, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    size = sizeof value;
    len = sizeof name;
    ASSERT_EQ(RegEnumValueA(key, 0, name, &len, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(name, len), "zeta");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 2u);

    len = sizeof name;
    // Three keys and three values have indexes 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(RegEnumKeyExA(key, 3, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValueA(key, 3, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // Deletion ignores case too, and the later value moves up without leaving a gap.
    ASSERT_EQ(RegDeleteValueA(key, "alpha"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"zeta", "mid"}));

    DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueNameLen = 0, maxValueLen = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKeyLen, nullptr, &values,
                               &maxValueNameLen, &maxValueLen, nullptr, nullptr),
              ERROR_SUCCESS);
    // Only a value was deleted, so three subkeys remain and the longest, "Alpha", has 5 letters.
    // Of the values "zeta" and "mid" are left, giving a longest name of 4 and data of 4 bytes.
    // Name lengths leave out the zero.
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSubKeyLen, 5u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxValueNameLen, 4u);
    EXPECT_EQ(maxValueLen, 4u);
}

TEST_F(RegistryTest, DeletingFollowsTheWindowsRules) {
    Key parent;
    // This handle belongs to Child, the key that gets deleted below, and not to Del.
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Del\\Child", parent), ERROR_SUCCESS);
    ASSERT_EQ(SetString(parent, "kept", "x"), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteValueA(parent, "missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED) << "it has a subkey";
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Nowhere"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "the root stays";

    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\del\\CHILD"), ERROR_SUCCESS);
    // The open handle now points at nothing; it fails instead of reaching another key.
    EXPECT_EQ(Query(parent, "kept"), std::nullopt);
    // The write must fail and not bring the deleted key back, so a program holding a stale handle
    // learns that its key is gone.
    EXPECT_EQ(SetString(parent, "new", "x"), ERROR_KEY_DELETED);
    char name[16];
    DWORD len = sizeof name;
    EXPECT_EQ(RegEnumValueA(parent, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    Key child;
    EXPECT_EQ(Create(parent, "Below", child), ERROR_KEY_DELETED);

    // Its values went with it.
    DWORD disposition = 0;
    Key again;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Del\\Child", again, &disposition), ERROR_SUCCESS);
    // A new key under the old path is a different key: it starts without values, and the handle to
    // the deleted one stays dead.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(ValueNames(again), std::vector<std::string>{});
    EXPECT_EQ(SetString(parent, "stray", "x"), ERROR_KEY_DELETED)
        << "the old handle does not reach the new key";

    // An empty name deletes the key behind the handle.
    EXPECT_EQ(RegDeleteKeyA(again, ""), ERROR_SUCCESS);
    // The same call was denied above while Child existed; with the last subkey gone it succeeds.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandlesEnforceTheirAccessAndValidity) {
    {
        // The scope closes the handle with full rights, leaving the two limited handles below to
        // be tested.
        Key make;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Rights", make), ERROR_SUCCESS);
        ASSERT_EQ(SetString(make, "v", "x"), ERROR_SUCCESS);
    }
    Key reader, writer;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Rights", reader, KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Rights", writer, KEY_WRITE), ERROR_SUCCESS);
    EXPECT_EQ(SetString(reader, "v", "y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, "v"), ERROR_ACCESS_DENIED);
    // KEY_WRITE does not include reading, so the value is there but this handle cannot see it.
    EXPECT_EQ(Query(writer, "v"), std::nullopt);
    EXPECT_EQ(SetString(writer, "v", "y"), ERROR_SUCCESS);
    EXPECT_EQ(Query(reader, "v"), std::string("y", 2));

    // Taken out of the Key because the test closes it by hand; otherwise the destructor would
    // close it again.
    HKEY closed = writer.Release();
    EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // A closed handle must be recognised as invalid, both by a second close and by a write.
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(closed, "v", "z"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS) << "predefined keys stay usable";
    EXPECT_EQ(Query(reader, "v"), std::string("y", 2));
}

// ---- Stores -----------------------------------------------------------------------------------

TEST_F(RegistryTest, StoreFilesFollowTheEnvironment) {
    // A null pointer stands for an unset variable and "" for one that is set but empty; both must
    // lead to the default folders.
    struct Case {
        const char* configHome;
        const char* configDirs;
        std::string user;
        std::string machine;
    };
    const std::string home = Path("home");
    // Relative entries are skipped and the first absolute one in the list wins: "relative:/sys2"
    // and ":/sys2" both give /sys2, while "/sys1:/sys2" gives /sys1.
    const Case cases[] = {
        {"/cfg", "/sys1:/sys2", "/cfg/VQ/registry.sqlite", "/sys1/VQ/registry.sqlite"},
        {nullptr, nullptr, home + "/.config/VQ/registry.sqlite", "/etc/xdg/VQ/registry.sqlite"},
        {"", "", home + "/.config/VQ/registry.sqlite", "/etc/xdg/VQ/registry.sqlite"},
        {"relative", "relative:/sys2", home + "/.config/VQ/registry.sqlite", "/sys2/VQ/registry.sqlite"},
        {"/cfg", ":/sys2", "/cfg/VQ/registry.sqlite", "/sys2/VQ/registry.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.configHome ? c.configHome : "(unset)") + " " +
                     (c.configDirs ? c.configDirs : "(unset)"));
        vqtest::ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", c.configHome ? c.configHome : "");
        env.Set("XDG_CONFIG_DIRS", c.configDirs ? c.configDirs : "");
        // Removal has to follow Set, which would otherwise define the variable again as an empty
        // string.
        if (!c.configHome)
            unsetenv("XDG_CONFIG_HOME");
        if (!c.configDirs)
            unsetenv("XDG_CONFIG_DIRS");
        EXPECT_EQ(RegStoreFile(HKEY_CURRENT_USER), c.user);
        EXPECT_EQ(RegStoreFile(HKEY_LOCAL_MACHINE), c.machine);
        // This root has no file behind it, which shows as an empty path.
        EXPECT_EQ(RegStoreFile(HKEY_USERS), "");
    }
}

TEST_F(RegistryTest, AMissingStoreIsEmptyAndTheFirstWriteMakesItPrivate) {
    const std::string file = RegStoreFile(HKEY_CURRENT_USER);
    ASSERT_EQ(file, Path("config/VQ/registry.sqlite"));

    Key key;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "v"), std::nullopt);
    EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), std::vector<std::string>{});
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software"), ERROR_FILE_NOT_FOUND);
    Key root;
    // The root key can be opened even without a file. The same handle must see the value written
    // further down, after the store has come into being.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "", root), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(root), std::vector<std::string>{});
    EXPECT_FALSE(Exists(Path("config/VQ"))) << "reading made no store";

    ASSERT_EQ(SetString(HKEY_CURRENT_USER, "v", "x"), ERROR_SUCCESS);
    EXPECT_EQ(Query(root, "v"), std::string("x", 2));
    // Folder and files are open to their owner only. The -wal and -shm files need this too, since
    // recent changes sit in the WAL before they reach the main file.
    EXPECT_EQ(Mode(Path("config/VQ")), 0700u);
    EXPECT_EQ(Mode(file), 0600u);
    ASSERT_TRUE(Exists(file + "-wal")) << "the store runs in WAL mode";
    EXPECT_EQ(Mode(file + "-wal"), 0600u);
    EXPECT_EQ(Mode(file + "-shm"), 0600u);
}

TEST_F(RegistryTest, ChangingTheEnvironmentSwitchesStores) {
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, "where", "first"), ERROR_SUCCESS);
    Key held;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Held", held), ERROR_SUCCESS);
    {
        vqtest::ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", Path("other"));
        // The same predefined root now leads to another file, so the value written before the
        // switch is not visible.
        EXPECT_EQ(Query(HKEY_CURRENT_USER, "where"), std::nullopt);
        ASSERT_EQ(SetString(HKEY_CURRENT_USER, "where", "second"), ERROR_SUCCESS);
        // A handle keeps the store it was opened in.
        ASSERT_EQ(SetString(held, "v", "in first"), ERROR_SUCCESS);
        EXPECT_EQ(Query(HKEY_CURRENT_USER, "where"), std::string("second", 7));
    }
    // Leaving the scope brings the old variable back, and with it the first store and its
    // contents.
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "where"), std::string("first", 6));
    Key reopened;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Held", reopened), ERROR_SUCCESS);
    EXPECT_EQ(Query(reopened, "v"), std::string("in first", 9));

    // A store removed behind the program's back reads as empty and comes back on the next write.
    std::filesystem::remove_all(Path("config/VQ"));
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "where"), std::nullopt);
    // A handle opened before the removal must read as empty too, and not serve data from the
    // deleted file.
    EXPECT_EQ(Query(reopened, "v"), std::nullopt);
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, "where", "third"), ERROR_SUCCESS);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "where"), std::string("third", 6));
}

// Builds the machine-wide store the way an administrator does: in a scratch user store, then copied.
class MachineStoreTest : public RegistryTest {
protected:
    // Only the user's variable is redirected, so the machine path still resolves to the sandbox. A
    // second call reuses the scratch store, overwrites Server and replaces the machine file. The
    // assertions here leave only this helper, so a failure marks the test but does not stop its
    // caller.
    void FillMachineStore(const std::string& text) {
        vqtest::ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", Path("admin"));
        Key key;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\VQ\\Setup", key), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, "Server", text), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(key, "Port", 1433), ERROR_SUCCESS);
        // Must run before the scope ends, because HKEY_CURRENT_USER means the scratch store only
        // while the variable points there.
        ASSERT_EQ(RegSaveStore(HKEY_CURRENT_USER, RegStoreFile(HKEY_LOCAL_MACHINE)), ERROR_SUCCESS);
    }
};

TEST_F(MachineStoreTest, IsReadableByAllAndNeedsNoWritableFolder) {
    FillMachineStore("db1");
    const std::string file = RegStoreFile(HKEY_LOCAL_MACHINE);
    ASSERT_EQ(file, Path("etc/VQ/registry.sqlite"));
    // Other users may read this file, unlike the user store with its 0600.
    EXPECT_EQ(Mode(file), 0644u);
    // Header bytes 18 and 19 are 1 for a rollback journal, 2 for WAL (which needs a writable folder).
    std::string header = vqtest::ReadWholeFile(file).substr(0, 20);
    ASSERT_EQ(header.size(), 20u);
    EXPECT_EQ(header[18], 1);
    EXPECT_EQ(header[19], 1);

    Key key;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\vq\\setup", key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Server"), std::string("db1", 4));
    EXPECT_EQ(QueryDword(key, "Port"), 1433u);
    Key user;
    // The setup went through a scratch user store, so the test's own user store must know nothing
    // of it.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\VQ\\Setup", user), ERROR_FILE_NOT_FOUND)
        << "the stores are apart";
}

TEST_F(MachineStoreTest, RefusesEveryWrite) {
    FillMachineStore("db1");
    Key key;
    // Asking for full access succeeds even though the store cannot be written; the refusal comes
    // with each write below.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\VQ\\Setup", key, KEY_ALL_ACCESS), ERROR_SUCCESS);
    EXPECT_EQ(SetString(key, "Server", "db2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, "v", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "Server"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\VQ\\Setup"), ERROR_ACCESS_DENIED);
    Key created;
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\VQ\\New", created), ERROR_ACCESS_DENIED);
    DWORD disposition = 0;
    Key existing;
    // Creating a key that already exists needs no write, so it works here and reports an opened
    // key.
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\VQ\\Setup", existing, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(Query(key, "Server"), std::string("db1", 4));
}

TEST_F(MachineStoreTest, ReadersSeeAReplacedStoreAndAMissingOneIsEmpty) {
    Key key;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "Software", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "v"), std::nullopt);
    // The write is refused even when there is no store yet, and it must not leave a folder behind.
    EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, "v", "x"), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(Exists(Path("etc/VQ")));

    FillMachineStore("db1");
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\VQ\\Setup", key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Server"), std::string("db1", 4));
    // The file is replaced while the first handle is still open. A handle opened afterwards must
    // show the new contents.
    FillMachineStore("db2");
    Key again;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\VQ\\Setup", again), ERROR_SUCCESS);
    EXPECT_EQ(Query(again, "Server"), std::string("db2", 4));

    // A program that looks in the user's store first falls back to the machine's.
    Key user;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\VQ\\Setup", user), ERROR_SUCCESS);
    // A value missing from the user's key is not filled in from the machine store; falling back is
    // up to the program. Writing it for the user leaves the machine's value alone, as the last
    // check shows.
    EXPECT_EQ(Query(user, "Server"), std::nullopt);
    ASSERT_EQ(SetString(user, "Server", "mine"), ERROR_SUCCESS);
    EXPECT_EQ(Query(user, "Server"), std::string("mine", 5));
    EXPECT_EQ(Query(again, "Server"), std::string("db2", 4));
}

// This root reads as empty and refuses writes, so callers get ordinary error codes without needing
// a special case.
TEST_F(RegistryTest, UsersHasNoKeys) {
    Key key;
    EXPECT_EQ(Open(HKEY_USERS, "S-1-5-18", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(HKEY_USERS, "v"), std::nullopt);
    EXPECT_EQ(SubKeys(HKEY_USERS), std::vector<std::string>{});
    EXPECT_EQ(SetString(HKEY_USERS, "v", "x"), ERROR_ACCESS_DENIED);
    Key created;
    EXPECT_EQ(Create(HKEY_USERS, "S-1-5-18", created), ERROR_ACCESS_DENIED);
}

// ---- Several writers --------------------------------------------------------------------------

#define CHILD_CHECK(expr)                                                                                    \
    do {                                                                                                     \
        if (!(expr)) {                                                                                       \
            std::fprintf(stderr, "child check failed at line %d: %s\n", __LINE__, #expr);                    \
            return 1;                                                                                        \
        }                                                                                                    \
    } while (0)

// The child and the checking test share these numbers, so they must agree in both. The shared keys
// are made within the same loop, so their count may not exceed the values per writer.
constexpr int kValuesPerWriter = 200;
constexpr int kSharedKeys = 25;

// Each writer fills a key of its own, counts up a counter of its own by reading and rewriting it,
// and races the others to create the same shared keys.
VQ_CHILD(RegistryWriter) {
    const std::string me = args.at(0);
    const std::string own = "Software\\Race\\Writer" + me;
    for (int i = 0; i < kValuesPerWriter; ++i) {
        // The key is opened anew each round, so path lookups and creation also run while the other
        // writers are busy.
        Key key;
        CHILD_CHECK(Create(HKEY_CURRENT_USER, own.c_str(), key) == ERROR_SUCCESS);
        std::string name = "Value" + std::to_string(i);
        CHILD_CHECK(SetString(key, name.c_str(), me + ":" + std::to_string(i)) == ERROR_SUCCESS);

        Key counter;
        CHILD_CHECK(Create(HKEY_CURRENT_USER, ("Software\\Race\\Counters\\" + me).c_str(), counter) ==
                    ERROR_SUCCESS);
        // Reading and rewriting are two separate steps, which is sound only because no other
        // writer touches this counter. A missing value starts at 0, and a lost write would leave
        // the final count below 200.
        DWORD count = QueryDword(counter, "Count").value_or(0);
        CHILD_CHECK(SetDword(counter, "Count", count + 1) == ERROR_SUCCESS);

        if (i < kSharedKeys) {
            Key shared;
            std::string path = "Software\\Race\\Shared\\Level" + std::to_string(i) + "\\Leaf";
            CHILD_CHECK(Create(HKEY_CURRENT_USER, path.c_str(), shared) == ERROR_SUCCESS);
            // The value name carries the writer's number, so four writers leave four different
            // values in each leaf.
            CHILD_CHECK(SetDword(shared, ("From" + me).c_str(), static_cast<DWORD>(i)) == ERROR_SUCCESS);
        }
    }
    return 0;
}
#undef CHILD_CHECK

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    const int writers = 4;
    std::vector<std::pair<std::string, std::vector<std::string>>> children;
    for (int w = 0; w < writers; ++w)
        children.push_back({"RegistryWriter", {std::to_string(w)}});
    // Zero means no child reported a failed check; only then is it worth looking at what they left
    // behind.
    ASSERT_EQ(vqtest::RunChildren(children), 0);

    for (int w = 0; w < writers; ++w) {
        SCOPED_TRACE("writer " + std::to_string(w));
        const std::string me = std::to_string(w);
        Key own;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, ("Software\\Race\\Writer" + me).c_str(), own), ERROR_SUCCESS);
        auto names = ValueNames(own);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(kValuesPerWriter));
        for (int i = 0; i < kValuesPerWriter; ++i) {
            std::string name = "Value" + std::to_string(i);
            // One writer fills this key alone, so the names must come in the order written, Value0
            // to Value199, however the processes interleave.
            EXPECT_EQ(names[i], name);
            // Query returns the stored zero as well, so writer 2 with i = 7 is expected as "2:7"
            // plus a zero, 4 bytes.
            EXPECT_EQ(Query(own, name.c_str()), me + ":" + std::to_string(i) + '\0');
        }
        Key counter;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, ("Software\\Race\\Counters\\" + me).c_str(), counter),
                  ERROR_SUCCESS);
        EXPECT_EQ(QueryDword(counter, "Count"), static_cast<DWORD>(kValuesPerWriter));
    }
    Key shared;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Race\\Shared", shared), ERROR_SUCCESS);
    auto levels = SubKeys(shared);
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(kSharedKeys));
    // A set drops repeated names, so equal sizes mean that no level was made twice by writers
    // racing for it.
    EXPECT_EQ(std::set<std::string>(levels.begin(), levels.end()).size(), levels.size());
    for (const auto& level : levels) {
        SCOPED_TRACE(level);
        Key leaf;
        ASSERT_EQ(Open(shared, (level + "\\Leaf").c_str(), leaf), ERROR_SUCCESS);
        EXPECT_EQ(SubKeys(leaf).size(), 0u);
        EXPECT_EQ(ValueNames(leaf).size(), static_cast<std::size_t>(writers));
    }
}

TEST_F(RegistryTest, ThreadsShareTheStoreSafely) {
    const int threads = 6, perThread = 100;
    std::vector<std::thread> pool;
    // Sized before the threads start, and each thread changes only its own element, so no lock is
    // needed and nothing is moved under them.
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; ++t) {
        // The number t is copied because the loop goes on changing it while the thread runs.
        pool.emplace_back([t, &failures] {
            for (int i = 0; i < perThread; ++i) {
                Key key;
                std::string path = "Software\\Threads\\T" + std::to_string(t);
                // The steps stop at the first failure, and each round counts at most once. Reading
                // the value straight back checks that a thread sees its own write while others use
                // the store.
                if (Create(HKEY_CURRENT_USER, path.c_str(), key) != ERROR_SUCCESS ||
                    SetDword(key, ("V" + std::to_string(i)).c_str(), static_cast<DWORD>(i)) !=
                        ERROR_SUCCESS ||
                    QueryDword(key, ("V" + std::to_string(i)).c_str()) != static_cast<DWORD>(i))
                    ++failures[t];
            }
        });
    }
    // The threads must have ended before their counts are read.
    for (auto& th : pool)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(threads, 0));
    for (int t = 0; t < threads; ++t) {
        Key key;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, ("Software\\Threads\\T" + std::to_string(t)).c_str(), key),
                  ERROR_SUCCESS);
        EXPECT_EQ(ValueNames(key).size(), static_cast<std::size_t>(perThread));
    }
}

// Runs in a process of its own, so the deletion reaches the test only through the store; the
// outcome goes back as the exit code.
VQ_CHILD(RegistryDeleteKey) {
    return RegDeleteKeyA(HKEY_CURRENT_USER, args.at(0).c_str()) == ERROR_SUCCESS ? 0 : 1;
}

TEST_F(RegistryTest, AKeyDeletedByAnotherProgramFailsCleanlyThroughOpenHandles) {
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Gone", key), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "v", "x"), ERROR_SUCCESS);
    ASSERT_EQ(vqtest::RunChildren({{"RegistryDeleteKey", {"Software\\Gone"}}}), 0);

    // The parent still holds its handle and made no call that would tell it of the deletion, so
    // each operation has to find out from the store.
    EXPECT_EQ(Query(key, "v"), std::nullopt);
    EXPECT_EQ(SetString(key, "v", "y"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_KEY_DELETED);
    Key sub;
    // The answer names the deleted key behind the handle, not the missing subkey, so a caller can
    // tell the two apart.
    EXPECT_EQ(Open(key, "Sub", sub), ERROR_KEY_DELETED);
    // The handle itself is still valid and must close normally. Release keeps the destructor from
    // closing it again.
    EXPECT_EQ(RegCloseKey(key.Release()), ERROR_SUCCESS);
    Key check;
    // A fresh lookup by path sees a key that does not exist, while ERROR_KEY_DELETED is what old
    // handles get.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Gone", check), ERROR_FILE_NOT_FOUND);
}

} // namespace
