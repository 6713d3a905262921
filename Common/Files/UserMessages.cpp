/*
 * Builds and splits the text of messages between PCs, and takes them out of or posts them to a
 * notice file through the caller's CMessageFile. The sender that receiving a message gives is the
 * addressee to pass when replying. The last reply is also kept in the registry settings.
 */
#include "Common/Files/UserMessages.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Files/MessageFile.h"
#include "Common/Settings/RegistryKey.h"

namespace {

// Reading and sending share this name, so that the stored reply is found again.
constexpr char kReplyValue[] = "NWReplyMessage";

} // namespace

CString FormatUserMessage(const CString& addressee, const CString& sender, const CString& message) {
    CString notice;
    // Nothing is escaped: the message may hold either separator, but the names may not.
    notice.Format("%s||%s~~%s", addressee, sender, message);
    return notice;
}

bool SplitUserMessage(const CString& notice, CString& sender, CString& message) {
    sender.Empty();
    message.Empty();
    int bars = notice.Find("||");
    if (bars < 0)
        return false;
    CString content = notice.Mid(bars + 2);
    int tildes = content.Find("~~");
    if (tildes < 0)
        return false;
    // Later separators stay in the message: "PC1||PC2~~a~~b" gives "PC2" and "a~~b".
    sender = content.Left(tildes);
    message = content.Mid(tildes + 2);
    return true;
}

CString FormatUserMessageCaption(const CString& sender) {
    CString caption;
    caption.Format("You have received a message from %s", sender);
    return caption;
}

bool ReceiveUserMessage(CMessageFile& notices, const CString& folder, const CString& notice, CString& sender,
                        CString& message) {
    if (!SplitUserMessage(notice, sender, message))
        return false;
    // A release pass removes every slot that carries the object's own text.
    notices.SetFolder(folder);
    notices.SetSlotText(notice);
    notices.SyncSlot(CString(), CString(), false, true, false);
    notices.ForceFullPass();
    return true;
}

CString ReadLastUserMessageReply() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, CString(), kReplyValue, CString());
}

bool SendUserMessageReply(CMessageFile& notices, const CString& folder, const CString& sender,
                          const CString& reply) {
    if (reply.GetLength() > kMaxUserMessageReplyLength)
        return false;
    // Stored before posting, so a reply that fails to reach the file is still offered next time.
    CRegistryKey().WriteString(RegKeyOrderProcessing, CString(), kReplyValue, reply);
    // Kept because the write below leaves the reply as the object's own text.
    CString ownText = notices.GetSlotText();
    int status = notices.WriteComputerSlot(folder, FormatUserMessage(sender, GetThisComputerName(), reply));
    // The object's next release, or its destructor, would take the reply out before the addressee,
    // who looks every twenty seconds, has seen it.
    notices.SetSlotText(ownText);
    return status == CLockFile::kSyncDone;
}
