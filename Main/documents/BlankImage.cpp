#include "Main/documents/BlankImage.h"

#include "Common/Helpers/FileHelpers.h"

#include <array>
#include <cstdio>

namespace {
// GIF89a, 1x1, a two-colour table, a control block that makes colour 0 transparent, one pixel of
// colour 0.
constexpr std::array<unsigned char, 43> kBlankGif = {
    'G',  'I',  'F',  '8',  '9',  'a',                          // signature and version
    0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,                   // 1x1, global colour table of 2, background 0
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,                         // black, white
    0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00,             // graphic control: colour 0 transparent
    0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, // image at 0,0, 1x1
    0x02, 0x02, 0x44, 0x01, 0x00,                               // LZW code size 2: clear, 0, end
    0x3B};                                                      // trailer
} // namespace

std::span<const unsigned char> BlankGifBytes() {
    return kBlankGif;
}

CString GetBlankImagePath() {
    return GetProgramPath("blank.gif");
}

bool WriteBlankImage(const CString& path) {
    FILE* file = std::fopen(ToSystemPath(path).GetString(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(kBlankGif.data(), 1, kBlankGif.size(), file) == kBlankGif.size();
    return std::fclose(file) == 0 && written;
}
