/*
 * Converts text between its plain form and its XML form, one pass each way. Decoding copies
 * stretches between ampersands unchanged and looks at each ampersand in turn, trying the named
 * entities first and then Referenced for numeric references. What cannot be decoded is copied as
 * it stands, so bad input never fails. Escaping works byte by byte and needs no look ahead.
 */
#include "Main/channels/EbayXmlText.h"

#include "Platform/Afx/CodePage.h"

#include <cstdlib>

namespace {

struct NamedEntity {
    std::string_view name;
    char value;
};
constexpr NamedEntity kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// The character a reference between "&" and ";" names, or 0.
char32_t Referenced(std::string_view name) {
    // The shortest reference is "#" and one digit. The 0 returned for a failure cannot clash with
    // a result, as NUL is refused below.
    if (name.size() < 2 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits cannot overflow 32 bits: the largest hexadecimal value is 0xFFFFFFFF. "#x"
    // alone leaves no digits and is refused here.
    if (digits.empty() || digits.size() > 8)
        return 0;
    char32_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        // For "#x41" the value goes 4, then 4 * 16 + 1 = 65, the letter A; "#65" gives the same.
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // XML allows no NUL, no surrogates and nothing past the last plane.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return value;
}

} // namespace

std::string DecodeXmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        const size_t semicolon = text.find(';', amp + 1);
        // Names are short: a far ";" belongs to something else.
        if (semicolon == std::string_view::npos || semicolon - amp > 12) {
            out += '&';
            i = amp + 1;
            continue;
        }
        const std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
        bool decoded = false;
        for (const NamedEntity& entity : kNamed) {
            if (name == entity.name) {
                out += entity.value;
                decoded = true;
            }
        }
        if (!decoded) {
            if (char32_t c = Referenced(name)) {
                AppendUtf8(out, c);
                decoded = true;
            }
        }
        if (decoded) {
            // Reading goes on behind the semicolon, so decoded output is not decoded again:
            // "&amp;lt;" becomes "&lt;" and stays so.
            i = semicolon + 1;
        } else {
            // Stepping over the ampersand alone keeps a later reference in reach. In "a & b &lt;
            // c" the first name read is " b &lt", which fails, and the next round still finds
            // "&lt;".
            out += '&';
            i = amp + 1;
        }
    }
    return out;
}

// Expects plain text: an ampersand that already begins an entity is escaped again, "&lt;" becoming
// "&amp;lt;".
std::string EscapeXmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and be dropped as control characters.
        default:
            // XML has no way to carry other control characters.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}
