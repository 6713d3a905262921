/*
 * Assembles a mail message from its recipients, header fields and body, and hands out header and
 * body separately. Without MIME the root part holds the text itself; with MIME the root becomes a
 * multipart container with a preamble, and texts and attachments are its children. A plain body
 * comes from the root part or line by line from a file, and in both cases one line over 998 bytes
 * switches the whole body to quoted-printable. GetHeader announces that choice, so the body must
 * not change between the header and body calls.
 */
#include "email/lib/SmtpMessage.h"

#include "Common/Helpers/FileHelpers.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Win/Uuid.h"
#include "email/lib/SmtpCoding.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kPreamble = "This is a multi-part message in MIME format";

// RFC 5322 wants English names whatever the user's locale; strftime would follow the process
// locale, and switching that is not safe beside other threads.
CString FormatDate(std::time_t now) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm local = afx::LocalTm(now);
    const long offsetMinutes = local.tm_gmtoff / 60;
    // Sign and size are split because half an hour west, -30 / 60, would lose its minus. An offset
    // of -12600 seconds is -210 minutes and prints as -0330.
    const long absolute = std::labs(offsetMinutes);
    CString date;
    date.Format("%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday], local.tm_mday,
                kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return date;
}

// A name fit for the right side of a Message-ID: letters, digits, hyphens and inner dots.
bool IsDomainText(const CString& text) {
    if (text.IsEmpty() || text[0] == '.' || text[text.GetLength() - 1] == '.' || text.Find("..") >= 0)
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '-' && c != '.')
            return false;
    }
    return true;
}

CString JoinForHeader(const std::vector<std::unique_ptr<CSmtpAddress>>& list, const CString& charset) {
    CString text;
    for (const auto& address : list) {
        if (!text.IsEmpty())
            text += ",";
        text += address->FormatForHeader(true, charset);
    }
    return text;
}

} // namespace

CSmtpMessage::CSmtpMessage() = default;

CSmtpMessage::~CSmtpMessage() = default;

std::vector<std::unique_ptr<CSmtpAddress>>* CSmtpMessage::List(int type) {
    switch (type) {
    case TO:
        return &m_To;
    case CC:
        return &m_Cc;
    case BCC:
        return &m_Bcc;
    default:
        return nullptr;
    }
}

const std::vector<std::unique_ptr<CSmtpAddress>>* CSmtpMessage::List(int type) const {
    return const_cast<CSmtpMessage*>(this)->List(type);
}

int CSmtpMessage::AddRecipient(const CSmtpAddress& address, int type) {
    auto* list = List(type);
    if (list == nullptr)
        return -1;
    list->push_back(std::make_unique<CSmtpAddress>(address));
    return static_cast<int>(list->size()) - 1;
}

