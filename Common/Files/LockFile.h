#pragma once
// A file of fixed-size slots in a folder that several programs and PCs share ("%s\%s.LDF" from
// the folder and the name). A lock file's slot registers one key for one owner, the PC named in
// the slot; the main program outside this system reads and writes the same files, so their bytes
// stay exactly as they are: N slots and one byte more, both fields scrambled and ended by a zero
// byte, no header.
#include "Platform/Afx/String.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CLockFile {
public:
    enum {
        kSyncDone = 0,
        kSyncNotOpened = 1,
        kSyncFileFull = 2,
        kSyncKeyHeld = 3,
        kSyncNoPass = 4,
    };
    static constexpr int kKeyFieldSize = 257;
    static constexpr int kLockSlotSize = 288;

    // Gets the plain second text of every slot in file order, marks the slots to drop and may give
    // a text to add as a slot of its own (key and second field both that text).
    using SlotEdit =
        std::function<std::optional<CString>(const std::vector<CString>& texts, std::vector<bool>& drop)>;

    CLockFile(const CString& name, int maxSlots, int passInterval);
    // Releases this owner's slots.
    virtual ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    void SetFolder(const CString& folder) { m_sFolder = folder; }
    // Whether the folder has the file (a take would make it).
    bool HasFileIn(const CString& folder) const;

    // release and list false: take the key for the owner in the folder, giving up the owner's
    // slots for other keys. release: remove the owner's slots, in the stored folder. list: read
    // every slot's owner into the owner list, in the stored folder. Returns the status.
    // Repeated takes of the same key only look for the file, making a full pass every
    // passInterval + 2 calls.
    int SyncSlot(const CString& folder, const CString& key, bool shared, bool release, bool list);

    // The next call makes a full pass whatever its arguments.
    void ForceFullPass() { m_bForcePass = true; }

    int GetStatus() const { return m_nStatus; }
    // The owner that blocked the last take, or the last owner a list pass read.
    const CString& GetHolder() const { return m_sHolder; }
    const CStringArray& GetOwnerList() const { return m_OwnerList; }

    // The second field of the own slot (plain). A release removes the slots whose second field
    // carries this text, so setting another one keeps the own slot through the destructor, and
    // setting a read notice takes that notice out of the file.
    void SetSlotText(const CString& text);
    CString GetSlotText() const;
    // The owner PC of the own slot: the given name, or this PC's when none is given. A take-over
    // names the holder first, so that a release removes the holder's slot.
    void SetSlotComputer(const CString& computer = CString());
    // The PC whose slot held the key when the last take failed.
    const CString& GetHolderName() const { return m_sHolder; }

    // Under one exclusive hold of the file in the folder: when the file has the slot of the key
    // and the own slot text, runs work before the hold ends, so that no other program takes the
    // key between the check and the work. kSyncDone when work ran (also for an empty folder,
    // where no file is used), kSyncKeyHeld when the slot is not there, kSyncNotOpened when the
    // file stayed busy. An exception from work ends the hold and goes on to the caller.
    int RunWhileKeyHeld(const CString& folder, const CString& key, const std::function<void()>& work);
    // Under one exclusive hold of the file in the folder, gives each slot's key and owner to rename
    // and puts the key it returns in that slot; owners, order and the other slots stay. kSyncDone
    // also when nothing changed and when there is no file; kSyncNotOpened when the file stayed busy.
    using KeyRename = std::function<std::optional<CString>(const CString& key, const CString& owner)>;
    int RenameKeys(const CString& folder, const KeyRename& rename);
    // The most bytes of plain text that the key and the second field hold.
    static int KeyCapacity() { return (kKeyFieldSize - 1) / 2; }
    int SlotTextCapacity() const { return (SecondFieldSize() - 1) / 2; }

protected:
    // One exclusive hold of the file in the folder, with a take's attempts, for a read, the drops
    // and the write together: nothing another program writes in between is lost. Leaves the
    // object's own slot, folder and key alone. Returns kSyncDone when the edit is in the file
    // (also when it changed nothing), kSyncNotOpened, kSyncFileFull (the added slot found no room)
    // or kSyncKeyHeld (another slot has the added text as its key); in those cases the file is
    // left as it was.
    int EditSlots(const CString& folder, const SlotEdit& edit);

    // listReadsOnly: a list pass reads the file without creating or locking it exclusively.
    CLockFile(const CString& name, int maxSlots, int passInterval, int slotSize, bool listReadsOnly);

private:
    // One exclusive hold of the file in the folder: change gets every slot in file order, may
    // change, drop or add slots and sets rewrite when the file is to hold them as they then are.
    // Returns change's status; a file left without slots goes. Empty folder: kSyncDone, no file.
    using SlotChange = std::function<int(std::vector<std::string>& slots, bool& rewrite)>;
    int ChangeSlots(const CString& folder, const SlotChange& change);

    int SecondFieldSize() const { return static_cast<int>(m_Slot.size()) - kKeyFieldSize; }
    CString FilePath() const;
    CString FilePathIn(const CString& folder) const;
    int FullPass(bool release, bool list);

    std::string m_Slot;
    int m_nMaxSlots;
    CString m_sName;
    CString m_sKey;
    CString m_sFolder;
    int m_nStatus = kSyncNoPass;
    CString m_sHolder;
    int m_nCallsSincePass = 0;
    int m_nPassInterval;
    bool m_bShared = false;
    CStringArray m_OwnerList;
    bool m_bListReadsOnly;
    bool m_bForcePass = false;
};
