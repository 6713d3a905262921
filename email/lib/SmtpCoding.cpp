/*
 * Encodes and decodes mail text in plain passes over the bytes, with no state kept between calls.
 * The raw base64 functions work in a caller's buffer, whose room goes in and whose used length
 * comes out through outLength; the text versions size that buffer, call them and trim the result,
 * and give an empty string on failure. For headers, EncodeHeaderText converts, cuts into chunks
 * and leaves each to EncodeWordQ. For bodies, DotStuff looks for CR LF and has to see the final
 * lines, so it belongs after any quoted-printable encoding.
 */
#include "email/lib/SmtpCoding.h"

#include "Platform/Afx/CodePage.h"

#include <string>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 19; // 76 characters

int DecodeValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, unsigned char b) {
    out += '=';
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

} // namespace

int Base64RequiredLength(int length, DWORD flags) {
    // Ten bytes: 40 / 3 is 13, the remainder 1 makes 14, rounding up to a multiple of four gives
    // 16, and one line break brings 18, while EncodeBase64 writes 16. The wide type keeps the
    // multiplication by four from overflowing.
    long long r = static_cast<long long>(length) * 4 / 3;
    if (!(flags & BASE64_FLAG_NOPAD))
        r += length % 3;
    const long long lines = r / 76 + 1;
    const long long rest = (r % 76) % 4;
    if (rest != 0)
        r += 4 - rest;
    if (!(flags & BASE64_FLAG_NOCRLF))
        r += 2 * lines;
    return static_cast<int>(r);
}

bool EncodeBase64(const BYTE* data, int length, char* out, int* outLength, DWORD flags) {
    if ((data == nullptr && length > 0) || out == nullptr || outLength == nullptr || length < 0)
        return false;
    const bool lineBreaks = !(flags & BASE64_FLAG_NOCRLF);
    const int groups = length / 3;
    const int fullLines = groups / kGroupsPerLine;
    const int tail = length % 3;
    // Every line is followed by CR LF and the last of them taken back, so an input of a whole
    // number of lines ends with one CR LF and the remaining bytes follow the last break directly.
    int needed = groups * 4 + (lineBreaks ? 2 * fullLines : 0);
    if (tail != 0)
        needed += (flags & BASE64_FLAG_NOPAD) ? tail + 1 : 4;
    // Checked before the first byte is written, so a refusal leaves out untouched.
    if (*outLength < needed)
        return false;

    char* p = out;
    const BYTE* in = data;
    for (int line = 0; line <= fullLines; ++line) {
        const int count = line < fullLines ? kGroupsPerLine : groups - fullLines * kGroupsPerLine;
        for (int g = 0; g < count; ++g, in += 3) {
            const DWORD v = (DWORD(in[0]) << 16) | (DWORD(in[1]) << 8) | in[2];
            *p++ = kAlphabet[(v >> 18) & 63];
            *p++ = kAlphabet[(v >> 12) & 63];
            *p++ = kAlphabet[(v >> 6) & 63];
            *p++ = kAlphabet[v & 63];
        }
        if (lineBreaks && line < fullLines) {
            *p++ = '\r';
            *p++ = '\n';
        }
    }
    // Missing bytes count as zero bits: the single byte 0x4D gives the values 19 and 16, hence
    // "TQ", then "==" unless padding is off.
    if (tail != 0) {
        const DWORD v = (DWORD(in[0]) << 16) | (tail == 2 ? DWORD(in[1]) << 8 : 0);
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        if (tail == 2)
            *p++ = kAlphabet[(v >> 6) & 63];
        if (!(flags & BASE64_FLAG_NOPAD)) {
            *p++ = '=';
            if (tail == 1)
                *p++ = '=';
        }
    }
    *outLength = static_cast<int>(p - out);
    return true;
}

bool DecodeBase64(const char* text, int length, BYTE* out, int* outLength) {
    if ((text == nullptr && length > 0) || out == nullptr || outLength == nullptr || length < 0)
        return false;
    int written = 0;
    DWORD group = 0;
    int count = 0;
    auto put = [&](BYTE b) {
        if (written >= *outLength)
            return false;
        out[written++] = b;
        return true;
    };
    for (int i = 0; i < length; ++i) {
        const int v = DecodeValue(static_cast<unsigned char>(text[i]));
        if (v < 0)
            continue;
        group = (group << 6) | static_cast<DWORD>(v);
        if (++count == 4) {
            if (!put(BYTE(group >> 16)) || !put(BYTE(group >> 8)) || !put(BYTE(group)))
                return false;
            group = 0;
            count = 0;
        }
    }
    // Two left-over characters carry 12 bits, one byte and four spare bits: "TQ" is 19 * 64 + 16 =
    // 1232, and shifted right by four 77, or 0x4D. Three carry two bytes and two spare bits. A
    // single one holds too few bits for a byte and is dropped.
    if (count == 2) {
        if (!put(BYTE(group >> 4)))
            return false;
    } else if (count == 3) {
        if (!put(BYTE(group >> 10)) || !put(BYTE(group >> 2)))
            return false;
    }
    *outLength = written;
    return true;
}

