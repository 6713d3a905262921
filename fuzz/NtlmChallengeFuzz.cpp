// The CHALLENGE message of an NTLM login comes from the SMTP server, decoded from its 334 reply.
#include "email/lib/NtlmMessages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the given size, so that any read past it is caught.
    std::vector<BYTE> message(data, data + size);
    NtlmChallenge challenge;
    if (ParseNtlmChallenge(message.data(), message.size(), challenge) != SEC_E_OK)
        return 0;
    if (challenge.targetInfo.size() > size)
        std::abort();
    NtlmHash ntHash{};
    NtlmNonce clientChallenge{};
    std::vector<BYTE> answer =
        BuildNtlmAuthenticate(challenge, "User", "Domain", ntHash, clientChallenge, 0, "WORKSTATION");
    // Every target info the parser accepts fits the answer's 16-bit fields unless it is near 64 KiB.
    if (answer.empty() && challenge.targetInfo.size() < 0xFF00)
        std::abort();
    return 0;
}
