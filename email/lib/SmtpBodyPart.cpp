/*
 * Turns a tree of MIME parts into the bytes of a multipart message: GetHeader opens a part,
 * GetBody encodes its text or file, GetFooter closes the children of a part. A boundary belongs to
 * the part that has children, so a child's header quotes its parent's boundary and the parent's
 * footer ends the series with the same one. Header and body are made in separate calls from the
 * same flags and must agree on the transfer encoding. A parent owns its children, and their
 * m_pParent points back to it.
 */
#include "email/lib/SmtpBodyPart.h"

#include "Platform/Win/LastError.h"
#include "Platform/Win/Uuid.h"
#include "email/lib/SmtpCoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The terminator is copied too but not counted in length, so even an empty text yields a one-byte
// buffer.
void HandOut(const CString& text, std::unique_ptr<char[]>& buffer, int& length) {
    length = text.GetLength();
    buffer = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    std::memcpy(buffer.get(), text.GetString(), static_cast<size_t>(length) + 1);
}

// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const CString& path, DWORD maxSize, std::string& bytes, bool& tooLarge) {
    tooLarge = false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && static_cast<unsigned long long>(info.st_size) > maxSize) {
        tooLarge = true;
        ok = false;
    }
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // One read may return less than asked, so the loop goes on until the size seen by fstat is
        // reached; bytes appended to the file later are left out.
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                ok = false; // a file that shrank while it was read is as bad as a failed read
            else
                done += static_cast<size_t>(got);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

CSmtpBodyPart::CSmtpBodyPart() : m_sBoundary(NewUuidText()) {}

// The copy gets a boundary of its own; with a shared one, a reader could not tell the children of
// a nested copy from those of the original.
CSmtpBodyPart::CSmtpBodyPart(const CSmtpBodyPart& other) : m_sBoundary(NewUuidText()) {
    CopyFrom(other);
}

