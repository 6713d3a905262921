/*
 * Keeps a file of fixed-size slots through which programs tell each other who holds which key. A
 * slot has a scrambled key field and a second field that identifies the owner, at first by the
 * computer's name. SyncSlot takes, renews, releases or lists, and decides whether a quick look is
 * enough or FullPass must read the file; RunWhileKeyHeld, EditSlots and RenameKeys work on a
 * folder given by the caller. A pass that changes the file holds it exclusively from the first
 * read to the write, so two programs cannot both find a key free.
 */
#include "Common/Files/LockFile.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Platform/Afx/Exceptions.h"
#include "Platform/Win/SharedFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

// About ten seconds for another program's pass to finish.
constexpr int kOpenAttempts = 20;
constexpr DWORD kOpenPauseMs = 500;

// A field ends at its first zero byte; a damaged slot without one ends at the field's end.
std::string_view FieldText(const std::string& slot, int offset, int size) {
    // The result points into the slot and is valid only while that string is left unchanged.
    std::string_view field(slot.data() + offset, static_cast<size_t>(size));
    return field.substr(0, std::min(field.find('\0'), field.size()));
}

// The plain text is cut, never the scrambled one: half a digit pair would decode to a wrong last
// character, and the ending zero byte must always fit.
void PutField(std::string& slot, int offset, int size, const CString& plain) {
    CString scrambled;
    // Each character becomes two digits: a field of 21 bytes takes (21 - 1) / 2 = 10 characters,
    // whose 20 digits leave the last byte zero.
    ScrambleText(CutText(plain, (size - 1) / 2), scrambled);
    std::memset(slot.data() + offset, 0, static_cast<size_t>(size));
    std::memcpy(slot.data() + offset, scrambled.GetString(),
                std::min<size_t>(scrambled.str().size(), static_cast<size_t>(size - 1)));
}

CString Unscrambled(std::string_view field) {
    CString plain;
    UnscrambleText(CString(field), plain);
    return plain;
}

// Replaces the file's slots with the kept ones. The byte after the slots makes the last read come
// back short.
void WriteSlots(CSharedFile& file, const std::vector<std::string>& retained, size_t slotSize) {
    std::string bytes;
    bytes.reserve(retained.size() * slotSize);
    for (const std::string& kept : retained)
        bytes += kept;
    file.SeekToBegin();
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Two slots of 100 bytes give a file of 201: the third read returns 1 byte and ends the loop.
    // Setting the length also cuts off old slots behind the new ones.
    file.SetLength(bytes.size() + 1);
}

} // namespace

CLockFile::CLockFile(const CString& name, int maxSlots, int passInterval)
    : CLockFile(name, maxSlots, passInterval, kLockSlotSize, false) {}

CLockFile::CLockFile(const CString& name, int maxSlots, int passInterval, int slotSize, bool listReadsOnly)
    : m_Slot(static_cast<size_t>(slotSize), '\0'), m_nMaxSlots(maxSlots), m_sName(name),
      m_nPassInterval(passInterval), m_bListReadsOnly(listReadsOnly) {
    SetSlotText(GetThisComputerName());
}

CLockFile::~CLockFile() {
    try {
        // A release works on the stored folder and key and ignores the empty arguments; with no
        // folder stored it ends without touching a file.
        SyncSlot("", "", false, true, false);
    } catch (...) {
        // A destructor must not throw; the slot stays until this owner takes another key.
    }
}

void CLockFile::SetSlotText(const CString& text) {
    // This text is the owner's identity. Changing it while a slot is held makes that slot look
    // like another owner's, and a release no longer removes it, so release first.
    PutField(m_Slot, kKeyFieldSize, SecondFieldSize(), text);
}

CString CLockFile::GetSlotText() const {
    return Unscrambled(FieldText(m_Slot, kKeyFieldSize, SecondFieldSize()));
}

void CLockFile::SetSlotComputer(const CString& computer) {
    SetSlotText(computer.IsEmpty() ? GetThisComputerName() : computer);
}

// Runs the work only when a slot holds both the key and this owner's text; kSyncKeyHeld therefore
// also comes back when nobody holds the key. The file stays open exclusively until the work
// returns, so the key cannot change hands meanwhile. With no folder there is no locking and the
// work simply runs.
int CLockFile::RunWhileKeyHeld(const CString& folder, const CString& key, const std::function<void()>& work) {
    if (folder.IsEmpty()) {
        work();
        return kSyncDone;
    }
    const auto slotSize = static_cast<UINT>(m_Slot.size());
    const int secondSize = SecondFieldSize();
    CSharedFile file;
    if (!file.OpenExclusive(FilePathIn(folder), kOpenAttempts, kOpenPauseMs))
        return kSyncNotOpened;
    int status = kSyncKeyHeld;
    try {
        // A copy, so that looking for a key leaves the one in m_Slot unchanged.
        std::string wanted = m_Slot;
        PutField(wanted, 0, kKeyFieldSize, key);
        const std::string_view wantedKey = FieldText(wanted, 0, kKeyFieldSize);
        const std::string_view ownSecond = FieldText(m_Slot, kKeyFieldSize, secondSize);
        bool anySlot = false;
        std::string slot(slotSize, '\0');
        while (file.Read(slot.data(), slotSize) == slotSize) {
            anySlot = true;
            if (FieldText(slot, 0, kKeyFieldSize) == wantedKey &&
                FieldText(slot, kKeyFieldSize, secondSize) == ownSecond)
                status = kSyncDone;
        }
        // The hold made the file when there was none: a file without slots is never left behind.
        if (!anySlot)
            file.Remove();
    } catch (CException&) {
        status = kSyncNoPass;
    }
    if (status == kSyncDone) {
        // The work runs after the first try block, so a CException of its own reaches the caller
        // instead of being turned into kSyncNoPass.
        try {
            work();
        } catch (...) {
            file.Close();
            throw;
        }
    }
    file.Close();
    return status;
}

