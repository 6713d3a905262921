#pragma once
// Simple MAPI's five calls on the local mail system: a message goes to the sendmail program as
// "<program> -i -- <recipient>...", each recipient its own argument and the message on its
// standard input; no shell is involved. The message text is made by the composer that the layer
// above installs (SetMapiMessageComposer), since this layer knows no message format.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <cstdint>
#include <string>

using LHANDLE = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using LPVOID = void*;
using LPLHANDLE = LHANDLE*;
using FLAGS = ULONG;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
constexpr ULONG MAPI_E_INVALID_SESSION = 19;
constexpr ULONG MAPI_E_INVALID_MESSAGE = 24;
constexpr ULONG MAPI_E_INVALID_RECIPS = 25;

constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
constexpr FLAGS MAPI_NEW_SESSION = 0x00000002;
constexpr FLAGS MAPI_DIALOG = 0x00000008;

struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass;
    LPSTR lpszName;
    LPSTR lpszAddress; // "SMTP:" and the address
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};
using lpMapiRecipDesc = MapiRecipDesc*;

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    LPVOID lpFileType;
};
using lpMapiFileDesc = MapiFileDesc*;

struct MapiMessage {
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    FLAGS flFlags;
    lpMapiRecipDesc lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
};
using lpMapiMessage = MapiMessage*;

using LPMAPILOGON = ULONG (*)(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags,
                              ULONG ulReserved, LPLHANDLE lplhSession);
using LPMAPILOGOFF = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);
using LPMAPISENDMAIL = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage,
                                 FLAGS flFlags, ULONG ulReserved);
using LPMAPIFREEBUFFER = ULONG (*)(LPVOID pv);
using LPMAPIRESOLVENAME = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszName, FLAGS flFlags,
                                    ULONG ulReserved, lpMapiRecipDesc* lppRecip);

ULONG MAPILogon(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags,
                ULONG ulReserved, LPLHANDLE lplhSession);
ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);
ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags,
                   ULONG ulReserved);
ULONG MAPIFreeBuffer(LPVOID pv);
ULONG MAPIResolveName(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszName, FLAGS flFlags, ULONG ulReserved,
                      lpMapiRecipDesc* lppRecip);

// Turns a message into its complete text (header lines and body, CR LF line ends) for the mail
// system. The recipients' classes decide the header lines (a Bcc recipient gets none).
class IMapiMessageComposer {
public:
    virtual ~IMapiMessageComposer() = default;
    // False when the message cannot be made (an attachment that cannot be read, ...).
    virtual bool ComposeMessage(const MapiMessage& message, std::string& text) = 0;
};

// Process-wide; the object must outlive every send. Null removes it, and sends then fail.
void SetMapiMessageComposer(IMapiMessageComposer* composer);

// Stands in for loading the MAPI library: the handle names the sendmail program that the sessions
// logged on with an empty profile name use (the one of the library loaded last). Null when the
// program is not an executable file. Free it with MapiFreeLibrary.
struct MapiLibrary;
using HMAPILIB = MapiLibrary*;
HMAPILIB MapiLoadLibrary(const CString& sendmailProgram);
void MapiFreeLibrary(HMAPILIB library);
// One of the five calls by its name, as GetProcAddress would give it; null for any other name.
void* MapiGetProcAddress(HMAPILIB library, const char* name);

// The longest a sendmail run may take before it is ended and the send fails.
constexpr DWORD kSendmailTimeLimitMs = 120000;
