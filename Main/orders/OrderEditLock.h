#pragma once
// The order-edit lock of the order detail pages: one slot of the data folder's "LDODR" file per
// PC and order, the key being the site name and the order number ("%s%ld"). Only the PC that holds
// an order's slot saves changes to it; another PC may ask the holder by a message in the private
// notice file, or, where allowed, take the order over. A page's save runs under one hold of the
// lock file, so that no take-over lands between the check and the write.
#include "Common/Files/LockFile.h"
#include "Common/Files/SiteSlotFiles.h"
#include "Platform/Afx/String.h"

#include <functional>

class CMessageFile;

inline constexpr char kOrderInUseHint[] =
    "Only 1 PC can make changes to a particular order at a time, this order is already being changed by "
    "someone else.";
inline constexpr char kOrderInUseTakeOverHint[] =
    "Only 1 PC can make changes to a particular order at a time, this order is already being changed by "
    "someone else. You will be given the option to change the order. However, any changes made on the "
    "other PC will not be saved.";
inline constexpr char kOrderChangedElsewhere[] =
    "Your changes can't be saved. Someone else has changed the order.";

class COrderEditLock {
public:
    static constexpr int kMaxSlots = 30;
    static constexpr int kQuickChecks = 20;

    COrderEditLock(const CString& dataFolder, const CString& siteName, long orderSeq);
    // Releases this PC's slot when the order was taken here; touches no file otherwise.
    ~COrderEditLock() = default;
    COrderEditLock(const COrderEditLock&) = delete;
    COrderEditLock& operator=(const COrderEditLock&) = delete;

    static CString OrderLockKey(const CString& siteName, long orderSeq);
    const CString& GetKey() const { return m_sKey; }
    const CString& GetDataFolder() const { return m_sDataFolder; }

    // Takes the order for this PC: the status of CLockFile::SyncSlot. Only kSyncKeyHeld leaves the
    // order to another PC; a busy or full file still lets the user edit, and the save decides.
    int Take();
    // The PC that held the order when Take failed.
    const CString& GetHolderName() const { return m_Lock.GetHolderName(); }
    // Removes the holder's slot and takes the order for this PC; the holder is not told.
    int TakeOver(const CString& holder);
    // Posts "%s||%s~~%s" (holder, this PC, message) to the holder through the notice file.
    int SendMessage(CMessageFile& notices, const CString& holder, const CString& message) const;

    enum class SaveCheck {
        Written,  // this PC holds the order and write ran under the hold
        NotHeld,  // another PC took the order, or this PC never held it: nothing written
        FileBusy, // the lock file stayed busy: nothing written
    };
    // The save check and the write under one hold of the lock file. Asks for this order's slot of
    // this PC, not any slot of this PC: a PC that took another order meanwhile must not overwrite a
    // take-over of this one. With no data folder there is no lock file and write runs.
    SaveCheck WriteWhileHeld(const std::function<void()>& write);

private:
    CLockFile m_Lock;
    CString m_sDataFolder;
    CString m_sKey;
};
