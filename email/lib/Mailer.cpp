/*
 * Sends mail by one of two roads, a MAPI provider loaded at run time or an SMTP connection, and
 * can append one line per send to a log file. The constructor picks the road and prepares it, and
 * sets m_bReady once that has worked; a send without it ends at once with kNotReady. Both public
 * send calls end in SendAny, which checks the header texts, hands over to SendByMapi or SendBySmtp
 * and then writes the log line. One SendState goes by reference through a send: Fail marks it, and
 * both roads look at its code after collecting the attachments and stop before sending if it is no
 * longer kSent.
 */
#include "email/lib/Mailer.h"

#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Time.h"
#include "email/lib/KXMSMTPConnection.h"
#include "email/lib/MapiMessageComposer.h"
#include "email/lib/OpenSSLBinding.h"
#include "email/lib/SmtpCoding.h"
#include "email/lib/SmtpMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const ErrorTitle kTitle("MAPIMailer Error");

// A file named in an attachment list may still be being written by the step before.
constexpr int kFileChecks = 10;
// Ten checks at this pause come to about two seconds for one file.
constexpr int kFileCheckPauseMs = 200;
// Five tries walk the whole cycle of NextLoginMethod: starting from PLAIN they are PLAIN, LOGIN,
// CRAM-MD5, none and PLAIN again.
constexpr int kConnectAttempts = 5;
// CollectAttachments cuts the mark off with Mid(3) and also spells it out in "_-_!", so a change
// of its text or length must be made there too.
const char kKeepMark[] = "_-_";

// PLAIN, LOGIN, CRAM-MD5, none, then PLAIN again; NTLM is kept.
int NextLoginMethod(int method) {
    switch (method) {
    case CKXMSMTPConnection::AUTH_PLAIN:
        return CKXMSMTPConnection::AUTH_LOGIN;
    case CKXMSMTPConnection::AUTH_LOGIN:
        return CKXMSMTPConnection::AUTH_CRAM_MD5;
    case CKXMSMTPConnection::AUTH_CRAM_MD5:
        return CKXMSMTPConnection::AUTH_NONE;
    case CKXMSMTPConnection::AUTH_NONE:
        return CKXMSMTPConnection::AUTH_PLAIN;
    // A number outside the cycle comes back unchanged, so the next try repeats it.
    default:
        return method;
    }
}

// The send log holds one line per send: a line break from a refused subject or a server reply
// must not start a line of its own.
CString OneLine(const CString& text) {
    CString line = text;
    for (int i = 0; i < line.GetLength(); ++i) {
        // Without the cast, a byte of 0x80 or more would be negative where char is signed, count
        // as a control byte and turn accented letters into blanks.
        auto byte = static_cast<unsigned char>(line.GetAt(i));
        // Each control byte becomes one blank, so the length stays the same: a CR LF pair leaves
        // two blanks. Tabs are kept.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            line.SetAt(i, ' ');
    }
    return line;
}

// Another login can help only with a server that answered: one that cannot be reached, is too
// slow or shows a certificate we refuse does the same again, and each try would cost its wait.
bool WorthAnotherAttempt(SmtpFailureKind kind) {
    switch (kind) {
    case SmtpFailureKind::Refused:
    case SmtpFailureKind::TimedOut:
    case SmtpFailureKind::NotFound:
    case SmtpFailureKind::Unreachable:
    case SmtpFailureKind::CertificateRefused:
    case SmtpFailureKind::NoTls:
        return false;
    // LoginRefused and ServerRefused land here, and so do Lost, Other and None: the server may
    // take a different login, or the cause is not known to be lasting.
    default:
        return true;
    }
}

// Compares case and all. A text shorter than start gives a shorter Left and so does not match.
bool StartsWith(const CString& text, const char* start) {
    return text.Left(static_cast<int>(std::strlen(start))) == start;
}

} // namespace

// The outcome of one send. SendAny starts resultText with the subject, and each Fail adds "-" and
// its message, so two failures read "Subject-first-second" while code holds the later one.
struct CMailer::SendState {
    int code = kSent;
    CString resultText;
};

