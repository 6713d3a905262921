#include "Main/orders/OrderEditLock.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Orders/OrderNumbering.h"

COrderEditLock::COrderEditLock(const CString& dataFolder, const CString& siteName, long orderSeq)
    : m_Lock(kOrderLockFileName, kMaxSlots, kQuickChecks), m_sDataFolder(dataFolder),
      m_sKey(OrderLockKey(siteName, orderSeq)) {}

CString COrderEditLock::OrderLockKey(const CString& siteName, long orderSeq) {
    return FormatOrderLockKey(siteName, orderSeq);
}

int COrderEditLock::Take() {
    // The whole file is read, never the quick look: another PC may have taken the order since.
    m_Lock.SetFolder("");
    return m_Lock.SyncSlot(m_sDataFolder, m_sKey, false, false, false);
}

int COrderEditLock::TakeOver(const CString& holder) {
    m_Lock.SetFolder(m_sDataFolder);
    m_Lock.SetSlotComputer(holder);
    // A release removes the slots of the computer in the own record: the holder's.
    m_Lock.SyncSlot("", "", false, true, false);
    m_Lock.ForceFullPass();
    m_Lock.SetSlotComputer();
    return m_Lock.SyncSlot(m_sDataFolder, m_sKey, false, false, false);
}

int COrderEditLock::SendMessage(CMessageFile& notices, const CString& holder, const CString& message) const {
    const CString ownText = notices.GetSlotText();
    const int status =
        notices.WriteComputerSlot(m_sDataFolder, FormatUserMessage(holder, GetThisComputerName(), message));
    // The notice file's next release would otherwise take the message out before the holder read it.
    notices.SetSlotText(ownText);
    return status;
}

COrderEditLock::SaveCheck COrderEditLock::WriteWhileHeld(const std::function<void()>& write) {
    switch (m_Lock.RunWhileKeyHeld(m_sDataFolder, m_sKey, write)) {
    case CLockFile::kSyncDone:
        return SaveCheck::Written;
    case CLockFile::kSyncNotOpened:
        return SaveCheck::FileBusy;
    default:
        return SaveCheck::NotHeld;
    }
}
