#include "Common/Settings/RegistryKey.h"

#include "Platform/Afx/CRuntime.h"

#include <algorithm>
#include <vector>

namespace {

struct StorefrontVersion {
    int number = 12;
    CString text = "2013";
    bool set = false;
};
StorefrontVersion g_storefront;

constexpr DWORD kMissingNumber = static_cast<DWORD>(-99);

const char* ProductPart(int id) {
    switch (id) {
    case 7:
        return "\\Order Processing";
    case 9:
        return "\\Reports";
    case 10:
        return "\\Installation";
    case 11:
        return "\\MaillingLists";
    case 12:
        return "\\WendleOrders";
    case 14:
        return "\\Custom";
    case 15:
        return "\\Newsletter";
    case 17:
        return "\\Utilities";
    case 18:
        return "\\Suppliers";
    case 19:
        return "\\Replication";
    case 20:
        return "\\CustomerAccounts";
    case 27:
        return "\\Hilight";
    case 29:
        return "\\CostPrice";
    case 36:
        return "\\FNKD";
    case 37:
        return "\\PlayTrade";
    case 38:
        return "\\AmazonMP";
    case 39:
        return "\\AmazonSC";
    case 40:
        return "\\EBid";
    default:
        return "";
    }
}

// Closes the key when the operation ends, however it ends.
class OpenKey {
public:
    ~OpenKey() {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    HKEY* operator&() { return &m_hKey; }
    operator HKEY() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

// The key's values and its subkeys' names; false when the key could not be read whole.
bool ReadKeyContents(HKEY root, const CString& path, std::vector<RegistryValue>& values,
                     std::vector<CString>& children) {
    OpenKey key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD subKeys = 0, maxSubKeyLength = 0, valueCount = 0, maxNameLength = 0, maxDataLength = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKeyLength, nullptr, &valueCount,
                         &maxNameLength, &maxDataLength, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<char> name(std::max(maxNameLength, maxSubKeyLength) + 1);
    std::vector<BYTE> data(maxDataLength + 1);
    for (DWORD index = 0; index < valueCount; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataLength = static_cast<DWORD>(data.size());
        RegistryValue value;
        if (RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &value.dwType, data.data(),
                          &dataLength) != ERROR_SUCCESS)
            return false;
        value.strName = CString(name.data(), static_cast<int>(nameLength));
        value.data.assign(reinterpret_cast<const char*>(data.data()), dataLength);
        if (value.dwType == REG_SZ || value.dwType == REG_EXPAND_SZ)
            value.data = value.data.substr(0, value.data.find('\0'));
        values.push_back(std::move(value));
    }
    for (DWORD index = 0; index < subKeys; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return false;
        children.emplace_back(name.data(), static_cast<int>(nameLength));
    }
    return true;
}

bool ReadKeyTree(HKEY root, const CString& basePath, const CString& subkey,
                 std::vector<RegistryTreeKey>& keys) {
    RegistryTreeKey key;
    key.strSubkey = subkey;
    std::vector<CString> children;
    if (!ReadKeyContents(root, basePath + subkey, key.values, children))
        return false;
    keys.push_back(std::move(key));
    for (const CString& child : children)
        if (!ReadKeyTree(root, basePath, subkey + "\\" + child, keys))
            return false;
    return true;
}

// The key with everything below it; a key that is not there is no failure.
bool DeleteKeyTree(HKEY root, const CString& path) {
    std::vector<RegistryValue> values;
    std::vector<CString> children;
    {
        OpenKey key;
        if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) == ERROR_FILE_NOT_FOUND)
            return true;
    }
    if (!ReadKeyContents(root, path, values, children))
        return false;
    for (const CString& child : children)
        if (!DeleteKeyTree(root, path + "\\" + child))
            return false;
    return RegDeleteKeyA(root, path) == ERROR_SUCCESS;
}

