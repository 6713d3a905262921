/*
 * Makes random UUIDs and their text. UuidCreate draws sixteen bytes through FillRandom and packs
 * them into the fields, and UuidToText formats those for both the C-string and the std::string
 * callers. Failures come back as a status, except in NewUuidText, which throws.
 */
#include "Platform/Win/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>
#include <system_error>

namespace {

bool FillRandom(BYTE* bytes, size_t size) {
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues where it stopped; an
    // interrupted call is simply repeated.
    while (done < size) {
        const ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

RPC_STATUS UuidCreate(UUID* uuid) {
    if (uuid == nullptr)
        return RPC_S_INVALID_ARG;
    BYTE bytes[16];
    if (!FillRandom(bytes, sizeof bytes))
        return RPC_S_UUID_NO_ADDRESS;
    // The low four bits stay random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<BYTE>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // Packed high byte first, so the printed text shows the bytes in the order they were drawn.
    uuid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    uuid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    uuid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(uuid->Data4, bytes + 8, 8);
    return RPC_S_OK;
}

std::string UuidToText(const UUID& uuid) {
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", uuid.Data1,
                  uuid.Data2, uuid.Data3, uuid.Data4[0], uuid.Data4[1], uuid.Data4[2], uuid.Data4[3],
                  uuid.Data4[4], uuid.Data4[5], uuid.Data4[6], uuid.Data4[7]);
    return text;
}

RPC_STATUS UuidToStringA(const UUID* uuid, unsigned char** text) {
    if (uuid == nullptr || text == nullptr)
        return RPC_S_INVALID_ARG;
    const std::string s = UuidToText(*uuid);
    // Allocated with malloc because RpcStringFreeA releases it with free.
    auto* copy = static_cast<unsigned char*>(std::malloc(s.size() + 1));
    if (copy == nullptr)
        return RPC_S_OUT_OF_MEMORY;
    std::memcpy(copy, s.c_str(), s.size() + 1);
    *text = copy;
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeA(unsigned char** text) {
    if (text == nullptr)
        return RPC_S_INVALID_ARG;
    std::free(*text);
    *text = nullptr;
    return RPC_S_OK;
}

std::string NewUuidText() {
    UUID uuid;
    // errno still holds getrandom's error here, since nothing runs between its failure and this
    // throw.
    if (UuidCreate(&uuid) != RPC_S_OK)
        throw std::system_error(errno, std::generic_category(), "getrandom");
    return UuidToText(uuid);
}