CString CLockFile::FilePath() const {
    return FilePathIn(m_sFolder);
}

CString CLockFile::FilePathIn(const CString& folder) const {
    CString path;
    path.Format("%s\\%s.LDF", folder, m_sName);
    return ToSystemPath(path);
}

bool CLockFile::HasFileIn(const CString& folder) const {
    return !folder.IsEmpty() && std::filesystem::exists(FilePathIn(folder).GetString());
}

// Between full passes a call only checks that the file still exists. With an interval of 3 the
// counter goes from 0 to 4 over four quick calls, and the fifth finds 4 > 3 and makes the pass.
// Another folder or key, or a last status other than kSyncDone, makes it at once.
int CLockFile::SyncSlot(const CString& folder, const CString& key, bool shared, bool release, bool list) {
    // A release always makes its pass: skipping it would report the slot gone while it stays.
    bool fullPass = m_bForcePass || release || list || folder != m_sFolder || key != m_sKey ||
                    m_nStatus != kSyncDone || m_nCallsSincePass > m_nPassInterval;
    if (!fullPass) {
        ++m_nCallsSincePass;
        if (m_sFolder.IsEmpty())
            return m_nStatus;
        struct stat info = {};
        if (stat(FilePath(), &info) == 0)
            return m_nStatus;
        // The file went, and the own slot with it: take the key again now instead of reporting
        // it held.
    }
    m_bForcePass = false;
    // Listing uses the stored folder and leaves the counter alone; only a take stores the
    // arguments.
    if (list) {
        m_OwnerList.RemoveAll();
    } else {
        m_nCallsSincePass = 0;
        if (!release) {
            m_sFolder = folder;
            m_sKey = key;
            m_bShared = shared;
        }
    }
    if (m_sFolder.IsEmpty()) {
        m_nStatus = kSyncDone;
        return m_nStatus;
    }
    PutField(m_Slot, 0, kKeyFieldSize, m_sKey);
    // After a release the stored folder and key no longer stand for a slot in the file: the
    // next take of the same key must not take the quick look.
    if (release)
        m_bForcePass = true;
    return FullPass(release, list);
}

int CLockFile::FullPass(bool release, bool list) {
    const auto slotSize = static_cast<UINT>(m_Slot.size());
    const int secondSize = SecondFieldSize();
    CSharedFile file;
    if (list && m_bListReadsOnly) {
        // A listing that cannot open the file leaves the last status standing, since it has
        // learned nothing about the own slot.
        if (!file.OpenForReading(FilePath(), kOpenAttempts, kOpenPauseMs))
            return m_nStatus;
    } else if (!file.OpenExclusive(FilePath(), kOpenAttempts, kOpenPauseMs)) {
        m_nStatus = kSyncNotOpened;
        return m_nStatus;
    }
    // Here this status means undecided: the loop runs while it stands, and a take that still has
    // it at the end found its key free. A completed listing ends with it too, so the next call
    // makes a full pass.
    m_nStatus = kSyncNoPass;
    try {
        const std::string_view ownKey = FieldText(m_Slot, 0, kKeyFieldSize);
        const std::string_view ownSecond = FieldText(m_Slot, kKeyFieldSize, secondSize);
        std::vector<std::string> retained;
        std::string slot(slotSize, '\0');
        while (m_nStatus == kSyncNoPass) {
            if (file.Read(slot.data(), slotSize) < slotSize)
                break;
            const std::string_view second = FieldText(slot, kKeyFieldSize, secondSize);
            if (list) {
                m_sHolder = Unscrambled(second);
                m_OwnerList.Add(m_sHolder);
                continue;
            }
            // The own slot with the same key ends a take at once, as nothing needs writing.
            // Another owner's slot with that key blocks the take unless it is shared. An own slot
            // under another key reaches no branch and is not retained, so taking a new key gives
            // up the old one in the same write.
            const bool sameKey = FieldText(slot, 0, kKeyFieldSize) == ownKey;
            const bool sameOwner = second == ownSecond;
            if (sameKey && sameOwner) {
                if (!release)
                    m_nStatus = kSyncDone;
            } else if (sameKey && !m_bShared) {
                m_nStatus = kSyncKeyHeld;
                m_sHolder = Unscrambled(second);
            } else if (!sameOwner) {
                // Slots of other owners are kept even beyond the maximum (another program may
                // allow more): dropping them would free keys that others hold.
                retained.push_back(slot);
            }
        }
        if (m_nStatus == kSyncNoPass && !list) {
            bool rewrite = release;
            if (!release) {
                // Own slots are already left out: with a maximum of 5 and five slots, one of them
                // this owner's under another key, 4 remain and the new one fits.
                if (static_cast<int>(retained.size()) < m_nMaxSlots) {
                    retained.push_back(m_Slot);
                    rewrite = true;
                } else {
                    m_nStatus = kSyncFileFull;
                }
            }
            if (rewrite) {
                WriteSlots(file, retained, slotSize);
                if (retained.empty())
                    file.Remove();
                m_nStatus = kSyncDone;
            }
        }
    } catch (CException&) {
        m_nStatus = kSyncNoPass;
    }
    file.Close();
    return m_nStatus;
}

