// Scrambled settings and file text in unknown encodings come from outside.
#include "Common/Helpers/TextScrambler.h"
#include "Platform/Afx/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CString text = DecodeFileText(bytes);
    CString plain;
    UnscrambleText(text, plain);
    UnscrambleTextReversed(text, plain);
    // Scrambling then unscrambling gives the text back up to its first zero byte.
    CString input(std::string(bytes.substr(0, bytes.find('\0'))));
    CString scrambled, back;
    ScrambleText(input, scrambled);
    UnscrambleText(scrambled, back);
    if (back != input)
        std::abort();
    ScrambleTextReversed(input, scrambled);
    UnscrambleTextReversed(scrambled, back);
    if (back != input)
        std::abort();
    return 0;
}