// Looks at the first six characters alone, in either case: "<html>..." counts as HTML, while a
// leading blank, a doctype or "<html lang=...>" makes the text plain.
bool IsHTMLText(const CString& text) {
    bool html = false;
    RunReported(kTitle, [&] {
        if (text.GetLength() < 6)
            return;
        CString start = text.Left(6);
        html = start.MakeUpper() == "<HTML>";
    });
    return html;
}

// A negative connectionType takes everything from the stored settings of the site, and the host,
// port, sender, login and TLS arguments are then ignored. Zero means MAPI and a positive number
// SMTP, both with the caller's values. Nothing is returned: success shows in m_bReady, and a
// failed setup leaves its words in m_sFailureReason.
CMailer::CMailer(CString site, int connectionType, CString host, int port, CString senderName,
                 CString senderAddress, CString userName, CString password, int productId, int loginMethod,
                 bool useSSL) {
    m_nProductId = productId;
    m_bUseSSL = useSSL ? TRUE : FALSE;
    RunReported(kTitle, [&] {
        CString sendmailProgram;
        if (connectionType < 0) {
            // An empty site falls back to the stored one, and this happens on the settings branch
            // alone.
            if (site.IsEmpty())
                site = CRegistryKey().ReadString(RegKeyStorefront, "", "Site", "");
            CEmailSetup setup(RegKeyUtilities, site, false);
            m_bUseMAPI = setup.GetConnectionType() == CEmailSetup::kMapi;
            m_sHost = setup.GetSMTPServer();
            m_nPort = setup.GetSMTPPort();
            m_sSenderName = setup.GetSenderName();
            m_sSenderAddress = setup.GetReplyAddress();
            m_sUserName = setup.GetUserName();
            m_sPassword = setup.GetPassword();
            // Overwrites the argument, so ConnectSmtp below gets the stored login method.
            loginMethod = setup.GetAuthenticationType();
            m_bUseSSL = setup.GetSSL();
            sendmailProgram = setup.GetSendmailProgram();
        } else {
            m_bUseMAPI = connectionType == 0;
            m_sHost = host;
            m_nPort = port;
            m_sSenderName = senderName;
            m_sSenderAddress = senderAddress;
            m_sUserName = userName;
            m_sPassword = password;
            // No argument carries the sendmail program, so it comes from the stored settings even
            // when the caller gives all the rest.
            if (m_bUseMAPI)
                sendmailProgram = CEmailSetup(RegKeyUtilities, site, false).GetSendmailProgram();
        }
        if (m_bUseMAPI)
            LoadMapi(sendmailProgram);
        else
            ConnectSmtp(loginMethod);
    });
}

// Fills m_hMAPI and the five function pointers that SendByMapi calls. No session is opened here;
// each send logs on for itself.
void CMailer::LoadMapi(const CString& sendmailProgram) {
    SetMapiMessageComposer(&CMapiMessageComposer::Instance());
    m_hMAPI = MapiLoadLibrary(sendmailProgram);
    if (!m_hMAPI) {
        m_sFailureReason = "Can't find the sendmail program";
        g_Log.AddLine(m_sFailureReason);
        return;
    }
    m_pfnMAPILogon = reinterpret_cast<LPMAPILOGON>(MapiGetProcAddress(m_hMAPI, "MAPILogon"));
    m_pfnMAPILogoff = reinterpret_cast<LPMAPILOGOFF>(MapiGetProcAddress(m_hMAPI, "MAPILogoff"));
    m_pfnMAPISendMail = reinterpret_cast<LPMAPISENDMAIL>(MapiGetProcAddress(m_hMAPI, "MAPISendMail"));
    m_pfnMAPIFreeBuffer = reinterpret_cast<LPMAPIFREEBUFFER>(MapiGetProcAddress(m_hMAPI, "MAPIFreeBuffer"));
    m_pfnMAPIResolveName =
        reinterpret_cast<LPMAPIRESOLVENAME>(MapiGetProcAddress(m_hMAPI, "MAPIResolveName"));
    // SendByMapi calls these pointers without testing them, so one missing function must keep
    // m_bReady unset. The library stays loaded until the destructor frees it.
    if (!m_pfnMAPILogon || !m_pfnMAPILogoff || !m_pfnMAPISendMail || !m_pfnMAPIFreeBuffer ||
        !m_pfnMAPIResolveName) {
        m_sFailureReason = "Can't find all MAPI functions";
        g_Log.AddLine(m_sFailureReason);
        return;
    }
    m_bReady = 1;
}

