#pragma once
// The codings the mail wire needs: base64, quoted-printable, encoded words for header texts,
// dot-stuffing, and the check that keeps order data from becoming a header line or a command.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <string_view>

constexpr DWORD BASE64_FLAG_NOPAD = 1;
constexpr DWORD BASE64_FLAG_NOCRLF = 2;

// Room for the encoded form of length bytes (an upper bound, line breaks included).
int Base64RequiredLength(int length, DWORD flags = 0);
// *outLength holds the room in out and becomes the length written. Lines of 76 characters unless
// BASE64_FLAG_NOCRLF; false when an argument is missing or the room is too small.
bool EncodeBase64(const BYTE* data, int length, char* out, int* outLength, DWORD flags = 0);
// Characters outside the alphabet (padding, line breaks, blanks) are skipped; the output never
// needs more room than the input's length.
bool DecodeBase64(const char* text, int length, BYTE* out, int* outLength);

// Base64 of the text's bytes, by default on one line, and the bytes back from a base64 text.
CString EncodeBase64Text(std::string_view bytes, DWORD flags = BASE64_FLAG_NOCRLF);
CString DecodeBase64Text(std::string_view text);

CString EncodeQuotedPrintable(const CString& text);
// Cut into chunks of at most 70 bytes (never inside a UTF-8 character when the charset is UTF-8),
// each passed through EncodeWordQ, joined without a separator.
CString EncodeHeaderText(const CString& text, const CString& charset);
// A chunk without bytes above 127 comes back unchanged, any other as one Q encoded word.
CString EncodeWordQ(const CString& chunk, const CString& charset);
// Text is UTF-8 inside already; stray bytes that are not UTF-8 are read as Windows-1252, so the
// result is always valid UTF-8.
CString AnsiToUtf8(const CString& text);
// Doubles the period that begins any line, the first included, so that no line of the data is
// taken for its end.
void DotStuff(CString& text);

// False when the text holds CR, LF or another control byte other than TAB (DEL included): such
// text would end a header line or an SMTP command early and start one of its own.
bool IsSafeHeaderText(const CString& text);
