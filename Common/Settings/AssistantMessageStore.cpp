/*
 * Turns a message text into a registry value name and keeps the text under that name, with a
 * prefix in front when the message is switched off. Reading and writing derive the name in the
 * same way, so a change to the key rule loses touch with values already stored. The store object
 * holds just its subkey.
 */
#include "Common/Settings/AssistantMessageStore.h"

#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/System.h"

namespace {

const char kFutureMessages[] = "FutureMessages";

} // namespace

bool g_bSuppressAssistantMessages = false;

// Blanks are dropped after the sampling, so they still count as positions: "Do not ask" samples D,
// n, a blank and k, which gives "Dnk".
CString MakeAssistantMessageKey(const CString& message) {
    CString key;
    for (int index = 0; index < message.GetLength(); index += 3) {
        char c = message[index];
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            key += c;
    }
    return key;
}

bool IsSwitchedOffText(const CString& stored) {
    return stored.GetLength() > 3 && stored.Left(3) == kSwitchedOffPrefix;
}

CAssistantMessageStore::CAssistantMessageStore(const CString& appName) : m_strSubkey("\\" + appName) {}

CString CAssistantMessageStore::ReadStored(const CString& message) const {
    CRegistryKey key;
    CString name = MakeAssistantMessageKey(message);
    CString stored;
    // A message that has no stored text goes through all four reads and four sleeps before the
    // empty text comes back.
    for (int reads = 0; reads < 4 && stored.IsEmpty(); ++reads) {
        stored = key.ReadString(RegKeyUtilities, m_strSubkey, name, CString());
        if (stored.IsEmpty())
            Sleep(1);
    }
    return stored;
}

void CAssistantMessageStore::Write(const CString& message, bool switchedOff) const {
    CRegistryKey().WriteString(RegKeyUtilities, m_strSubkey, MakeAssistantMessageKey(message),
                               switchedOff ? kSwitchedOffPrefix + message : message);
}

bool CAssistantMessageStore::ReadFutureMessagesOff() const {
    return CRegistryKey().ReadLong(RegKeyUtilities, m_strSubkey, kFutureMessages, 0) != 0;
}

void CAssistantMessageStore::WriteFutureMessagesOff(bool off) const {
    CRegistryKey().WriteLong(RegKeyUtilities, m_strSubkey, kFutureMessages, off ? 1 : 0);
}

bool CAssistantMessageStore::SwitchOffAfter(bool dontShowAgainTicked, bool futureMessagesOff,
                                            bool onlyAfterYes, int result) {
    if (!dontShowAgainTicked && !futureMessagesOff)
        return false;
    // With onlyAfterYes set, result 1 keeps the message showing, while 0 and 2 let it be switched
    // off.
    return !(onlyAfterYes && result == 1);
}

std::vector<CAssistantMessageStore::Row> CAssistantMessageStore::ReadAll() const {
    CRegistryKey key;
    CStringArray names;
    key.EnumValues(RegKeyUtilities, names, m_strSubkey);
    std::vector<Row> rows;
    for (int index = 0; index < names.GetSize(); ++index) {
        CString stored = key.ReadString(RegKeyUtilities, m_strSubkey, names[index], CString());
        Row row;
        row.shown = !IsSwitchedOffText(stored);
        // The 3 is the length of kSwitchedOffPrefix, so "<|>Hello" is listed as "Hello"; change
        // them together.
        row.text = row.shown ? stored : stored.Mid(3);
        rows.push_back(row);
    }
    return rows;
}