// Hands on the same fixed end time each time, so a connection made for a retry gets what is left
// of the time-out and not a new one. m_Deadline must be set before the call.
std::unique_ptr<CKXMSMTPConnection> CMailer::NewConnection() const {
    auto connection = std::make_unique<CKXMSMTPConnection>();
    // The mailer words the failure in one line of its own; the client's warnings, one per try,
    // stay in the program log file.
    connection->m_bQuietReports = true;
    connection->SetDeadline(m_Deadline);
    return connection;
}

// Leaves its result in m_bReady and m_sFailureReason. When it gives up over TLS, m_pConnection
// stays null, which is why the destructor tests it.
void CMailer::ConnectSmtp(int loginMethod) {
    // A connection that asked for TLS is never made in clear text: whatever kept the binding from
    // being ready (it logged why) leaves the mailer unable to send.
    if (m_bUseSSL && !g_bOpenSSLReady && BindOpenSSL() != OpenSSLBindResult::Ready) {
        m_sFailureReason = "TLS was asked for and the OpenSSL libraries cannot be used";
        return;
    }
    // One time-out for every try and the sends after them: the whole conversation.
    m_Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CKXMSMTPConnection::TimeoutSetting());
    m_pConnection = NewConnection();
    // Starts with the method that was stored after an earlier success; with none stored, the
    // presence of a user name decides between PLAIN and no login.
    int method = static_cast<int>(CRegistryKey().ReadDword(
        RegKeyUtilities, "", kConnectionTypeValue,
        m_sUserName.IsEmpty() ? CKXMSMTPConnection::AUTH_NONE : CKXMSMTPConnection::AUTH_PLAIN));
    // -1 stands for no choice by the caller; any other value overrides the stored method.
    if (loginMethod != -1)
        method = loginMethod;
    for (int attempt = 0; attempt < kConnectAttempts && !m_bReady; ++attempt) {
        // A try counts when Connect returns true and the connection has also reported no failure
        // on the way.
        if (m_pConnection->Connect(m_sHost, method, m_sUserName, m_sPassword, m_nPort, m_bUseSSL != FALSE) &&
            !m_pConnection->HasFailed()) {
            m_bReady = 1;
            // Drops the words of earlier tries, so a mailer that got through at the second method
            // shows no failure.
            m_sFailureReason.Empty();
            // A server that let us in without the login we have would, once remembered, make
            // every later mailer skip the login, and a server that then wants it refuse them all.
            if (method != CKXMSMTPConnection::AUTH_NONE || m_sUserName.IsEmpty())
                CRegistryKey().WriteDword(RegKeyUtilities, "", kConnectionTypeValue,
                                          static_cast<DWORD>(method));
            break;
        }
        // This is a reference into the connection object, so it must not be used once
        // NewConnection has replaced that object further down.
        const SmtpFailure& failure = m_pConnection->GetFailure();
        m_sFailureReason = DescribeSmtpFailure(failure, true);
        if (!WorthAnotherAttempt(failure.kind) || std::chrono::steady_clock::now() >= m_Deadline)
            break;
        // With a user name, the next try gets a fresh connection and the next login method.
        // Without one there is no login to vary, so the same object connects again with the same
        // method.
        if (!m_sUserName.IsEmpty()) {
            m_pConnection = NewConnection();
            method = NextLoginMethod(method);
        }
    }
}