bool WriteKeyTree(HKEY root, const CString& basePath, const std::vector<RegistryTreeKey>& keys) {
    for (const RegistryTreeKey& treeKey : keys) {
        OpenKey key;
        if (RegCreateKeyExA(root, basePath + treeKey.strSubkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        for (const RegistryValue& value : treeKey.values) {
            std::string data = value.data;
            if (value.dwType == REG_SZ || value.dwType == REG_EXPAND_SZ)
                data.push_back('\0');
            if (RegSetValueExA(key, value.strName, 0, value.dwType,
                               reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
                return false;
        }
    }
    return true;
}

bool IsVersionAtLeast(int minimum) {
    int v = g_storefront.number;
    return v >= minimum && v != 30 && v != 75;
}

} // namespace

CRegistryKey::CRegistryKey(HKEY root) : m_hRoot(root) {}

CString CRegistryKey::BuildKeyPath(int id, const CString& subkey, int version) const {
    CString versionText;
    if (version == -1)
        versionText = g_storefront.text;
    else
        versionText.Format("%d", version);

    CString root = "Software\\Quarrow";
    if (g_storefront.number < 20)
        root = "Software\\Quarrow\\V" + versionText;

    CString product;
    switch (id) {
    case RegKeyStorefront:
        root.Empty();
        product = IsStorefrontVersion12OrLater() ? CString("Software\\Tovrane\\2013")
                                                 : "Software\\Corvex\\Catalog" + versionText;
        break;
    case RegKeyAbsolute:
        root.Empty();
        break;
    case RegKeyOrderProcessing:
        root = "Software\\FennickOrders";
        product = "\\FNKD";
        break;
    default:
        product = ProductPart(id);
        break;
    }
    // Remote users are not reached from this system, so the user part is always empty.
    return root + product + subkey;
}

CString CRegistryKey::ReadString(int id, const CString& subkey, const CString& name, const CString& def,
                                 int version) {
    OpenKey key;
    if (RegOpenKeyExA(m_hRoot, BuildKeyPath(id, subkey, version), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return def;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return def;
    std::vector<BYTE> buffer(size + 1, 0);
    if (RegQueryValueExA(key, name, nullptr, &type, buffer.data(), &size) != ERROR_SUCCESS)
        return def;
    CString text(reinterpret_cast<const char*>(buffer.data()));
    return text.IsEmpty() ? def : text;
}

DWORD CRegistryKey::ReadDword(int id, const CString& subkey, const CString& name, DWORD def) {
    OpenKey key;
    // Reading a number creates its key, as callers have always seen it do.
    if (RegCreateKeyExA(m_hRoot, BuildKeyPath(id, subkey), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return def;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return def;
    if (value == kMissingNumber)
        return def;
    return value;
}

long CRegistryKey::ReadLong(int id, const CString& subkey, const CString& name, long def) {
    return static_cast<LONG>(ReadDword(id, subkey, name, static_cast<DWORD>(def)));
}

bool CRegistryKey::ReadBool(int id, const CString& subkey, const CString& name, bool def) {
    return ReadDword(id, subkey, name, def ? 1 : 0) == 1;
}

double CRegistryKey::ReadDouble(int id, const CString& subkey, const CString& name, double def) {
    CString text;
    text.Format("%f", def);
    return AfxAtof(ReadString(id, subkey, name, text, -1));
}

bool CRegistryKey::WriteString(int id, const CString& subkey, const CString& name, const CString& text) {
    OpenKey key;
    if (RegCreateKeyExA(m_hRoot, BuildKeyPath(id, subkey), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(text)),
                          static_cast<DWORD>(text.GetLength() + 1)) == ERROR_SUCCESS;
}

bool CRegistryKey::WriteDword(int id, const CString& subkey, const CString& name, DWORD value) {
    OpenKey key;
    if (RegCreateKeyExA(m_hRoot, BuildKeyPath(id, subkey), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

void CRegistryKey::WriteLong(int id, const CString& subkey, const CString& name, long value) {
    WriteDword(id, subkey, name, static_cast<DWORD>(value));
}

void CRegistryKey::WriteBool(int id, const CString& subkey, const CString& name, bool value) {
    WriteDword(id, subkey, name, value ? 1 : 0);
}

void CRegistryKey::WriteDouble(int id, const CString& subkey, const CString& name, double value) {
    CString text;
    text.Format("%f", value);
    WriteString(id, subkey, name, text);
}

void CRegistryKey::EnumKeys(int id, CStringArray& keys, const CString& subkey, int version) {
    OpenKey key;
    if (RegOpenKeyExA(m_hRoot, BuildKeyPath(id, subkey, version), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    keys.RemoveAll();
    for (DWORD index = 0;; ++index) {
        char name[260];
        DWORD length = sizeof(name);
        // Any failure ends the walk: a key deleted meanwhile would fail at every index.
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        keys.Add(CString(name, static_cast<int>(length)));
    }
}

void CRegistryKey::EnumValues(int id, CStringArray& values, const CString& subkey, int version,
                              bool allTypes) {
    OpenKey key;
    if (RegOpenKeyExA(m_hRoot, BuildKeyPath(id, subkey, version), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    values.RemoveAll();
    for (DWORD index = 0;; ++index) {
        char name[16384];
        DWORD length = sizeof(name);
        DWORD type = 0;
        if (RegEnumValueA(key, index, name, &length, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (allTypes || type == REG_SZ)
            values.Add(CString(name, static_cast<int>(length)));
    }
}

bool CRegistryKey::ReadTree(int id, std::vector<RegistryTreeKey>& keys, const CString& subkey) {
    keys.clear();
    const CString path = BuildKeyPath(id, "");
    {
        OpenKey key;
        if (RegOpenKeyExA(m_hRoot, path + subkey, 0, KEY_READ, &key) == ERROR_FILE_NOT_FOUND)
            return true;
    }
    if (ReadKeyTree(m_hRoot, path, subkey, keys))
        return true;
    keys.clear();
    return false;
}

bool CRegistryKey::ReplaceTree(int id, const std::vector<RegistryTreeKey>& keys) {
    std::vector<RegistryTreeKey> before;
    if (!ReadTree(id, before))
        return false;
    const CString path = BuildKeyPath(id, "");
    if (DeleteKeyTree(m_hRoot, path) && WriteKeyTree(m_hRoot, path, keys))
        return true;
    DeleteKeyTree(m_hRoot, path);
    WriteKeyTree(m_hRoot, path, before);
    return false;
}

bool CRegistryKey::WriteKeys(int id, const std::vector<RegistryTreeKey>& keys) {
    return WriteKeyTree(m_hRoot, BuildKeyPath(id, ""), keys);
}

bool CRegistryKey::DeleteKey(int id, const CString& subkey) {
    // The product key itself is not one to lose this way.
    return !subkey.IsEmpty() && DeleteKeyTree(m_hRoot, BuildKeyPath(id, subkey));
}

bool CRegistryKey::DeleteValue(int id, const CString& subkey, const CString& name) {
    OpenKey key;
    const LONG opened = RegOpenKeyExA(m_hRoot, BuildKeyPath(id, subkey), 0, KEY_WRITE, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    const LONG deleted = RegDeleteValueA(key, name);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

CString GetRegistryProductSubkey(int id) {
    return ProductPart(id);
}

void SetStorefrontVersion(int number, bool force, bool reset) {
    if (reset) {
        g_storefront.set = false;
        return;
    }
    if (g_storefront.set && !force)
        return;
    g_storefront.set = true;
    g_storefront.number = number;
    g_storefront.text.Format("%d", number);
}

int GetStorefrontVersion() {
    return g_storefront.number;
}
CString GetStorefrontVersionText() {
    return g_storefront.text;
}
bool IsStorefrontVersion9OrLater() {
    return IsVersionAtLeast(9);
}
bool IsStorefrontVersion10OrLater() {
    return IsVersionAtLeast(10);
}
bool IsStorefrontVersion11OrLater() {
    return IsVersionAtLeast(11);
}
bool IsStorefrontVersion12OrLater() {
    return IsVersionAtLeast(12);
}
bool IsLegacyStorefrontDatabase() {
    int v = g_storefront.number;
    return v == 75 || v < 20;
}
