/*
 * Translates errno values and name resolver codes into Windows Sockets numbers, and Windows error
 * numbers into message text. One table serves two lookups: WsaErrorFromErrno searches it by errno,
 * GetSocketErrorText by Windows number. WsaErrorFromResolver switches on the EAI_ code itself and
 * turns to the errno lookup only for system failures. The converters just return a number; a
 * caller that wants WSAGetLastError to report it must hand it to WSASetLastError.
 */
#include "Platform/Win/SocketErrors.h"

#include "Platform/Win/LastError.h"

#include <cerrno>
#include <netdb.h>

namespace {

// One Windows error with its text and, where there is one, the errno that leads to it. Both
// searches stop at the first matching row, so a second row with the same number, or the same
// nonzero errno, would be hidden from that search.
struct SocketError {
    DWORD error;
    int errnoValue; // 0: no errno stands for it
    const char* text;
};

// The texts are Windows' own (FormatMessage, language neutral), so reports read as they always did.
constexpr SocketError kSocketErrors[] = {
    {static_cast<DWORD>(ERROR_ACCESS_DENIED), 0, "Access is denied.\r\n"},
    {ERROR_BAD_NET_RESP, 0, "The specified server cannot perform the requested operation.\r\n"},
    {static_cast<DWORD>(ERROR_INVALID_PARAMETER), 0, "The parameter is incorrect.\r\n"},
    {ERROR_CONNECTION_REFUSED, 0, "The remote computer refused the network connection.\r\n"},
    {WSAEINTR, EINTR, "A blocking operation was interrupted by a call to WSACancelBlockingCall.\r\n"},
    {WSAEBADF, EBADF, "The file handle supplied is not valid.\r\n"},
    {WSAEACCES, EACCES,
     "An attempt was made to access a socket in a way forbidden by its access permissions.\r\n"},
    {WSAEFAULT, EFAULT,
     "The system detected an invalid pointer address in attempting to use a pointer argument in a call.\r\n"},
    {WSAEINVAL, EINVAL, "An invalid argument was supplied.\r\n"},
    {WSAEMFILE, EMFILE, "Too many open sockets.\r\n"},
    {WSAEWOULDBLOCK, EWOULDBLOCK, "A non-blocking socket operation could not be completed immediately.\r\n"},
    {WSAEINPROGRESS, EINPROGRESS, "A blocking operation is currently executing.\r\n"},
    {WSAEALREADY, EALREADY,
     "An operation was attempted on a non-blocking socket that already had an operation in "
     "progress.\r\n"},
    {WSAENOTSOCK, ENOTSOCK, "An operation was attempted on something that is not a socket.\r\n"},
    {WSAEDESTADDRREQ, EDESTADDRREQ, "A required address was omitted from an operation on a socket.\r\n"},
    {WSAEMSGSIZE, EMSGSIZE,
     "A message sent on a datagram socket was larger than the internal message buffer or some other network "
     "limit, "
     "or the buffer used to receive a datagram into was smaller than the datagram itself.\r\n"},
    {WSAEPROTOTYPE, EPROTOTYPE,
     "A protocol was specified in the socket function call that does not support the semantics of the socket "
     "type "
     "requested.\r\n"},
    {WSAENOPROTOOPT, ENOPROTOOPT,
     "An unknown, invalid, or unsupported option or level was specified in a getsockopt or setsockopt "
     "call.\r\n"},
    {WSAEPROTONOSUPPORT, EPROTONOSUPPORT,
     "The requested protocol has not been configured into the system, or no implementation for it "
     "exists.\r\n"},
    {WSAESOCKTNOSUPPORT, ESOCKTNOSUPPORT,
     "The support for the specified socket type does not exist in this address family.\r\n"},
    {WSAEOPNOTSUPP, EOPNOTSUPP,
     "The attempted operation is not supported for the type of object referenced.\r\n"},
    {WSAEPFNOSUPPORT, EPFNOSUPPORT,
     "The protocol family has not been configured into the system or no implementation for it exists.\r\n"},
    {WSAEAFNOSUPPORT, EAFNOSUPPORT, "An address incompatible with the requested protocol was used.\r\n"},
    {WSAEADDRINUSE, EADDRINUSE,
     "Only one usage of each socket address (protocol/network address/port) is normally permitted.\r\n"},
    {WSAEADDRNOTAVAIL, EADDRNOTAVAIL, "The requested address is not valid in its context.\r\n"},
    {WSAENETDOWN, ENETDOWN, "A socket operation encountered a dead network.\r\n"},
    {WSAENETUNREACH, ENETUNREACH, "A socket operation was attempted to an unreachable network.\r\n"},
    {WSAENETRESET, ENETRESET,
     "The connection has been broken due to keep-alive activity detecting a failure while the operation was "
     "in "
     "progress.\r\n"},
    {WSAECONNABORTED, ECONNABORTED,
     "An established connection was aborted by the software in your host machine.\r\n"},
    {WSAECONNRESET, ECONNRESET, "An existing connection was forcibly closed by the remote host.\r\n"},
    {WSAENOBUFS, ENOBUFS,
     "An operation on a socket could not be performed because the system lacked sufficient buffer space or "
     "because "
     "a queue was full.\r\n"},
    {WSAEISCONN, EISCONN, "A connect request was made on an already connected socket.\r\n"},
    {WSAENOTCONN, ENOTCONN,
     "A request to send or receive data was disallowed because the socket is not connected and (when sending "
     "on a "
     "datagram socket using a sendto call) no address was supplied.\r\n"},
    {WSAESHUTDOWN, EPIPE,
     "A request to send or receive data was disallowed because the socket had already been shut down in that "
     "direction with a previous shutdown call.\r\n"},
    {WSAETOOMANYREFS, ETOOMANYREFS, "Too many references to some kernel object.\r\n"},
    {WSAETIMEDOUT, ETIMEDOUT,
     "A connection attempt failed because the connected party did not properly respond after a period of "
     "time, or "
     "established connection failed because connected host has failed to respond.\r\n"},
    {WSAECONNREFUSED, ECONNREFUSED,
     "No connection could be made because the target machine actively refused it.\r\n"},
    {WSAELOOP, ELOOP, "Cannot translate name.\r\n"},
    {WSAENAMETOOLONG, ENAMETOOLONG, "Name component or name was too long.\r\n"},
    {WSAEHOSTDOWN, EHOSTDOWN, "A socket operation failed because the destination host was down.\r\n"},
    {WSAEHOSTUNREACH, EHOSTUNREACH, "A socket operation was attempted to an unreachable host.\r\n"},
    {WSAHOST_NOT_FOUND, 0, "No such host is known.\r\n"},
    {WSATRY_AGAIN, 0,
     "This is usually a temporary error during hostname resolution and means that the local server did not "
     "receive "
     "a response from an authoritative server.\r\n"},
    {WSANO_RECOVERY, 0, "A non-recoverable error occurred during a database lookup.\r\n"},
    {WSANO_DATA, 0, "The requested name is valid, but no data of the requested type was found.\r\n"},
};

} // namespace

