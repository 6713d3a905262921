#pragma once
// The memo of one order as the memo page edits it: the stamp that opens a PC's note, the whole
// memo read, and a save that never writes over notes another program added since the read.
#include "Platform/Afx/String.h"

#include <functional>

class CDBAccess;

class COrderMemoEditor {
public:
    enum class SaveResult {
        Saved,
        // The memo had not been read: nothing was written.
        NotLoaded,
        // The stored memo is no longer the one read (the order processor appends notes): nothing
        // was written.
        ChangedMeanwhile,
        // The write failed and was reported.
        Failed,
    };
    using ComputerNameSource = std::function<CString()>;

    // computerName names the PC in the stamp; this PC's name when empty.
    explicit COrderMemoEditor(long orderSeq, ComputerNameSource computerName = {});

    // "[<PC>] YYYY/MM/DD-HH:MM.SS :" at the local time now.
    CString MakeStamp() const;
    // The memo with the stamp at its end, after a line break unless the memo is empty or ends in
    // "\n". typing: the memo's last character was just typed, and it moves behind the stamp.
    static CString AppendStamp(const CString& memo, const CString& stamp, bool typing);

    // Reads the whole memo (no length limit); false leaves it empty and unsaveable.
    bool Load(CDBAccess& database);
    bool IsLoaded() const { return m_bLoaded; }
    const CString& GetLoadedMemo() const { return m_sLoaded; }

    // Writes the memo, bound, only while the stored one is still the one read; after a save the
    // written memo counts as read.
    SaveResult Save(CDBAccess& database, const CString& memo);

private:
    long m_nOrderSeq;
    ComputerNameSource m_ComputerName;
    bool m_bLoaded = false;
    CString m_sLoaded;
};