int CSmtpMessage::ParseRecipientList(const CString& text, CArray<CSmtpAddress>& addresses) {
    addresses.RemoveAll();
    const std::string_view s = text.view();
    bool quoted = false;
    size_t start = 0;
    // The loop runs one step past the text so that its end closes the last item as a separator
    // would.
    for (size_t i = 0; i <= s.size(); ++i) {
        const bool end = i == s.size();
        if (!end && s[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (end || (!quoted && (s[i] == ',' || s[i] == ';'))) {
            CString item(s.substr(start, i - start));
            item.Trim();
            const CSmtpAddress address(item);
            if (!address.m_sAddress.IsEmpty())
                addresses.Add(address);
            start = i + 1;
        }
    }
    return addresses.GetSize();
}

bool CSmtpMessage::AddMultipleRecipients(const CString& text, int type) {
    CArray<CSmtpAddress> addresses;
    ParseRecipientList(text, addresses);
    for (const CSmtpAddress& address : addresses)
        AddRecipient(address, type);
    return !addresses.IsEmpty();
}

int CSmtpMessage::GetRecipientCount(int type) const {
    const auto* list = List(type);
    return list ? static_cast<int>(list->size()) : 0;
}

CSmtpAddress* CSmtpMessage::GetRecipient(int index, int type) {
    auto* list = List(type);
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    return (*list)[static_cast<size_t>(index)].get();
}

void CSmtpMessage::AddTextBody(const CString& text) {
    if (!m_bMime) {
        m_RootPart.SetText(text);
        return;
    }
    if (CSmtpBodyPart* part = m_RootPart.FindChildByType("text/plain")) {
        part->SetText(text);
        return;
    }
    // SetText resets the type to text/plain, so the type is set after it; the other order would
    // leave the root without its multipart type.
    m_RootPart.SetText(kPreamble);
    m_RootPart.SetContentType("multipart/mixed");
    CSmtpBodyPart part;
    part.SetCharset(m_RootPart.GetCharset());
    part.SetText(text);
    m_RootPart.AddChild(part);
}

void CSmtpMessage::AddHTMLBody(const CString& html, const CString& contentBase) {
    if (CSmtpBodyPart* part = m_RootPart.FindChildByType("text/html")) {
        part->SetText(html);
        // SetText has just made the part text/plain; without this, FindChildByType would miss it
        // next time.
        part->SetContentType("text/html");
        return;
    }
    m_RootPart.SetText(kPreamble);
    m_RootPart.SetContentType("multipart/mixed");
    CSmtpBodyPart part;
    part.SetCharset(m_RootPart.GetCharset());
    part.SetText(html);
    part.SetContentType("text/html");
    part.SetContentBase(contentBase);
    m_RootPart.AddChild(part);
}

int CSmtpMessage::AddBodyPart(const CSmtpBodyPart& part) {
    // Has to come first: switching MIME on empties the child list.
    SetMime(true);
    return m_RootPart.AddChild(part);
}

void CSmtpMessage::SetMime(bool on) {
    if (m_bMime == on)
        return;
    m_bMime = on;
    m_RootPart.RemoveAllChildren();
    if (!on)
        return;
    // Taken before the preamble overwrites it. m_bMime is already set by now, so AddTextBody puts
    // the text into a child rather than back into the root.
    const CString kept = m_RootPart.GetText();
    m_RootPart.SetText(kPreamble);
    m_RootPart.SetContentType("multipart/mixed");
    if (!kept.IsEmpty())
        AddTextBody(kept);
}

// Tries the sender's domain, then the host name, then "localhost"; IsDomainText judges the first
// two, so an address without '@' or with a blank in its domain moves on to the next.
CString CSmtpMessage::MakeMessageId(const CString& senderAddress) {
    CString domain;
    const int at = senderAddress.ReverseFind('@');
    if (at >= 0)
        domain = senderAddress.Mid(at + 1);
    if (!IsDomainText(domain)) {
        char host[256] = {};
        domain = gethostname(host, sizeof host - 1) == 0 ? CString(host) : CString();
    }
    if (!IsDomainText(domain))
        domain = "localhost";
    CString random(NewUuidText());
    random.Remove('-');
    CString id;
    id.Format("<%s@%s>", random, domain);
    return id;
}

bool CSmtpMessage::HasSafeHeaderText() const {
    // Covers the values GetHeader writes, and the Bcc list besides. A new header field needs its
    // own test here, or a line break in it could add header lines.
    if (!m_From.IsSafe() || !m_ReplyTo.IsSafe() || !IsSafeHeaderText(m_sSubject) ||
        !IsSafeHeaderText(m_sXMailer) || !IsSafeHeaderText(m_sMessageId))
        return false;
    for (const auto* list : {&m_To, &m_Cc, &m_Bcc})
        for (const auto& address : *list)
            if (!address->IsSafe())
                return false;
    for (const CString& line : m_CustomHeaders)
        if (!IsSafeHeaderText(line))
            return false;
    const CSmtpBodyPart& root = m_RootPart;
    return IsSafeHeaderText(root.GetContentType()) && IsSafeHeaderText(root.GetCharset());
}

namespace {

bool HasOverlongLine(const CString& text) {
    constexpr size_t kMostLineBytes = 998;
    size_t run = 0;
    for (const char c : text.view()) {
        // CR and LF reset the count and are not part of it: 998 bytes pass, the 999th makes the
        // line overlong.
        run = c == '\r' || c == '\n' ? 0 : run + 1;
        if (run > kMostLineBytes)
            return true;
    }
    return false;
}

} // namespace

bool CSmtpMessage::SetTextBodyFile(const CString& path, long long offset) {
    constexpr size_t kMostLineBytes = 998;
    m_sBodyFile = path;
    m_nBodyFileOffset = offset;
    m_bBodyFileOverlong = false;
    // The file is scanned now because the header has to name the encoding before the body is sent,
    // so this call precedes GetHeader. Path and offset are kept rather than the text;
    // ForEachPlainBodyLine reads the file again, and it has to stay unchanged until then.
    return ForEachFileLine(path, offset, [&](const std::string& line, bool) {
        m_bBodyFileOverlong = m_bBodyFileOverlong || line.size() > kMostLineBytes;
        return true;
    });
}

bool CSmtpMessage::ForEachPlainBodyLine(const std::function<bool(const CString& line)>& send) const {
    return ForEachFileLine(m_sBodyFile, m_nBodyFileOffset, [&](const std::string& text, bool ended) {
        // A line reported as ended gets CR LF back, any other goes out as it is. Encoding goes by
        // the flag of the whole file, not the length of this line, as the header states one
        // encoding for the body.
        CString line(ended ? text + "\r\n" : text);
        return send(m_bBodyFileOverlong ? EncodeQuotedPrintable(line) : line);
    });
}

CString CSmtpMessage::GetPlainBody() const {
    const CString text = m_RootPart.GetText();
    // The same test as in GetHeader; changing one alone would make header and body disagree.
    return HasOverlongLine(text) ? EncodeQuotedPrintable(text) : text;
}

CString CSmtpMessage::GetHeader() {
    if (!HasSafeHeaderText())
        return CString();
    const CString charset = m_RootPart.GetCharset();
    CString header;
    header.Format("From: %s\r\nTo: %s\r\n", m_From.FormatForHeader(true, charset),
                  JoinForHeader(m_To, charset));
    const CString cc = JoinForHeader(m_Cc, charset);
    if (!cc.IsEmpty())
        header.AppendFormat("Cc: %s\r\n", cc);
    header.AppendFormat("Subject: %s", EncodeHeaderText(m_sSubject, charset));
    if (!m_sXMailer.IsEmpty())
        header.AppendFormat("\r\nX-Mailer: %s", m_sXMailer);
    header += "\r\n";

    // A Content-Type header is MIME's: without MIME-Version a reader may ignore the charset.
    header += "MIME-Version: 1.0\r\n";
    // Three forms: a plain text names its charset here; a multipart root leaves it to its children
    // and adds the boundary; a MIME message without children has no boundary to give.
    if (!m_bMime) {
        header.AppendFormat("Content-Type: %s;\r\n\tcharset=%s\r\n", m_RootPart.GetContentType(), charset);
        if (HasTextBodyFile() ? m_bBodyFileOverlong : HasOverlongLine(m_RootPart.GetText()))
            header += "Content-Transfer-Encoding: quoted-printable\r\n";
    } else if (m_RootPart.GetChildCount() == 0)
        header.AppendFormat("Content-Type: %s\r\n", m_RootPart.GetContentType());
    else
        header.AppendFormat("Content-Type: %s; boundary=\"%s\"\r\n", m_RootPart.GetContentType(),
                            m_RootPart.GetBoundary());

    if (!m_ReplyTo.m_sAddress.IsEmpty())
        header.AppendFormat("Reply-To: %s\r\n", m_ReplyTo.FormatForHeader(true, charset));
    header.AppendFormat("Date: %s\r\n", FormatDate(afx::NowTimeT()));
    // The made id is stored, so a repeated call for the same message gives the same one, and an id
    // set beforehand is kept.
    if (m_sMessageId.IsEmpty())
        m_sMessageId = MakeMessageId(m_From.m_sAddress);
    header.AppendFormat("Message-ID: %s\r\n", m_sMessageId);
    switch (m_nPriority) {
    case LOW_PRIORITY:
        header += "X-Priority: 5\r\n";
        break;
    case NORMAL_PRIORITY:
        header += "X-Priority: 3\r\n";
        break;
    case HIGH_PRIORITY:
        header += "X-Priority: 1\r\n";
        break;
    default:
        break;
    }
    for (const CString& line : m_CustomHeaders)
        header.AppendFormat("%s\r\n", line);
    // The text ends with the CR LF of its last field; the blank line between header and body is
    // not part of it.
    return header;
}