// Socket errors share one slot with GetLastError, so a later call that sets the last error, socket
// or not, replaces the value. Read it right after the failing call.
DWORD WSAGetLastError() {
    return GetLastError();
}

void WSASetLastError(DWORD error) {
    SetLastError(error);
}

// ECONNREFUSED, for example, meets its row and gives 10061. EPIPE, the errno of a write to a
// connection that can no longer be written to, gives WSAESHUTDOWN (10058).
DWORD WsaErrorFromErrno(int errnoValue) {
    // POSIX lets EAGAIN and EWOULDBLOCK differ, and the table lists only EWOULDBLOCK. Where the
    // two are equal, as on Linux, the row would give the same answer.
    if (errnoValue == EAGAIN)
        return WSAEWOULDBLOCK;
    // Zero marks rows without an errno and must not match: without the first test an errnoValue of
    // 0 would come back as ERROR_ACCESS_DENIED, the first row.
    for (const SocketError& row : kSocketErrors)
        if (row.errnoValue != 0 && row.errnoValue == errnoValue)
            return row.error;
    // An errnoValue of 0 ends here too, so the result is an error number even when nothing failed.
    // Call this only after a failure.
    return WSAEINVAL;
}

// Takes the failure code of getaddrinfo or a like call. Its success value, 0, would fall to the
// default and read as an unknown host.
DWORD WsaErrorFromResolver(int eaiCode) {
    switch (eaiCode) {
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAIL:
        return WSANO_RECOVERY;
    // The name is known but has no address of the wanted kind, which is kept apart from a host
    // that does not exist.
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
    case EAI_MEMORY:
        return WSAENOBUFS;
    // The real cause is in errno here, so nothing that may change errno can run between the
    // resolver call and this one. With errno at ETIMEDOUT the result is WSAETIMEDOUT (10060).
    case EAI_SYSTEM:
        return WsaErrorFromErrno(errno);
    // EAI_NONAME lands here, and so does a code not listed above, such as EAI_SERVICE.
    default:
        return WSAHOST_NOT_FOUND;
    }
}

// The text is a string literal: it stays valid for the whole run and must not be freed.
const char* GetSocketErrorText(DWORD error) {
    for (const SocketError& row : kSocketErrors)
        if (row.error == error)
            return row.text;
    // An unlisted number, 0 included, has no text, so test the result before using it as a string.
    return nullptr;
}