// Builds the one line that stands for a failure. The connecting flag changes the wording of
// ServerRefused alone: a refused session while connecting, a refused message while sending.
CString CMailer::DescribeSmtpFailure(const SmtpFailure& failure, bool connecting) const {
    // Named as the socket takes it: the low 16 bits of whatever number a caller handed on.
    CString server;
    // The mask keeps the low 16 bits: a port given as 65561 is shown as 25, and -1 as 65535.
    server.Format("%s:%u", m_sHost, static_cast<unsigned>(m_nPort) & 0xFFFFu);
    CString text;
    switch (failure.kind) {
    case SmtpFailureKind::Refused:
        text.Format("the connection to the mail server %s was refused", server);
        break;
    case SmtpFailureKind::TimedOut:
        text.Format("the connection to the mail server %s timed out", server);
        break;
    case SmtpFailureKind::NotFound:
        text.Format("the mail server %s was not found", server);
        break;
    case SmtpFailureKind::Unreachable:
        text.Format("the mail server %s could not be reached", server);
        break;
    case SmtpFailureKind::Lost:
        text.Format("the connection to the mail server %s was lost", server);
        break;
    case SmtpFailureKind::LoginRefused:
        text.Format("the login to the mail server %s was refused", server);
        break;
    case SmtpFailureKind::CertificateRefused:
        text.Format("the certificate of the mail server %s was refused", server);
        break;
    case SmtpFailureKind::NoTls:
        text.Format("the mail server %s does not offer TLS", server);
        break;
    case SmtpFailureKind::ServerRefused:
        text.Format(connecting ? "the mail server %s refused the session"
                               : "the mail server %s refused the message",
                    server);
        break;
    // Takes Other and None, the kinds that have no wording of their own.
    default:
        text.Format("the mail server %s could not be used", server);
        break;
    }
    // The detail can be the server's own text, so it is put on one line before it joins the
    // message.
    if (!failure.detail.IsEmpty())
        text += ": " + OneLine(failure.detail);
    // The words say what happened; only a failure without words of its own keeps its code.
    if (failure.status != 0 && failure.kind == SmtpFailureKind::None)
        text.AppendFormat(" (error %x)", static_cast<unsigned>(failure.status));
    return text;
}

// There is no MAPI session to close here, because SendByMapi logs off at the end of each send. The
// library can therefore be freed directly.
CMailer::~CMailer() {
    RunReported(kTitle, [&] {
        if (m_hMAPI) {
            MapiFreeLibrary(m_hMAPI);
            m_hMAPI = nullptr;
        }
        if (m_pConnection) {
            // The argument is sendQuit: QUIT is sent only on a connection that became ready.
            m_pConnection->Disconnect(m_bReady != 0);
            m_pConnection.reset();
        }
    });
}

// Cuts the item at start out of a semicolon list, trims it and returns where the next one begins,
// or -1 after the last. For "a; b" the call at 0 gives "a" and returns 2, and the call at 2 gives
// "b" and returns -1. An empty list, or one that ends in a semicolon, yields an empty item, which
// callers must skip.
int CMailer::GetNextListItem(int start, const CString& list, CString& item) {
    // Starting from -1 means that a caller's loop also ends if the work below is cut short.
    int next = -1;
    RunReported(kTitle, [&] {
        int end = list.Find(';', start);
        if (end < 0) {
            item = list.Mid(start);
        } else {
            item = list.Mid(start, end - start);
            next = end + 1;
        }
        item.Trim();
    });
    return next;
}

// Records a failure without stopping anything; the caller must return or go on by itself.
// m_bReportsFailures governs the log line alone. A given reason goes to m_sFailureReason in place
// of the message, so that it can be kept without a prefix such as "Can't send message: ".
void CMailer::Fail(SendState& state, int code, const CString& message, const CString& reason) {
    if (m_bReportsFailures)
        g_Log.AddLine(message);
    state.code = code;
    state.resultText += "-" + message;
    m_sFailureReason = reason.IsEmpty() ? message : reason;
}

int CMailer::Send(CString to, CString cc, CString subject, CString body, CString attachments, bool zip,
                  CString bcc) {
    return SendAny(to, cc, subject, body, TextFile(), attachments, zip, bcc);
}

