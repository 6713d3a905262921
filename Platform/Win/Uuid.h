#pragma once
// The RPC UUID calls, as random (version 4) UUIDs from the kernel's random source.
#include "Platform/Afx/WinTypes.h"

#include <string>

using RPC_STATUS = LONG;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_OUT_OF_MEMORY = 14;
constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;
// The kernel could not give random bytes; the UUID is unusable.
constexpr RPC_STATUS RPC_S_UUID_NO_ADDRESS = 1739;

struct UUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

RPC_STATUS UuidCreate(UUID* uuid);
// 36 characters, lower-case hexadecimal with dashes; the text is freed with RpcStringFreeA.
RPC_STATUS UuidToStringA(const UUID* uuid, unsigned char** text);
RPC_STATUS RpcStringFreeA(unsigned char** text);

// The same text as UuidToStringA, for callers that need no C string.
std::string UuidToText(const UUID& uuid);
// A new UUID as text; throws std::system_error when the kernel gives no random bytes.
std::string NewUuidText();
