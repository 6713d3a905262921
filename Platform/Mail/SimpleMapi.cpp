/*
 * Provides Simple MAPI calls on top of a local sendmail program. A logon picks the program, from
 * the profile or the library loaded last, and returns a session handle; MAPISendMail checks
 * session, recipients and attachments, lets the registered composer write the message and feeds it
 * to the program. Libraries, sessions and the composer pointer are globals guarded by g_lock,
 * which is released before the composer or the program runs. No send succeeds until a composer is
 * set.
 */
#include "Platform/Mail/SimpleMapi.h"

#include "Platform/Win/Process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

struct MapiLibrary {
    CString program;
};

namespace {

// Holds its own copy of the program name, so a session outlives the library it was opened from.
struct Session {
    CString program;
};

std::mutex g_lock;
// Not owned here. MAPISendMail uses its copy of the pointer after releasing the lock, so a
// composer must stay alive until running sends are done, even once replaced.
IMapiMessageComposer* g_pComposer = nullptr;
std::vector<MapiLibrary*> g_libraries; // in the order loaded
// Owns the open sessions; a handle is valid only while its pointer is in this set.
std::set<Session*> g_sessions;

bool IsExecutableFile(const std::string& path) {
    struct stat status;
    // The regular-file test is needed because a folder can pass the X_OK check as well.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program named without a folder is looked for on PATH, as starting it will.
bool ProgramExists(const CString& program) {
    std::string name = program.str();
    if (name.empty())
        return false;
    // A name with a slash is a path and is not searched for on PATH.
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name);
    return !FindProgramOnPath(program).IsEmpty();
}

bool HasControlByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes above 127 could be negative where char is signed and would count
        // as control bytes, refusing UTF-8 names.
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Strips only blanks and tabs; a line end at the edge stays, so SplitRecipient still refuses it as
// a control byte.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "Name <address>" or a bare address. False for what the mail system could not deliver to.
bool SplitRecipient(const std::string& item, std::string& name, std::string& address) {
    std::string text = Trim(item);
    if (text.empty() || HasControlByte(text))
        return false;
    size_t open = text.rfind('<');
    if (open != std::string::npos) {
        if (text.back() != '>')
            return false;
        // For "Sales" <sales> the bracket is at 8 and the size is 15, so 5 characters from 9 give
        // sales; the name then loses its quotes.
        address = Trim(text.substr(open + 1, text.size() - open - 2));
        name = Trim(text.substr(0, open));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        if (name.empty())
            name = address;
    } else {
        address = text;
        name = text;
    }
    // Rejects an empty address and blanks or brackets left inside it. name and address may already
    // be filled when the result is false.
    return !address.empty() && address.find_first_of(" \t<>") == std::string::npos;
}

// The caller must hold g_lock. The handle is only compared with the set, not followed, so an
// unknown or closed one gives nullptr.
Session* FindSession(LHANDLE handle) {
    auto* session = reinterpret_cast<Session*>(handle);
    return g_sessions.count(session) ? session : nullptr;
}

// Prefers the address field, without the SMTP: prefix that MAPIResolveName adds, and falls back to
// parsing the name. An empty result makes MAPISendMail refuse the recipient.
std::string AddressOf(const MapiRecipDesc& recipient) {
    std::string address = recipient.lpszAddress ? recipient.lpszAddress : "";
    if (address.size() >= 5 && strncasecmp(address.c_str(), "SMTP:", 5) == 0)
        address.erase(0, 5);
    if (address.empty() && recipient.lpszName) {
        std::string name;
        SplitRecipient(recipient.lpszName, name, address);
    }
    return address;
}

// The local mail system takes lines ended by LF alone.
std::string ToLocalLineEnds(const std::string& text) {
    std::string local;
    local.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        local += text[i];
    }
    return local;
}

} // namespace

void SetMapiMessageComposer(IMapiMessageComposer* composer) {
    std::lock_guard guard(g_lock);
    g_pComposer = composer;
}

HMAPILIB MapiLoadLibrary(const CString& sendmailProgram) {
    if (!ProgramExists(sendmailProgram))
        return nullptr;
    // The handle is just a record of the program name; each call makes a new one, even for the
    // same program, to be released with MapiFreeLibrary.
    auto* library = new MapiLibrary{sendmailProgram};
    std::lock_guard guard(g_lock);
    g_libraries.push_back(library);
    return library;
}

void MapiFreeLibrary(HMAPILIB library) {
    if (!library)
        return;
    std::lock_guard guard(g_lock);
    // Looking the pointer up before deleting makes an unknown or already freed handle a no-op.
    auto found = std::find(g_libraries.begin(), g_libraries.end(), library);
    if (found == g_libraries.end())
        return;
    g_libraries.erase(found);
    delete library;
}

void* MapiGetProcAddress(HMAPILIB library, const char* name) {
    if (!library || !name)
        return nullptr;
    struct Entry {
        const char* name;
        void* address;
    };
    static const Entry entries[] = {
        {"MAPILogon", reinterpret_cast<void*>(&MAPILogon)},
        {"MAPILogoff", reinterpret_cast<void*>(&MAPILogoff)},
        {"MAPISendMail", reinterpret_cast<void*>(&MAPISendMail)},
        {"MAPIFreeBuffer", reinterpret_cast<void*>(&MAPIFreeBuffer)},
        {"MAPIResolveName", reinterpret_cast<void*>(&MAPIResolveName)},
    };
    // Names match by exact case; the caller must cast the result back to the function's real type.
    for (const Entry& entry : entries)
        if (std::strcmp(entry.name, name) == 0)
            return entry.address;
    return nullptr;
}

