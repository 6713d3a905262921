#pragma once
// Windows Sockets error numbers, the errno values they stand for, and the system texts of the
// Windows errors the mail socket layer reports (socket errors and the few others it raises).
#include "Platform/Afx/WinTypes.h"

constexpr DWORD WSAEINTR = 10004;
constexpr DWORD WSAEBADF = 10009;
constexpr DWORD WSAEACCES = 10013;
constexpr DWORD WSAEFAULT = 10014;
constexpr DWORD WSAEINVAL = 10022;
constexpr DWORD WSAEMFILE = 10024;
constexpr DWORD WSAEWOULDBLOCK = 10035;
constexpr DWORD WSAEINPROGRESS = 10036;
constexpr DWORD WSAEALREADY = 10037;
constexpr DWORD WSAENOTSOCK = 10038;
constexpr DWORD WSAEDESTADDRREQ = 10039;
constexpr DWORD WSAEMSGSIZE = 10040;
constexpr DWORD WSAEPROTOTYPE = 10041;
constexpr DWORD WSAENOPROTOOPT = 10042;
constexpr DWORD WSAEPROTONOSUPPORT = 10043;
constexpr DWORD WSAESOCKTNOSUPPORT = 10044;
constexpr DWORD WSAEOPNOTSUPP = 10045;
constexpr DWORD WSAEPFNOSUPPORT = 10046;
constexpr DWORD WSAEAFNOSUPPORT = 10047;
constexpr DWORD WSAEADDRINUSE = 10048;
constexpr DWORD WSAEADDRNOTAVAIL = 10049;
constexpr DWORD WSAENETDOWN = 10050;
constexpr DWORD WSAENETUNREACH = 10051;
constexpr DWORD WSAENETRESET = 10052;
constexpr DWORD WSAECONNABORTED = 10053;
constexpr DWORD WSAECONNRESET = 10054;
constexpr DWORD WSAENOBUFS = 10055;
constexpr DWORD WSAEISCONN = 10056;
constexpr DWORD WSAENOTCONN = 10057;
constexpr DWORD WSAESHUTDOWN = 10058;
constexpr DWORD WSAETOOMANYREFS = 10059;
constexpr DWORD WSAETIMEDOUT = 10060;
constexpr DWORD WSAECONNREFUSED = 10061;
constexpr DWORD WSAELOOP = 10062;
constexpr DWORD WSAENAMETOOLONG = 10063;
constexpr DWORD WSAEHOSTDOWN = 10064;
constexpr DWORD WSAEHOSTUNREACH = 10065;
constexpr DWORD WSAHOST_NOT_FOUND = 11001;
constexpr DWORD WSATRY_AGAIN = 11002;
constexpr DWORD WSANO_RECOVERY = 11003;
constexpr DWORD WSANO_DATA = 11004;

// Windows errors the proxy handshakes raise.
constexpr DWORD ERROR_BAD_NET_RESP = 58;
constexpr DWORD ERROR_CONNECTION_REFUSED = 1225;

// The calling thread's last socket error; as on Windows it is the thread's last error.
DWORD WSAGetLastError();
void WSASetLastError(DWORD error);

// The Windows Sockets number for an errno value (WSAEINVAL for one with no counterpart); the
// resolver's EAI_ codes have their own mapping.
DWORD WsaErrorFromErrno(int errnoValue);
DWORD WsaErrorFromResolver(int eaiCode);

// The system's message text for a Windows Sockets number or one of the Windows errors above
// (ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER too), ending in CR LF as FormatMessage gives it;
// nullptr for a number the table does not hold.
const char* GetSocketErrorText(DWORD error);
