/*
 * Converts text between UTF-8, Windows-1252 and UTF-16 and recognises which of them a file holds.
 * The conversions from UTF-8 walk the text with DecodeUtf8Char, whose 0 for a malformed byte lets
 * each caller choose what becomes of it: kept, read as Windows-1252 or refused. DetectTextEncoding
 * gives the form and mark that DecodeText and later EncodeText take, so a file can be read,
 * changed and stored in its own form. Nothing here keeps state between calls.
 */
#include "Platform/Afx/CodePage.h"

namespace {

// The characters of the bytes 0x80-0x9F; every other byte is the character of its number.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// The lead byte gives the length and the top bits, and each following byte adds six more. For E2
// 82 AC, the lead leaves 2, then 82 makes it 0x82 and AC makes it 0x20AC, the euro sign. The index
// i must lie inside the text. After a return of 0, c may hold a half-built value and must not be
// used.
size_t DecodeUtf8Char(std::string_view text, size_t i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    size_t length;
    char32_t minimum;
    // C0 and C1 are left out because they could only start overlong forms of characters below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the end of the text counts as malformed, which also keeps the loop
    // below inside the text.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // The minimum refuses a character written with more bytes than it needs: E0 80 80 would decode
    // to 0, below 0x800.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    char32_t c;
    for (size_t i = 0; i < text.size();) {
        size_t length = DecodeUtf8Char(text, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Writes any value it is given, surrogates included, so callers must pass only real characters for
// the result to pass IsUtf8.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t Cp1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

int UnicodeToCp1252(char32_t c) {
    // U+0080 to U+009F must go through the table: 0x81 is found there as itself, while U+0085 has
    // no byte, since 0x85 is the ellipsis.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string text;
    // The extra eighth is only a first guess; one byte can grow to three in UTF-8.
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char b : bytes)
        AppendUtf8(text, Cp1252ToUnicode(static_cast<unsigned char>(b)));
    return text;
}

namespace {

// Bytes that are not UTF-8 pass as they are; a character the code page lacks becomes '?' or,
// when strict, fails the conversion.
bool ConvertUtf8ToCp1252(std::string_view text, std::string& bytes, bool strict) {
    bytes.clear();
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        size_t length = DecodeUtf8Char(text, i, c);
        if (length == 0) {
            // Advances by this one byte only, so a good character right after a stray byte is
            // still recognised.
            bytes += text[i++];
            continue;
        }
        i += length;
        int byte = UnicodeToCp1252(c);
        // A strict failure leaves in bytes what was converted so far, so the result is of use only
        // when this returns true.
        if (byte < 0 && strict)
            return false;
        bytes += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return true;
}

} // namespace

std::string Utf8ToCp1252(std::string_view text) {
    std::string bytes;
    ConvertUtf8ToCp1252(text, bytes, false);
    return bytes;
}

CString DecodeFileText(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    // One malformed byte anywhere makes the whole file Windows-1252, unlike MixedToUtf8, which
    // decides byte by byte.
    return IsUtf8(bytes) ? CString(bytes) : CString(Cp1252ToUtf8(bytes));
}

std::string MixedToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        size_t length = DecodeUtf8Char(text, i, c);
        if (length == 0) {
            AppendUtf8(result, Cp1252ToUnicode(static_cast<unsigned char>(text[i++])));
            continue;
        }
        result.append(text.substr(i, length));
        i += length;
    }
    return result;
}

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;

// Needs two bytes at i; the callers check that before each call.
unsigned Utf16Unit(std::string_view bytes, size_t i, bool bigEndian) {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
}

void AppendUtf16Unit(std::string& bytes, unsigned unit, bool bigEndian) {
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
}

} // namespace

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        unsigned unit = Utf16Unit(bytes, i, bigEndian);
        // A high surrogate needs a whole second unit behind it, hence i + 3. When that unit is not
        // a low surrogate it is not consumed, and the next round reads it as a character of its
        // own.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            unsigned next = Utf16Unit(bytes, i + 2, bigEndian);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
                // U+1F600. The extra step here and the loop's own pass both units.
                AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? kReplacementChar : unit);
    }
    // The loop stops with one byte left when the count is odd.
    if (i < bytes.size())
        AppendUtf8(text, kReplacementChar);
    return text;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        size_t length = DecodeUtf8Char(text, i, c);
        if (length == 0) {
            c = Cp1252ToUnicode(static_cast<unsigned char>(text[i]));
            length = 1;
        }
        i += length;
        if (c >= 0x10000) {
            // The reverse of the pairing in Utf16ToUtf8: U+1F600 less 0x10000 is 0xF600, whose
            // upper ten bits 0x3D give D83D and lower ten 0x200 give DE00.
            AppendUtf16Unit(bytes, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
            AppendUtf16Unit(bytes, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
        } else {
            AppendUtf16Unit(bytes, c, bigEndian);
        }
    }
    return bytes;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark))
        return {TextEncoding::Utf8, true};
    if (bytes.starts_with("\xFF\xFE"))
        return {TextEncoding::Utf16Le, true};
    if (bytes.starts_with("\xFE\xFF"))
        return {TextEncoding::Utf16Be, true};
    // Neither UTF-8 nor the code page has a zero byte in text.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] != '\0' && bytes[1] == '\0')
        return {TextEncoding::Utf16Le, false};
    return {IsUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252, false};
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
    switch (encoding.form) {
    case TextEncoding::Utf8:
        if (encoding.byteOrderMark && bytes.starts_with(kUtf8ByteOrderMark))
            bytes.remove_prefix(kUtf8ByteOrderMark.size());
        return std::string(bytes);
    case TextEncoding::Cp1252:
        return Cp1252ToUtf8(bytes);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        // Two bytes are dropped without looking at them, so the encoding must have been detected
        // from these same bytes.
        if (encoding.byteOrderMark && bytes.size() >= 2)
            bytes.remove_prefix(2);
        return Utf16ToUtf8(bytes, encoding.form == TextEncoding::Utf16Be);
    }
    return std::string(bytes);
}

bool EncodeText(std::string_view text, TextEncoding encoding, std::string& bytes) {
    switch (encoding.form) {
    case TextEncoding::Utf8:
        bytes = encoding.byteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string();
        // Stray bytes are turned into characters here, so the stored file is well-formed UTF-8
        // even when the text was not.
        bytes += MixedToUtf8(text);
        return true;
    case TextEncoding::Cp1252:
        // Only this form can refuse. The byte-order mark flag plays no part, as the code page has
        // no mark.
        return ConvertUtf8ToCp1252(text, bytes, true);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        bool bigEndian = encoding.form == TextEncoding::Utf16Be;
        bytes.clear();
        // The mark is written as an ordinary unit, so the byte order alone makes it FF FE or FE
        // FF.
        if (encoding.byteOrderMark)
            AppendUtf16Unit(bytes, 0xFEFF, bigEndian);
        bytes += Utf8ToUtf16(text, bigEndian);
        return true;
    }
    }
    return false;
}
