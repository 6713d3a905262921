#pragma once
// What the orders object's tests share: every registry value as text, and a fixture that puts the
// process-wide order-window values back as a fresh process has them.
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/Registry.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vqtest {

// "<key path>\<value name>" -> "<type>:<data>", for every value of the current user's store.
inline void CollectValues(HKEY parent, const std::string& path, std::map<std::string, std::string>& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD nameLength = sizeof(name);
        BYTE data[4096] = {};
        DWORD dataLength = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
            break;
        std::string text = type == REG_DWORD
                               ? std::to_string(static_cast<LONG>(*reinterpret_cast<DWORD*>(data)))
                               : std::string(reinterpret_cast<const char*>(data));
        out[path + "\\" + name] = std::to_string(type) + ":" + text;
    }
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD nameLength = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::string& child : children)
        CollectValues(parent, path.empty() ? child : path + "\\" + child, out);
}

inline std::map<std::string, std::string> AllRegistryValues() {
    std::map<std::string, std::string> values;
    CollectValues(HKEY_CURRENT_USER, "", values);
    return values;
}

// The order program's key path with a subkey, as the values map names it.
inline std::string OrderKeyValue(const CString& subkey, const char* name) {
    return std::string(CRegistryKey().BuildKeyPath(RegKeyOrderProcessing, subkey).GetString()) + "\\" + name;
}

// Change one group of the object's values the way the options sheet does: a copy, changed and
// handed back.
inline void ChangeDocumentOptions(CWendleOrdersDlg& window,
                                  const std::function<void(COrderDocumentOptions&)>& change) {
    COrderDocumentOptions values = window.GetDocumentOptions();
    change(values);
    window.SetDocumentOptions(values);
}
inline void ChangeDocumentChoice(CWendleOrdersDlg& window,
                                 const std::function<void(COrderDocumentChoice&)>& change) {
    COrderDocumentChoice values = window.GetDocumentChoice();
    change(values);
    window.SetDocumentChoice(values);
}
inline void ChangeReportContents(CWendleOrdersDlg& window,
                                 const std::function<void(CReportContentOptions&)>& change) {
    CReportContentOptions values = window.GetReportContents();
    change(values);
    window.SetReportContents(values);
}
inline void ChangeShippingOptions(CWendleOrdersDlg& window,
                                  const std::function<void(CShippingOptionValues&)>& change) {
    CShippingOptionValues values = window.GetShippingOptions();
    change(values);
    window.SetShippingOptions(values);
}
inline void ChangeOtherSettings(CWendleOrdersDlg& window,
                                const std::function<void(COrderOtherSettings&)>& change) {
    COrderOtherSettings values = window.GetOtherSettings();
    change(values);
    window.SetOtherSettings(values);
}
inline void ChangeFeatures(CWendleOrdersDlg& window, long features, long features2) {
    COrderFeatures values = window.GetFeatures();
    values.nFeaturesAvailable = features;
    values.nFeaturesAvailable2 = features2;
    window.SetFeatures(values);
}

// The process-wide values before the first settings load.
inline void ResetOrderWindowGlobals() {
    g_sDefaultCourier.Empty();
    g_nIncludeCountryPrintName = 2;
    g_nAddressBlockWidth = 35;
    g_bEUFormatForAddresses = false;
    g_nMsgDelayWait = 10;
    g_nItemSelectionColour = 0;
    g_bSortCaseInsensitive = false;
    g_nBackupDatabaseResult = 0;
}

} // namespace vqtest
