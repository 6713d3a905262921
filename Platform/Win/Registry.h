#pragma once
// The Windows registry, kept in SQLite files.
//
// HKEY_CURRENT_USER  $XDG_CONFIG_HOME/VQ/registry.sqlite (default ~/.config/VQ/registry.sqlite),
//                    mode 0600, created with its folder on the first write.
// HKEY_LOCAL_MACHINE <first entry of $XDG_CONFIG_DIRS, default /etc/xdg>/VQ/registry.sqlite,
//                    read-only: writes fail with ERROR_ACCESS_DENIED, a missing file has no keys.
// HKEY_USERS         has no keys.
//
// The location is read from the environment each time a key is opened from a predefined handle.
// Text is UTF-8; lengths in "characters" (cchName...) count bytes. Key and value names compare
// without case for ASCII and the Latin-1 letters, and keep the case they were created with.
// Keys and values enumerate in creation order; rewriting a value keeps its place.
//
// Filling the machine-wide store: write the keys under HKEY_CURRENT_USER (with XDG_CONFIG_HOME
// pointing at a scratch folder), then copy that store into place with
//     RegSaveStore(HKEY_CURRENT_USER, RegStoreFile(HKEY_LOCAL_MACHINE));
// The copy is written atomically, readable by everyone (0644), in a journal mode that needs no
// write access to its folder for reading.
//
// Differences from Windows: a handle opened from HKEY_LOCAL_MACHINE with write access is granted
// (its writes fail instead), and REG_SZ values always come back with a terminating zero.
#include "Platform/Afx/WinTypes.h"

#include <cstdint>
#include <string>

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;

using REGSAM = DWORD;

// The values Windows gives the predefined keys. HKEY_CLASSES_ROOT, like HKEY_USERS, has no keys.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(LONG(0x80000000)));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(LONG(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(LONG(0x80000002)));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(LONG(0x80000003)));

constexpr DWORD DELETE = 0x00010000;
constexpr DWORD READ_CONTROL = 0x00020000;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD STANDARD_RIGHTS_READ = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_WRITE = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_ALL = 0x001F0000;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ =
    (STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE;
constexpr REGSAM KEY_WRITE = (STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS =
    (STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS |
     KEY_NOTIFY | KEY_CREATE_LINK) &
    ~SYNCHRONIZE;

constexpr DWORD REG_OPTION_RESERVED = 0x0000;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_OPTION_VOLATILE = 0x0001;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, HKEY* result);
// Creates every missing key on the path in one transaction.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM samDesired,
                     void* securityAttributes, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);

// A null or empty name is the key's default value.
LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED otherwise), with its values. An empty subKey
// deletes the key behind the handle.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);

// lastWriteTime points at a FILETIME, set to zero: the store keeps no times.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* cchName, DWORD* reserved, LPSTR cls,
                   DWORD* cchClass, void* lastWriteTime);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* cchName, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* cbData);
// Counts and longest lengths (names without, REG_SZ data with, the terminating zero), for sizing
// buffers before enumerating.
LONG RegQueryInfoKeyA(HKEY key, LPSTR cls, DWORD* cchClass, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                      DWORD* maxValueLen, DWORD* cbSecurityDescriptor, void* lastWriteTime);

// The file behind a predefined key as the environment gives it now; empty for HKEY_USERS.
std::string RegStoreFile(HKEY root);
// Writes a consistent copy of the store behind root to file, replacing it atomically.
LONG RegSaveStore(HKEY root, const std::string& file);
