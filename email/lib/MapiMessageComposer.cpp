#include "email/lib/MapiMessageComposer.h"

#include "email/lib/SmtpMessage.h"

#include <strings.h>

namespace {

CString Text(const char* text) {
    return text ? CString(text) : CString();
}

CString AddressOf(const MapiRecipDesc& recipient) {
    CString address = Text(recipient.lpszAddress);
    if (address.GetLength() >= 5 && strncasecmp(address, "SMTP:", 5) == 0)
        address = address.Mid(5);
    return address;
}

// The parts as the SMTP client sends them: each part's header (not the root's, which the message
// header stands for), its body, its children, and the closing boundary after any children. The mail
// system reads to the end of input ("-i"), so no line is dot-stuffed.
bool AppendPart(CSmtpBodyPart& part, bool isRoot, std::string& text) {
    std::unique_ptr<char[]> buffer;
    int length = 0;
    if (!isRoot) {
        if (!part.GetHeader(buffer, length))
            return false;
        text.append(buffer.get(), static_cast<size_t>(length));
    }
    if (!part.GetBody(false, buffer, length))
        return false;
    text.append(buffer.get(), static_cast<size_t>(length));
    for (int i = 0; i < part.GetChildCount(); ++i)
        if (!AppendPart(*part.GetChild(i), false, text))
            return false;
    if (part.GetChildCount() > 0) {
        if (!part.GetFooter(buffer, length))
            return false;
        text.append(buffer.get(), static_cast<size_t>(length));
    }
    return true;
}

} // namespace

bool CMapiMessageComposer::ComposeMessage(const MapiMessage& message, std::string& text) {
    CSmtpMessage mail;
    mail.m_sSubject = Text(message.lpszSubject);
    for (ULONG i = 0; i < message.nRecipCount; ++i) {
        const MapiRecipDesc& recipient = message.lpRecips[i];
        int type = recipient.ulRecipClass == MAPI_CC    ? CSmtpMessage::CC
                   : recipient.ulRecipClass == MAPI_BCC ? CSmtpMessage::BCC
                                                        : CSmtpMessage::TO;
        CString address = AddressOf(recipient);
        CString name = Text(recipient.lpszName);
        mail.AddRecipient(CSmtpAddress(name == address ? CString() : name, address), type);
    }
    // The note text first: a reader shows the first text part as the message.
    mail.AddTextBody(Text(message.lpszNoteText));
    for (ULONG i = 0; i < message.nFileCount; ++i) {
        CSmtpBodyPart part;
        if (!part.SetFilename(Text(message.lpFiles[i].lpszPathName)))
            return false;
        mail.AddBodyPart(part);
    }
    CString header = mail.GetHeader();
    if (header.IsEmpty())
        return false;
    // No originator: the mail system puts in the user's own address.
    header.Replace("From: \r\n", "");
    text = header.str();
    text += "\r\n";
    // Plain text goes as the header says: as it is unless a line is too long.
    if (!mail.GetMime()) {
        text += mail.GetPlainBody().str();
        return true;
    }
    return AppendPart(mail.m_RootPart, true, text);
}

CMapiMessageComposer& CMapiMessageComposer::Instance() {
    static CMapiMessageComposer composer;
    return composer;
}
