#pragma once
// Where assistant messages are remembered: under Utilities, a subkey named after the application,
// one text value per message met (named by its key, "<|>" in front when switched off) and
// "FutureMessages" (non-zero: show none at all). The windows that show and manage them are in
// Common/Ui.
#include "Platform/Afx/String.h"

#include <vector>

// While set, ShowAssistantMessage shows, reads and writes nothing (unattended runs).
extern bool g_bSuppressAssistantMessages;

constexpr char kSwitchedOffPrefix[] = "<|>";

// Every third character of the message from the first, leaving out line breaks, blanks and tabs.
CString MakeAssistantMessageKey(const CString& message);
// A stored text that switches its message off: "<|>" and at least one character more.
bool IsSwitchedOffText(const CString& stored);

class CAssistantMessageStore {
public:
    explicit CAssistantMessageStore(const CString& appName);

    // A backslash and the application name.
    const CString& GetSubkey() const { return m_strSubkey; }

    // The stored text of the message, empty when it has none; read up to four times, since a
    // value another program is writing may read empty for a moment.
    CString ReadStored(const CString& message) const;
    bool IsSwitchedOff(const CString& message) const { return IsSwitchedOffText(ReadStored(message)); }
    void Write(const CString& message, bool switchedOff) const;

    bool ReadFutureMessagesOff() const;
    void WriteFutureMessagesOff(bool off) const;

    // Whether a message just met is stored switched off. result is how its window ended
    // (1: Close or No, 2: Yes or closed, 0: not shown).
    static bool SwitchOffAfter(bool dontShowAgainTicked, bool futureMessagesOff, bool onlyAfterYes,
                               int result);

    struct Row {
        CString text;
        bool shown = true;
    };
    // Every stored message in the order the store lists them, without the "<|>" prefix.
    std::vector<Row> ReadAll() const;

private:
    CString m_strSubkey;
};
