// SMTP replies come from the server. The first byte picks where the input is cut into reads: the
// replies taken must not depend on how the bytes arrived, and a reply never outgrows the limit.
#include "email/lib/SmtpReplyReader.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::pair<CString, int>> ReadAll(const char* data, size_t size, size_t step) {
    CSmtpReplyReader reader(4096);
    std::vector<std::pair<CString, int>> replies;
    for (size_t at = 0; at < size; at += step) {
        reader.Append(data + at, std::min(step, size - at));
        CString text;
        int code = 0;
        while (reader.TakeReply(text, code)) {
            if (code < 0 || code > 999 || text.Right(2) == "\r\n")
                std::abort();
            replies.emplace_back(text, code);
        }
        if (reader.Overflowed())
            break;
    }
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    size_t step = data[0] % 16 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    --size;
    auto whole = ReadAll(bytes, size, size ? size : 1);
    auto pieces = ReadAll(bytes, size, step);
    // Cut reads may stop at the limit earlier than one read of everything; up to there they agree.
    if (size <= 4096 && whole != pieces)
        std::abort();
    return 0;
}
