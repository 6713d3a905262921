#pragma once
// Windows-1252 and UTF-8. Text inside the programs is UTF-8; a file read from outside that is
// valid UTF-8 (with or without a byte-order mark) is taken as it is, any other is Windows-1252.
#include "Platform/Afx/String.h"

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Decodes one well-formed UTF-8 character at text[i] (no overlong forms, surrogates or values
// above U+10FFFF); returns its length, or 0 when the bytes there are not UTF-8.
size_t DecodeUtf8Char(std::string_view text, size_t i, char32_t& c);
bool IsUtf8(std::string_view text);
void AppendUtf8(std::string& text, char32_t c);

// The five bytes the code page leaves undefined stand for the C1 controls of the same number, as
// Windows maps them, so that a file read and written back keeps every byte.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character in the code page, or -1 when the code page has none.
int UnicodeToCp1252(char32_t c);

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters the code page lacks become "?", as Windows writes them; bytes that are not UTF-8
// pass through unchanged.
std::string Utf8ToCp1252(std::string_view text);

// Text that should be UTF-8 but may carry stray bytes: every byte that is not part of a UTF-8
// character is read as Windows-1252, as it would be in a file.
std::string MixedToUtf8(std::string_view text);

// UTF-16 bytes (no byte-order mark) as UTF-8. A lone surrogate or an odd last byte becomes
// U+FFFD, so that the rest of the text is kept.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// UTF-8 text as UTF-16 bytes; bytes that are not UTF-8 are read as Windows-1252.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian);

// How a text file is stored. Files made by Windows programs come as UTF-8 (with or without a
// byte-order mark), in the Windows-1252 code page, or as UTF-16 with its mark; a UTF-16LE file
// without a mark is known by the zero byte behind its first character.
struct TextEncoding {
    enum Form { Utf8, Cp1252, Utf16Le, Utf16Be };
    Form form = Utf8;
    bool byteOrderMark = false;
};

TextEncoding DetectTextEncoding(std::string_view bytes);
// The text of the bytes (without their byte-order mark) as UTF-8.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);
// The UTF-8 text as bytes of the encoding, with its byte-order mark; false when the encoding has
// no byte for one of the characters (only Windows-1252 lacks any).
bool EncodeText(std::string_view text, TextEncoding encoding, std::string& bytes);

// File bytes as text: valid UTF-8 as it is (without its byte-order mark), anything else read as
// Windows-1252.
CString DecodeFileText(std::string_view bytes);