CSmtpBodyPart& CSmtpBodyPart::operator=(const CSmtpBodyPart& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CSmtpBodyPart::~CSmtpBodyPart() = default;

void CSmtpBodyPart::CopyFrom(const CSmtpBodyPart& other) {
    m_sFilename = other.m_sFilename;
    m_sTitle = other.m_sTitle;
    m_sContentType = other.m_sContentType;
    m_sCharset = other.m_sCharset;
    m_sContentBase = other.m_sContentBase;
    m_sContentID = other.m_sContentID;
    m_sContentLocation = other.m_sContentLocation;
    m_sText = other.m_sText;
    m_bQuotedPrintable = other.m_bQuotedPrintable;
    m_bBase64 = other.m_bBase64;
    m_dwMaxAttachmentSize = other.m_dwMaxAttachmentSize;
    // Copied before the old children go, in case other is one of them.
    std::vector<std::unique_ptr<CSmtpBodyPart>> children;
    for (const auto& child : other.m_Children) {
        children.push_back(std::make_unique<CSmtpBodyPart>(*child));
        children.back()->m_pParent = this;
    }
    // If other was one of the old children, this destroys it, so other must not be read after this
    // line.
    m_Children = std::move(children);
}

void CSmtpBodyPart::SetText(const CString& text) {
    m_sText = text;
    // First CR LF and then lone CR become LF, and at the end each LF becomes CR LF. Starting with
    // the last step would turn an existing CR LF into CR CR LF.
    m_sText.Replace("\r\n", "\n");
    m_sText.Replace('\r', '\n');
    m_sText.Replace("\n", "\r\n");
    m_sContentType = "text/plain";
}

bool CSmtpBodyPart::SetFilename(const CString& path) {
    m_sFilename = path;
    // With neither separator both searches give -1, and Mid(0) takes the whole path as the title.
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    m_sTitle = path.Mid(slash + 1);
    m_sContentType = "application/octet-stream";
    return true;
}

bool CSmtpBodyPart::GetHeader(std::unique_ptr<char[]>& buffer, int& length) {
    // The root part has no parent boundary to open with; CSmtpMessage::GetHeader writes its header
    // instead.
    if (m_pParent == nullptr)
        return false;
    // A line break in any of these would end the header early and let the rest pose as lines of
    // its own (a file name can hold one).
    if (!IsSafeHeaderText(m_sTitle) || !IsSafeHeaderText(m_sContentType) || !IsSafeHeaderText(m_sCharset) ||
        !IsSafeHeaderText(m_sContentBase) || !IsSafeHeaderText(m_sContentID) ||
        !IsSafeHeaderText(m_sContentLocation))
        return false;
    const CString& parentBoundary = m_pParent->m_sBoundary;
    const bool children = !m_Children.empty();
    CString header;
    // The attachment forms state base64 outright, since GetBody encodes a file that way whatever
    // m_bBase64 says.
    if (IsAttachment()) {
        if (children)
            header.Format(
                "\r\n\r\n--%s\r\nContent-Type: %s; name=\"%s\"; Boundary=\"%s\"\r\n"
                "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"%s\"\r\n",
                parentBoundary, m_sContentType, m_sTitle, m_sBoundary, m_sTitle);
        else
            header.Format(
                "\r\n\r\n--%s\r\nContent-Type: %s; name=\"%s\"\r\nContent-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"%s\"\r\n",
                parentBoundary, m_sContentType, m_sTitle, m_sTitle);
    } else {
        if (children)
            header.Format("\r\n--%s\r\nContent-Type: %s; charset=%s; Boundary=\"%s\"\r\n", parentBoundary,
                          m_sContentType, m_sCharset, m_sBoundary);
        else
            header.Format("\r\n--%s\r\nContent-Type: %s; charset=%s\r\n", parentBoundary, m_sContentType,
                          m_sCharset);
        // Base64 wins when both flags are set, in the same order as in GetBody; m_bQuotedPrintable
        // is on by default, so SetBase64(true) alone is enough.
        if (m_bBase64)
            header += "Content-Transfer-Encoding: base64\r\n";
        else if (m_bQuotedPrintable)
            header += "Content-Transfer-Encoding: quoted-printable\r\n";
    }
    if (!m_sContentBase.IsEmpty())
        header.AppendFormat("Content-Base: %s\r\n", m_sContentBase);
    if (!m_sContentID.IsEmpty())
        header.AppendFormat("Content-ID: %s\r\n", m_sContentID);
    if (!m_sContentLocation.IsEmpty())
        header.AppendFormat("Content-Location: %s\r\n", m_sContentLocation);
    header += "\r\n";
    HandOut(header, buffer, length);
    return true;
}

bool CSmtpBodyPart::GetBody(bool dotStuff, std::unique_ptr<char[]>& buffer, int& length) {
    if (IsAttachment()) {
        std::string bytes;
        bool tooLarge = false;
        if (!ReadWholeFile(m_sFilename, m_dwMaxAttachmentSize, bytes, tooLarge)) {
            if (tooLarge)
                SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        // An empty file is a valid attachment: the encoder is passed over and the body has length
        // 0.
        if (bytes.empty()) {
            HandOut(CString(), buffer, length);
            return true;
        }
        m_Coder.Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), 0);
        HandOut(CString(std::string_view(m_Coder.m_pszOutput, static_cast<size_t>(m_Coder.m_nOutputLength))),
                buffer, length);
        return true;
    }
    CString text = m_sCharset.CompareNoCase("UTF-8") == 0 ? AnsiToUtf8(m_sText) : m_sText;
    // Base64 output holds no period, so this way leaves before dot-stuffing.
    if (m_bBase64) {
        m_Coder.Encode(text, 0);
        HandOut(CString(std::string_view(m_Coder.m_pszOutput, static_cast<size_t>(m_Coder.m_nOutputLength))),
                buffer, length);
        return true;
    }
    if (m_bQuotedPrintable)
        text = EncodeQuotedPrintable(text);
    // Stuffing comes last because quoted-printable adds soft line breaks, and one of them may put
    // a period at the start of a line.
    if (dotStuff)
        DotStuff(text);
    HandOut(text, buffer, length);
    return true;
}

bool CSmtpBodyPart::GetFooter(std::unique_ptr<char[]>& buffer, int& length) {
    CString footer;
    footer.Format("\r\n--%s--", m_sBoundary);
    HandOut(footer, buffer, length);
    return true;
}

int CSmtpBodyPart::AddChild(const CSmtpBodyPart& part) {
    auto child = std::make_unique<CSmtpBodyPart>(part);
    // The copy starts without a parent; unless it is set here, GetHeader would refuse the child.
    child->m_pParent = this;
    m_Children.push_back(std::move(child));
    return GetChildCount() - 1;
}

int CSmtpBodyPart::RemoveChild(int index) {
    // Later children move down by one, so indexes kept from AddChild go stale; a bad index changes
    // nothing.
    if (index >= 0 && index < GetChildCount())
        m_Children.erase(m_Children.begin() + index);
    return GetChildCount();
}

void CSmtpBodyPart::RemoveAllChildren() {
    m_Children.clear();
}

CSmtpBodyPart* CSmtpBodyPart::GetChild(int index) {
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_Children[static_cast<size_t>(index)].get();
}

CSmtpBodyPart* CSmtpBodyPart::FindChildByType(const CString& contentType) {
    for (const auto& child : m_Children)
        if (child->m_sContentType == contentType)
            return child.get();
    return nullptr;
}