int CLockFile::ChangeSlots(const CString& folder, const SlotChange& change) {
    if (folder.IsEmpty())
        return kSyncDone;
    const auto slotSize = static_cast<UINT>(m_Slot.size());
    CSharedFile file;
    if (!file.OpenExclusive(FilePathIn(folder), kOpenAttempts, kOpenPauseMs))
        return kSyncNotOpened;
    int status = kSyncDone;
    try {
        std::vector<std::string> slots;
        std::string slot(slotSize, '\0');
        while (file.Read(slot.data(), slotSize) == slotSize)
            slots.push_back(slot);
        bool rewrite = false;
        // The callback changes the slots in memory and says through rewrite whether they go to the
        // file; its status is returned either way.
        status = change(slots, rewrite);
        if (rewrite)
            WriteSlots(file, slots, slotSize);
        // The hold may have made the file: a file without slots is never left behind.
        if (slots.empty())
            file.Remove();
    } catch (CException&) {
        status = kSyncNoPass;
    }
    file.Close();
    return status;
}

int CLockFile::EditSlots(const CString& folder, const SlotEdit& edit) {
    const auto slotSize = static_cast<size_t>(m_Slot.size());
    const int secondSize = SecondFieldSize();
    return ChangeSlots(folder, [&](std::vector<std::string>& slots, bool& rewrite) {
        std::vector<CString> texts;
        for (const std::string& slot : slots)
            texts.push_back(Unscrambled(FieldText(slot, kKeyFieldSize, secondSize)));
        std::vector<bool> drop(slots.size(), false);
        // Texts and drop marks share one index. A returned text becomes both the key and the
        // second field of a new slot.
        const std::optional<CString> added = edit(texts, drop);
        // Covers a callback that shortened the vector: slots without a mark are kept.
        drop.resize(slots.size(), false);

        std::vector<std::string> retained;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!drop[i])
                retained.push_back(slots[i]);
        }
        rewrite = retained.size() != slots.size();
        int status = kSyncDone;
        if (added) {
            std::string addedSlot(slotSize, '\0');
            PutField(addedSlot, 0, kKeyFieldSize, *added);
            PutField(addedSlot, kKeyFieldSize, secondSize, *added);
            const std::string_view addedKey = FieldText(addedSlot, 0, kKeyFieldSize);
            const std::string_view addedSecond = FieldText(addedSlot, kKeyFieldSize, secondSize);
            bool present = false;
            for (const std::string& kept : retained) {
                // An equal slot is enough and no second one is added; the same key with another
                // second text belongs to someone else and refuses the addition.
                if (FieldText(kept, 0, kKeyFieldSize) != addedKey)
                    continue;
                if (FieldText(kept, kKeyFieldSize, secondSize) == addedSecond)
                    present = true;
                else
                    status = kSyncKeyHeld;
            }
            if (status == kSyncDone && !present) {
                if (static_cast<int>(retained.size()) < m_nMaxSlots) {
                    retained.push_back(addedSlot);
                    rewrite = true;
                } else {
                    status = kSyncFileFull;
                }
            }
        }
        // A refused addition also cancels the drops, so the edit is made as a whole or not at all.
        if (status != kSyncDone)
            rewrite = false;
        if (rewrite)
            slots = std::move(retained);
        return status;
    });
}

int CLockFile::RenameKeys(const CString& folder, const KeyRename& rename) {
    const int secondSize = SecondFieldSize();
    return ChangeSlots(folder, [&](std::vector<std::string>& slots, bool& rewrite) {
        for (std::string& slot : slots) {
            // Only the key changes; the second field, and with it the owner, stays. A slot for
            // which the callback returns nothing keeps its key.
            const std::optional<CString> key =
                rename(Unscrambled(FieldText(slot, 0, kKeyFieldSize)),
                       Unscrambled(FieldText(slot, kKeyFieldSize, secondSize)));
            if (key) {
                PutField(slot, 0, kKeyFieldSize, *key);
                rewrite = true;
            }
        }
        return static_cast<int>(kSyncDone);
    });
}
