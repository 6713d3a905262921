#include "Common/Files/MessageFile.h"

CMessageFile::CMessageFile(const CString& name, int maxSlots, int passInterval)
    : CLockFile(name, maxSlots, passInterval, kNoticeSlotSize, true) {}

int CMessageFile::WriteComputerSlot(const CString& folder, const CString& text) {
    SetSlotText(text);
    // Never the quick look: a reader may have taken the same text out since it was last posted.
    ForceFullPass();
    return SyncSlot(folder, text, false, false, false);
}