CString EncodeBase64Text(std::string_view bytes, DWORD flags) {
    const int length = static_cast<int>(bytes.size());
    std::string out(static_cast<size_t>(Base64RequiredLength(length, flags)), '\0');
    int written = static_cast<int>(out.size());
    if (!EncodeBase64(reinterpret_cast<const BYTE*>(bytes.data()), length, out.data(), &written, flags))
        return CString();
    out.resize(static_cast<size_t>(written));
    return CString(std::move(out));
}

CString DecodeBase64Text(std::string_view text) {
    std::string out(text.size(), '\0');
    int written = static_cast<int>(out.size());
    if (!DecodeBase64(text.data(), static_cast<int>(text.size()), reinterpret_cast<BYTE*>(out.data()),
                      &written))
        return CString();
    out.resize(static_cast<size_t>(written));
    return CString(std::move(out));
}

CString EncodeQuotedPrintable(const CString& text) {
    std::string escaped;
    escaped.reserve(text.view().size());
    for (const char ch : text.view()) {
        const auto b = static_cast<unsigned char>(ch);
        // The gap at 61 is '=', which starts an escape and so must itself be written as =3D.
        if ((b >= 33 && b <= 60) || (b >= 62 && b <= 126) || b == '\r' || b == '\n' || b == '\t' || b == ' ')
            escaped += ch;
        else
            AppendEscape(escaped, b);
    }

    std::string out;
    out.reserve(escaped.size() + escaped.size() / 38);
    const size_t n = escaped.size();
    size_t s = 0;
    size_t i = 0;
    while (i < n) {
        const char c = escaped[i];
        if (c == '\r' || c == '\n' || i == n - 1) {
            out.append(escaped, s, i - s + 1);
            s = ++i;
            continue;
        }
        if (i - s == 77) {
            // Break after a blank or after a whole escape; failing both, after 77 characters but
            // never inside an escape.
            size_t p = i;
            // The last test is true when p is the final digit of an escape, so the cut falls
            // behind it.
            while (p > s && !IsBlank(escaped[p]) && !(p - s >= 2 && escaped[p - 2] == '='))
                --p;
            if (p == s) {
                p = s + 76;
                if (escaped[p] == '=')
                    p -= 1;
                else if (escaped[p - 1] == '=')
                    p -= 2;
            }
            out.append(escaped, s, p - s + 1);
            out += "=\r\n";
            // The characters behind the cut are walked again, since they now begin a new line: of
            // 100 letters, 77 go out before the soft break and 23 follow.
            s = i = p + 1;
            continue;
        }
        ++i;
    }
    return CString(std::move(out));
}

CString AnsiToUtf8(const CString& text) {
    return CString(MixedToUtf8(text.view()));
}

CString EncodeWordQ(const CString& chunk, const CString& charset) {
    bool plain = true;
    for (const char ch : chunk.view())
        if (static_cast<unsigned char>(ch) > 127)
            plain = false;
    if (plain)
        return chunk;
    std::string out = "=?";
    out += charset.view();
    out += "?q?";
    for (const char ch : chunk.view()) {
        const auto b = static_cast<unsigned char>(ch);
        // A blank is written as '_', so a real underscore has to be escaped; '=' and '?' would be
        // read as marks of the encoded word.
        if (b == ' ')
            out += '_';
        else if (b < 128 && b != '=' && b != '?' && b != '_')
            out += ch;
        else
            AppendEscape(out, b);
    }
    out += "?=";
    return CString(std::move(out));
}

CString EncodeHeaderText(const CString& text, const CString& charset) {
    const bool utf8 = charset.CompareNoCase("UTF-8") == 0;
    // Converting before cutting matters: stray bytes grow into longer UTF-8 characters, and the
    // chunk limit has to count those.
    const CString bytes = utf8 ? AnsiToUtf8(text) : text;
    constexpr int kChunk = 70;
    CString out;
    for (int pos = 0; pos < bytes.GetLength();) {
        CString chunk = utf8 ? CutText(bytes.Mid(pos, kChunk + 1), kChunk) : bytes.Mid(pos, kChunk);
        if (chunk.IsEmpty()) // cannot happen on valid UTF-8; keeps the walk moving regardless
            chunk = bytes.Mid(pos, 1);
        out += EncodeWordQ(chunk, charset);
        pos += chunk.GetLength();
    }
    return out;
}

void DotStuff(CString& text) {
    // Replace finds a period behind a CR LF; the first line has none before it and needs its own
    // test. "." CR LF ".a" becomes ".." CR LF "..a".
    if (text.view().starts_with('.'))
        text.Insert(0, '.');
    text.Replace("\r\n.", "\r\n..");
}

bool IsSafeHeaderText(const CString& text) {
    for (const char ch : text.view()) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fail as
        // control bytes, refusing a UTF-8 name with an accent.
        const auto b = static_cast<unsigned char>(ch);
        if ((b < 0x20 && b != '\t') || b == 0x7F)
            return false;
    }
    return true;
}
