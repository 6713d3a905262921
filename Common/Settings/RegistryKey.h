#pragma once
// The one way to settings. A caller makes a short-lived object, names a product id (a row of
// the key table), a subkey and a value name, and gets the value or its own default.
#include "Platform/Afx/String.h"
#include "Platform/Win/Registry.h"

#include <string>
#include <vector>

enum : int {
    RegKeyStorefront = 3,
    RegKeyMakerRoot = 6,
    RegKeyWendleOrders = 12,
    RegKeyAbsolute = 16,
    RegKeyUtilities = 17,
    RegKeyOrderProcessing = 36,
};

// One value as the store holds it; text values without their terminating zero.
struct RegistryValue {
    CString strName;
    DWORD dwType = REG_SZ;
    std::string data;
};

// A key of a product's tree: its subkey ("" for the product key, else "\Name\Name...") and values.
struct RegistryTreeKey {
    CString strSubkey;
    std::vector<RegistryValue> values;
};

class CRegistryKey {
public:
    // root: the user's keys, or HKEY_LOCAL_MACHINE for what every user of the PC shares.
    explicit CRegistryKey(HKEY root = HKEY_CURRENT_USER);
    virtual ~CRegistryKey() = default;

    CString ReadString(int id, const CString& subkey, const CString& name, const CString& def,
                       int version = -1);
    DWORD ReadDword(int id, const CString& subkey, const CString& name, DWORD def);
    long ReadLong(int id, const CString& subkey, const CString& name, long def);
    bool ReadBool(int id, const CString& subkey, const CString& name, bool def);
    double ReadDouble(int id, const CString& subkey, const CString& name, double def);

    // False when the store refused the write (the callers that must know check it).
    bool WriteString(int id, const CString& subkey, const CString& name, const CString& text);
    bool WriteDword(int id, const CString& subkey, const CString& name, DWORD value);
    void WriteLong(int id, const CString& subkey, const CString& name, long value);
    void WriteBool(int id, const CString& subkey, const CString& name, bool value);
    void WriteDouble(int id, const CString& subkey, const CString& name, double value);

    void EnumKeys(int id, CStringArray& keys, const CString& subkey, int version = -1);
    void EnumValues(int id, CStringArray& values, const CString& subkey, int version = -1,
                    bool allTypes = false);

    CString BuildKeyPath(int id, const CString& subkey, int version = -1) const;

    // Every key of the product's tree, each before its subkeys, keys and values in the order the
    // store keeps them. No keys when the product key does not exist; false when the store could
    // not be read. subkey: the tree of that key instead, its keys' subkeys starting with it (a
    // subkey without a leading backslash runs on into the product key's name).
    bool ReadTree(int id, std::vector<RegistryTreeKey>& keys, const CString& subkey = CString());
    // Makes the product's tree hold exactly these keys and values. When the store refuses a
    // change, the tree is put back as it was and the result is false.
    bool ReplaceTree(int id, const std::vector<RegistryTreeKey>& keys);
    // Writes these keys and values into the product's tree; what else it holds stays.
    bool WriteKeys(int id, const std::vector<RegistryTreeKey>& keys);
    // A key of the product's tree with everything below it, or one value of a key. What is not
    // there is no failure.
    bool DeleteKey(int id, const CString& subkey);
    bool DeleteValue(int id, const CString& subkey, const CString& name);

private:
    HKEY m_hRoot;
    CString m_strUser;
};

CString GetRegistryProductSubkey(int id);

void SetStorefrontVersion(int number, bool force = false, bool reset = false);
int GetStorefrontVersion();
CString GetStorefrontVersionText();
bool IsStorefrontVersion9OrLater();
bool IsStorefrontVersion10OrLater();
bool IsStorefrontVersion11OrLater();
bool IsStorefrontVersion12OrLater();
bool IsLegacyStorefrontDatabase();