// Sends the text of a file from offset to its end as the body, without copies or attachments.
int CMailer::SendTextFile(CString to, CString subject, const CString& path, long long offset) {
    return SendAny(to, CString(), subject, CString(), TextFile{path, offset}, CString(), false, CString());
}

// Each return inside the lambda leaves the lambda alone, so a send that was refused early still
// reaches the log line at the end.
int CMailer::SendAny(CString to, CString cc, CString subject, CString body, const TextFile& file,
                     CString attachments, bool zip, CString bcc) {
    // Taken before the work, so the log shows when the send began even if attachments or the
    // server took long.
    const CTime started = CTime::GetCurrentTime();
    SendState state;
    state.resultText = subject;
    bool finished = RunReported(kTitle, [&] {
        if (!m_bReady) {
            // The MAPI road said why at construction; the SMTP road's tries were quiet.
            if (!m_bUseMAPI && !m_sFailureReason.IsEmpty()) {
                Fail(state, kNotReady, "Can't send message: " + m_sFailureReason, m_sFailureReason);
            } else {
                // Fail is not used here because it would log the message a second time.
                state.code = kNotReady;
                // Logged when it happened; the send log still says why nothing went.
                if (!m_sFailureReason.IsEmpty())
                    state.resultText += "-" + m_sFailureReason;
            }
            return;
        }
        // From here on the reason belongs to this send and not to an earlier one.
        m_sFailureReason.Empty();
        // Order data must never become a header line of its own or an SMTP command.
        for (const CString* text : {&subject, &to, &cc, &bcc, &m_sSenderName, &m_sSenderAddress}) {
            // Subject, recipient lists and sender are tested before either road starts, and the
            // first bad one ends the send.
            if (!IsSafeHeaderText(*text)) {
                Fail(state, kUnsafeHeaderText, "Line break in the subject or an address");
                return;
            }
        }
        if (m_bUseMAPI) {
            if (!file.path.IsEmpty()) {
                // MAPI takes the note text as one string in memory, so the file is read here and
                // replaces body. The SMTP road passes the path and offset on instead.
                std::ifstream in(ToSystemPath(file.path).str(), std::ios::binary);
                in.seekg(file.offset);
                body = CString(
                    std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
            }
            SendByMapi(state, to, cc, bcc, subject, body, attachments, zip);
        } else {
            SendBySmtp(state, to, cc, bcc, subject, body, file, attachments, zip);
        }
    });
    if (!finished)
        return state.code;
    CString line;
    // A time of 9:03:07 is written as 09:03.07, with a full stop before the seconds. Copy
    // recipients are not listed, and a failed send carries its reasons after the subject.
    line.Format("%04d/%02d/%02d-%02d:%02d.%02d Sent %s to %s. %s(%ld)", started.GetYear(), started.GetMonth(),
                started.GetDay(), started.GetHour(), started.GetMinute(), started.GetSecond(),
                OneLine(state.resultText), OneLine(to), state.code == kSent ? "OK" : "Error",
                static_cast<long>(state.code));
    WriteSendLog(line);
    return state.code;
}

// Turns the attachment text into the paths to attach, zipped if asked. Problems go into state
// while the walk goes on, so one send can name several missing files; the caller must check
// state.code before it sends. skipListForm leaves out a semicolon list but not a folder.
std::vector<CString> CMailer::CollectAttachments(SendState& state, const CString& attachments, bool zip,
                                                 bool skipListForm) {
    std::vector<CString> held;
    struct Item {
        CString path;
        bool keep;
    };
    std::vector<Item> files;

    // The folder form: "!" and a folder whose files are all attached. The MAPI road takes the keep
    // mark after the "!", the SMTP road before it.
    CString spec = attachments;
    bool folderForm = false;
    bool keepAll = false;
    if (m_bUseMAPI) {
        if (StartsWith(spec, "!")) {
            folderForm = true;
            // For "!_-_/out" this leaves "_-_/out"; the mark then sets keepAll, and the folder is
            // "/out".
            spec = spec.Mid(1);
            if (StartsWith(spec, kKeepMark)) {
                keepAll = true;
                spec = spec.Mid(3);
            }
        }
    } else if (StartsWith(spec, "!") || StartsWith(spec, "_-_!")) {
        folderForm = true;
        // For "_-_!/out" the mark goes first and the "!" after it. "!_-_/out" sets no keepAll on
        // this road, since its first character is "!"; the folder is then "_-_/out".
        if (StartsWith(spec, kKeepMark)) {
            keepAll = true;
            spec = spec.Mid(3);
        }
        spec = spec.Mid(1);
    }

    if (folderForm) {
        CStringArray names;
        // The files found are not waited for as listed ones are, and a folder that yields no names
        // gives no attachments and no failure.
        FindFiles(spec, names, false, true);
        for (const CString& name : names)
            files.push_back({name, keepAll});
    } else if (!skipListForm) {
        int position = 0;
        do {
            CString item;
            position = GetNextListItem(position, spec, item);
            // In a do-while loop, continue goes to the condition, so an empty last item still ends
            // the walk.
            if (item.IsEmpty())
                continue;
            bool keep = false;
            if (StartsWith(item, kKeepMark)) {
                keep = true;
                item = item.Mid(3);
            }
            if (!WaitForFile(item, kFileChecks, kFileCheckPauseMs)) {
                CString message;
                message.Format("Attachment %s does not exist", item);
                Fail(state, kMissingAttachment, message);
                continue;
            }
            files.push_back({item, keep});
        } while (position != -1);
    }

    for (Item& file : files) {
        // Tested before zipping, so files over the limit are not packed. Each of them records its
        // own failure.
        if (static_cast<int>(held.size()) >= kMaxAttachments) {
            Fail(state, kTooManyAttachments, "Too many attachments have been specified");
            continue;
        }
        if (zip) {
            // AddFileToZip gets a copy, and the copy becomes the attachment path only on success.
            // After an error the original path is attached, and since that is logged without Fail,
            // the mail can still go out. The keep mark has an effect here alone, as the last
            // argument.
            CString path = file.path;
            int result = AddFileToZip(path, CString(), true, !file.keep);
            if (result < 0) {
                CString message;
                message.Format("Error zipping '%s' (%ld)", file.path, static_cast<long>(result));
                g_Log.AddLine(message);
            } else {
                file.path = path;
            }
        }
        held.push_back(file.path);
        CString message;
        message.Format("Adding '%s' as an attachment", file.path);
        g_Log.AddLine(message);
    }
    return held;
}

// Logs on, resolves the recipients, collects the attachments and sends, in that order.
void CMailer::SendByMapi(SendState& state, const CString& to, const CString& cc, const CString& bcc,
                         const CString& subject, const CString& body, const CString& attachments, bool zip) {
    g_Log.AddLine("Creating (MAPI) email message");
    CLogIndentScope indent;
    if (!m_hSession) {
        char empty[] = "";
        ULONG result = m_pfnMAPILogon(0, empty, empty, MAPI_LOGON_UI, 0, &m_hSession);
        if (result != SUCCESS_SUCCESS) {
            CString message;
            message.Format("Can't logon to mail server (0X%X)", result);
            Fail(state, kCannotLogon, message);
            // Cleanup does not exist yet at this point, so the handle is reset by hand and the
            // next send logs on anew.
            m_hSession = 0;
            return;
        }
    }
    // Owns the entries that MAPIResolveName allocates. It is declared before cleanup because
    // locals are destroyed in reverse order, so the vector still exists when Cleanup walks it.
    std::vector<MapiRecipDesc*> recipients;
    // Every send has a session of its own, closed on every way out.
    struct Cleanup {
        CMailer& mailer;
        std::vector<MapiRecipDesc*>& recipients;
        ~Cleanup() {
            for (MapiRecipDesc* recipient : recipients)
                mailer.m_pfnMAPIFreeBuffer(recipient);
            mailer.m_pfnMAPILogoff(mailer.m_hSession, 0, 0, 0);
            mailer.m_hSession = 0;
        }
    } cleanup{*this, recipients};

    // The first unknown recipient ends the walk through all three lists. Too many recipients do
    // not: the walk goes on and records a failure for each one over the limit.
    bool recipientFailed = false;
    const std::pair<const CString*, ULONG> lists[] = {{&to, MAPI_TO}, {&cc, MAPI_CC}, {&bcc, MAPI_BCC}};
    for (const auto& [list, recipientClass] : lists) {
        int position = 0;
        while (!recipientFailed && position != -1) {
            CString item;
            position = GetNextListItem(position, *list, item);
            if (item.IsEmpty())
                continue;
            MapiRecipDesc* entry = nullptr;
            // GetBuffer supplies the writable pointer the MAPI call asks for, and ReleaseBuffer
            // must follow before item is used again in the messages.
            ULONG result = m_pfnMAPIResolveName(m_hSession, 0, item.GetBuffer(), 0, 0, &entry);
            item.ReleaseBuffer();
            if (result != SUCCESS_SUCCESS) {
                CString message;
                message.Format("Can't find recipient %s, (0X%X)", item, result);
                Fail(state, kUnknownRecipient, message);
                recipientFailed = true;
                break;
            }
            if (static_cast<int>(recipients.size()) >= kMaxRecipients) {
                Fail(state, kTooManyRecipients, "Too many recipients have been specified");
                // This entry never gets into recipients, so Cleanup would not free it.
                m_pfnMAPIFreeBuffer(entry);
                continue;
            }
            // The list the name came from decides between To, Cc and Bcc, whatever the resolved
            // entry held.
            entry->ulRecipClass = recipientClass;
            recipients.push_back(entry);
            CString message;
            message.Format("Adding recipient '%s' to email", CString(entry->lpszName));
            g_Log.AddLine(message);
        }
    }

    // Also runs after an unknown recipient: a semicolon list is then skipped, but a folder is
    // still collected. The test of state.code stops the send for recipient and attachment failures
    // alike.
    std::vector<CString> paths = CollectAttachments(state, attachments, zip, recipientFailed);
    if (state.code != kSent)
        return;

    CString message;
    message.Format("Sending email with a subject of '%s' to %s", subject, to);
    g_Log.AddLine(message);
    // MapiMessage takes pointers to writable text and the parameters are const, so the subject and
    // body are copied.
    CString subjectText = subject;
    CString noteText = body;
    // lpRecips needs one contiguous array, while the entries were allocated one by one. The copies
    // are shallow: their names and addresses still belong to the entries, which must not be freed
    // before the send returns.
    std::vector<MapiRecipDesc> recipientArray;
    for (MapiRecipDesc* recipient : recipients)
        recipientArray.push_back(*recipient);
    std::vector<MapiFileDesc> files;
    // Taken by reference because each descriptor points into the buffer of its path; paths must
    // stay unchanged until MAPISendMail returns.
    for (CString& path : paths) {
        MapiFileDesc file{};
        // In MAPI, -1 means that the attachment has no position within the note text.
        file.nPosition = static_cast<ULONG>(-1);
        file.lpszPathName = path.GetBuffer();
        files.push_back(file);
    }
    MapiMessage mapiMessage{};
    mapiMessage.lpszSubject = subjectText.GetBuffer();
    mapiMessage.lpszNoteText = noteText.GetBuffer();
    mapiMessage.nRecipCount = static_cast<ULONG>(recipientArray.size());
    mapiMessage.lpRecips = recipientArray.data();
    mapiMessage.nFileCount = static_cast<ULONG>(files.size());
    mapiMessage.lpFiles = files.empty() ? nullptr : files.data();
    ULONG result = m_pfnMAPISendMail(m_hSession, 0, &mapiMessage, 0, 0);
    subjectText.ReleaseBuffer();
    noteText.ReleaseBuffer();
    for (CString& path : paths)
        path.ReleaseBuffer();
    if (result != SUCCESS_SUCCESS) {
        CString failure;
        failure.Format("Can't send message (0X%X)", result);
        Fail(state, kCannotSend, failure);
        return;
    }
    g_Log.AddLine("Email successfully sent");
}

// Builds the whole message before anything is sent and uses the connection that the constructor
// opened. A failed send leaves m_bReady as it was, so a later send tries the same connection
// again.
void CMailer::SendBySmtp(SendState& state, const CString& to, const CString& cc, const CString& bcc,
                         const CString& subject, const CString& body, const TextFile& file,
                         const CString& attachments, bool zip) {
    g_Log.AddLine("Creating (SMTP) email message");
    CLogIndentScope indent;
    CSmtpMessage message;
    if (m_sSenderAddress.IsEmpty()) {
        Fail(state, kNoSenderAddress, "Return email address hasn't been specified.");
        return;
    }
    CSmtpAddress sender(m_sSenderName, m_sSenderAddress);
    message.m_From = sender;
    message.m_ReplyTo = sender;
    if (!to.IsEmpty())
        message.AddMultipleRecipients(to, CSmtpMessage::TO);
    if (!cc.IsEmpty())
        message.AddMultipleRecipients(cc, CSmtpMessage::CC);
    if (!bcc.IsEmpty())
        message.AddMultipleRecipients(bcc, CSmtpMessage::BCC);

    for (const CString& path : CollectAttachments(state, attachments, zip, false)) {
        CSmtpBodyPart part;
        part.SetFilename(path);
        message.AddBodyPart(part);
    }
    // Comes after the loop, so all attachment problems are recorded before the send is given up.
    if (state.code != kSent)
        return;

    message.m_sSubject = subject;
    // A file takes precedence over body, and the HTML test is made only on text passed as a
    // string.
    if (!file.path.IsEmpty()) {
        if (!message.SetTextBodyFile(file.path, file.offset)) {
            Fail(state, kCannotSend, "Can't read the message text from " + file.path);
            return;
        }
    } else if (IsHTMLText(body)) {
        message.SetMime(true);
        message.AddHTMLBody(body, CString());
    } else {
        message.AddTextBody(body);
    }
    CString line;
    line.Format("Sending email with a subject of '%s' to %s", subject, to);
    g_Log.AddLine(line);
    if (!m_pConnection->SendMessage(message)) {
        // A copy, because detail may be filled in next: when the connection recorded no failure
        // kind, up to 200 characters of its last reply have to explain the refusal.
        SmtpFailure failure = m_pConnection->GetFailure();
        if (failure.kind == SmtpFailureKind::None)
            failure.detail = m_pConnection->GetLastCommandResponse().Left(200);
        const CString reason = DescribeSmtpFailure(failure, false);
        Fail(state, kCannotSend, "Can't send message: " + reason, reason);
        return;
    }
    g_Log.AddLine("Email successfully sent");
}

// Writes nothing when the product's settings have logging turned off. A log that cannot be opened
// or written does not change the result of the send.
void CMailer::WriteSendLog(const CString& line) {
    RunReported(kTitle, [&] {
        CEmailSetup setup(m_nProductId, CString(), false);
        if (!setup.GetLogInfo())
            return;
        // Appended, never truncated: several programs may log sends into one file at once.
        int fd = open(ToSystemPath(setup.GetLogFileName()), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0)
            return;
        // The line and its end are joined into one buffer so that, as a rule, a single write
        // appends them together and lines of other programs do not land in between.
        std::string bytes = line.str() + "\r\n";
        size_t written = 0;
        // write may take only part of the bytes: after 40 of 100, the next call starts at byte 40
        // with 60 left.
        while (written < bytes.size()) {
            ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
            // A signal interrupted the call before it wrote anything, so the same bytes are tried
            // again.
            if (count < 0 && errno == EINTR)
                continue;
            // Any other error, or no progress, ends the loop, which may leave the line incomplete,
            // and the file is still closed.
            if (count <= 0)
                break;
            written += static_cast<size_t>(count);
        }
        close(fd);
    });
}