ULONG MAPILogon(ULONG_PTR, LPSTR lpszProfileName, LPSTR, FLAGS, ULONG, LPLHANDLE lplhSession) {
    if (!lplhSession)
        return MAPI_E_FAILURE;
    *lplhSession = 0;
    std::lock_guard guard(g_lock);
    CString program;
    // A profile names the sendmail program; the empty profile is that of the library loaded last.
    if (lpszProfileName && *lpszProfileName)
        program = lpszProfileName;
    else if (!g_libraries.empty())
        program = g_libraries.back()->program;
    else
        return MAPI_E_LOGIN_FAILURE;
    // The set keeps the session until MAPILogoff deletes it. A program named by a profile is not
    // checked here, unlike in MapiLoadLibrary.
    auto* session = new Session{program};
    g_sessions.insert(session);
    *lplhSession = reinterpret_cast<LHANDLE>(session);
    return SUCCESS_SUCCESS;
}

ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR, FLAGS, ULONG) {
    std::lock_guard guard(g_lock);
    Session* session = FindSession(lhSession);
    if (!session)
        return MAPI_E_INVALID_SESSION;
    g_sessions.erase(session);
    delete session;
    return SUCCESS_SUCCESS;
}

ULONG MAPIFreeBuffer(LPVOID pv) {
    // Matches the calloc in MAPIResolveName; a null pointer is fine for free.
    std::free(pv);
    return SUCCESS_SUCCESS;
}

ULONG MAPIResolveName(LHANDLE lhSession, ULONG_PTR, LPSTR lpszName, FLAGS, ULONG, lpMapiRecipDesc* lppRecip) {
    if (!lppRecip)
        return MAPI_E_FAILURE;
    *lppRecip = nullptr;
    {
        // The lock covers only the session check; parsing and allocating need no shared state.
        std::lock_guard guard(g_lock);
        if (!FindSession(lhSession))
            return MAPI_E_INVALID_SESSION;
    }
    std::string name;
    std::string address;
    if (!lpszName || !SplitRecipient(lpszName, name, address))
        return MAPI_E_UNKNOWN_RECIPIENT;
    address = "SMTP:" + address;
    // One block, so that one MAPIFreeBuffer releases the entry with its texts.
    size_t size = sizeof(MapiRecipDesc) + name.size() + 1 + address.size() + 1;
    // calloc leaves the fields not set below at zero.
    auto* block = static_cast<char*>(std::calloc(1, size));
    if (!block)
        return MAPI_E_INSUFFICIENT_MEMORY;
    auto* recipient = reinterpret_cast<MapiRecipDesc*>(block);
    char* text = block + sizeof(MapiRecipDesc);
    // size() + 1 copies the terminator too; the address text starts right after it.
    std::memcpy(text, name.c_str(), name.size() + 1);
    recipient->lpszName = text;
    text += name.size() + 1;
    std::memcpy(text, address.c_str(), address.size() + 1);
    recipient->lpszAddress = text;
    recipient->ulRecipClass = MAPI_TO;
    *lppRecip = recipient;
    return SUCCESS_SUCCESS;
}

ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR, lpMapiMessage lpMessage, FLAGS, ULONG) {
    CString program;
    IMapiMessageComposer* composer = nullptr;
    {
        // Program and composer are copied under the lock, so a slow send does not block other
        // calls and a logoff meanwhile does not disturb it.
        std::lock_guard guard(g_lock);
        Session* session = FindSession(lhSession);
        if (!session)
            return MAPI_E_INVALID_SESSION;
        program = session->program;
        composer = g_pComposer;
    }
    if (!lpMessage)
        return MAPI_E_INVALID_MESSAGE;
    if (lpMessage->nRecipCount == 0 || !lpMessage->lpRecips)
        return MAPI_E_INVALID_RECIPS;
    // With -i a line holding a single dot does not end the message; after -- an address starting
    // with a dash is not read as an option.
    std::vector<CString> arguments{"-i", "--"};
    for (ULONG i = 0; i < lpMessage->nRecipCount; ++i) {
        std::string address = AddressOf(lpMessage->lpRecips[i]);
        // One bad recipient fails the whole send before anything is mailed.
        if (address.empty() || HasControlByte(address))
            return MAPI_E_INVALID_RECIPS;
        arguments.emplace_back(address.c_str());
    }
    for (ULONG i = 0; i < lpMessage->nFileCount; ++i) {
        // A file count without a file list is reported as a missing attachment.
        const char* path = lpMessage->lpFiles ? lpMessage->lpFiles[i].lpszPathName : nullptr;
        struct stat status;
        if (!path || stat(path, &status) != 0 || !S_ISREG(status.st_mode))
            return MAPI_E_ATTACHMENT_NOT_FOUND;
    }
    std::string text;
    if (!composer || !composer->ComposeMessage(*lpMessage, text))
        return MAPI_E_FAILURE;
    // The run is bounded by the time limit, and any unsuccessful run is reported as
    // MAPI_E_FAILURE.
    ProgramRun run = RunProgramWithInput(program, arguments, ToLocalLineEnds(text), kSendmailTimeLimitMs);
    return run.Succeeded() ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}
