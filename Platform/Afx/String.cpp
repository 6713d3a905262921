/*
 * Implements CString as a thin layer over one std::string, adding forgiving rules for null
 * pointers and out-of-range positions. Null text passes through View and becomes empty text, and
 * most positions are clamped before they reach std::string, which would otherwise throw.
 * Formatting is measured and built in a separate string before it is stored. Case changes decode
 * UTF-8 and keep byte lengths, while searching, trimming and tokenizing compare plain bytes, so
 * delimiter sets should be ASCII. GetBuffer and ReleaseBuffer must be used as a pair around direct
 * writes.
 */
#include "Platform/Afx/String.h"

#include "Platform/Afx/CodePage.h"
#include "Platform/Afx/Exceptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <ostream>
#include <wctype.h>

namespace {

constexpr const char* kWhitespace = " \t\r\n\v\f";

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence a lead byte starts; 1 for bytes that cannot start one.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The C library's Unicode case tables (glibc's C.UTF-8 locale), whatever locale the program runs in.
locale_t CaseLocale() {
    // Created once, on the first call, and kept for the life of the process. If newlocale fails
    // the null result is kept too, and ChangeLetterCase uses its Latin-1 fallback.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t ChangeLetterCase(char32_t c, bool toUpper) {
    if (const locale_t locale = CaseLocale())
        return static_cast<char32_t>(toUpper ? towupper_l(static_cast<wint_t>(c), locale)
                                             : towlower_l(static_cast<wint_t>(c), locale));
    // Without the tables: the Latin-1 letters (U+00D7 and U+00F7 are signs).
    if (toUpper && c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    // U+00C9 becomes U+00E9 here. U+00FF is outside both ranges because its capital, U+0178, is
    // not 0x20 away.
    if (!toUpper && c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    return c;
}

// Every letter whose other case has as many bytes in UTF-8, so that byte positions found in the
// changed text hold in the original (a few, such as the dotless i, change length and stay as they
// are). Bytes that are not UTF-8 stay too.
void ChangeCase(std::string& s, bool toUpper) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // ASCII is changed in place without decoding, and needs no length check because both cases
        // take one byte.
        if (c < 0x80) {
            if (toUpper && c >= 'a' && c <= 'z')
                s[i] = static_cast<char>(c - 0x20);
            else if (!toUpper && c >= 'A' && c <= 'Z')
                s[i] = static_cast<char>(c + 0x20);
            ++i;
            continue;
        }
        char32_t letter = 0;
        const size_t length = DecodeUtf8Char(s, i, letter);
        // Nothing could be decoded here, so step over a single byte and try again at the next one.
        if (length == 0) {
            ++i;
            continue;
        }
        const char32_t changed = ChangeLetterCase(letter, toUpper);
        if (changed != letter) {
            std::string bytes;
            AppendUtf8(bytes, changed);
            if (bytes.size() == length)
                s.replace(i, length, bytes);
        }
        i += length;
    }
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// string_view compares chars as unsigned, so bytes from 0x80 up sort after ASCII. Its result may
// be any positive or negative number, hence Sign.
int CompareBytes(std::string_view a, std::string_view b) {
    return Sign(a.compare(b));
}

std::string_view View(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

std::string FormatToString(const char* format, va_list args) {
    if (format == nullptr)
        return {};
    // vsnprintf uses up the list it is given, so the measuring pass works on a copy and the
    // writing pass on the original.
    va_list probe;
    va_copy(probe, args);
    const int needed = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    // Covers both a formatting error, which is negative, and an empty result.
    if (needed <= 0)
        return {};
    std::string out(static_cast<size_t>(needed), '\0');
    // The extra byte is the terminator, which lands on the one the string already has after its
    // last character.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

} // namespace

// Copies exactly length bytes, zero bytes included, so text must hold at least that many.
CString::CString(const char* text, int length) {
    if (text != nullptr && length > 0)
        m_s.assign(text, static_cast<size_t>(length));
}

CString& CString::operator=(const char* text) {
    m_s = View(text); // text may point into m_s; assign copes with that
    return *this;
}
CString& CString::operator=(char ch) {
    m_s.assign(1, ch);
    return *this;
}
CString& CString::operator=(const std::string& text) {
    m_s = text;
    return *this;
}
CString& CString::operator=(std::string&& text) {
    m_s = std::move(text);
    return *this;
}

char CString::GetAt(int index) const {
    if (index < 0 || index > GetLength())
        AfxThrowInvalidArgException();
    return m_s.c_str()[index];
}

void CString::SetAt(int index, char ch) {
    // Stricter than GetAt: the terminator may be read but not overwritten.
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    m_s[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
    m_s += text.m_s;
    return *this;
}
CString& CString::operator+=(const char* text) {
    m_s += View(text);
    return *this;
}
CString& CString::operator+=(char ch) {
    m_s += ch;
    return *this;
}
CString& CString::operator+=(const std::string& text) {
    m_s += text;
    return *this;
}

int CString::Compare(const char* text) const {
    return CompareBytes(m_s, View(text));
}

// Folds copies, leaving this string unchanged. Null compares like empty text.
int CString::CompareNoCase(const char* text) const {
    std::string a = m_s;
    std::string b(View(text));
    ChangeCase(a, false);
    ChangeCase(b, false);
    return CompareBytes(a, b);
}

int CString::Find(char ch, int start) const {
    // A start equal to the length is refused here, but the substring search accepts it: Find("",
    // 3) in "abc" gives 3.
    if (start < 0 || start >= GetLength())
        return -1;
    const size_t at = m_s.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const {
    if (sub == nullptr || start < 0 || start > GetLength())
        return -1;
    const size_t at = m_s.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    const size_t at = m_s.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* charSet) const {
    if (charSet == nullptr || *charSet == '\0')
        return -1;
    const size_t at = m_s.find_first_of(charSet);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
    // The length is more than enough as a count; the other overload trims it to what remains.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    // first must be clamped before count, so that the upper limit for count can't be negative.
    // Mid(3, 10) of "hello" becomes Mid(3, 2), "lo".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* charSet) const {
    if (charSet == nullptr || *charSet == '\0')
        return CString();
    // strspn stops at a '\0', so a zero byte inside the text ends the span.
    return Left(static_cast<int>(std::strspn(m_s.c_str(), charSet)));
}

CString CString::SpanExcluding(const char* charSet) const {
    if (charSet == nullptr || *charSet == '\0')
        return *this;
    return Left(static_cast<int>(std::strcspn(m_s.c_str(), charSet)));
}

void CString::FormatV(const char* format, va_list args) {
    // The old text is replaced only after formatting is done, which lets it be an argument of its
    // own Format.
    m_s = FormatToString(format, args);
}

void CString::AppendFormatV(const char* format, va_list args) {
    m_s += FormatToString(format, args);
}

void CString::FormatArgs(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormatArgs(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

CString& CString::TrimLeft() {
    return TrimLeft(kWhitespace);
}
CString& CString::TrimLeft(char target) {
    // A '\0' target gives an empty set, so nothing is trimmed.
    return TrimLeft(std::string(1, target).c_str());
}
CString& CString::TrimLeft(const char* targets) {
    if (targets == nullptr || *targets == '\0')
        return *this;
    const size_t first = m_s.find_first_not_of(targets);
    // When the text holds only targets, first is npos and the erase empties it.
    m_s.erase(0, first);
    return *this;
}

CString& CString::TrimRight() {
    return TrimRight(kWhitespace);
}
CString& CString::TrimRight(char target) {
    return TrimRight(std::string(1, target).c_str());
}
CString& CString::TrimRight(const char* targets) {
    if (targets == nullptr || *targets == '\0')
        return *this;
    const size_t last = m_s.find_last_not_of(targets);
    // For "ab--" and target '-', last is 1 and the erase starts at 2. With no other character
    // left, everything goes.
    m_s.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

CString& CString::Trim() {
    // The right end goes first, so the left erase has fewer bytes to move.
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char target) {
    return TrimRight(target).TrimLeft(target);
}
CString& CString::Trim(const char* targets) {
    return TrimRight(targets).TrimLeft(targets);
}

int CString::Replace(char oldChar, char newChar) {
    int count = 0;
    for (char& c : m_s) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText) {
    const std::string_view from = View(oldText);
    if (from.empty())
        return 0;
    const std::string_view to = View(newText);
    std::string out;
    int count = 0;
    size_t pos = 0;
    // Each search resumes after the previous match in the old text: replacing "aa" by "b" in "aaa"
    // gives "ba" and a count of 1. m_s is untouched during the loop, so both arguments may point
    // into it.
    for (size_t hit; (hit = m_s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(m_s, pos, hit - pos);
        out.append(to);
        ++count;
    }
    if (count > 0) {
        // Adds the tail after the last match; without a match the string is not rewritten.
        out.append(m_s, pos);
        m_s = std::move(out);
    }
    return count;
}

int CString::Remove(char ch) {
    const auto removed = std::erase(m_s, ch);
    return static_cast<int>(removed);
}

int CString::Insert(int index, char ch) {
    return Insert(index, std::string(1, ch).c_str());
}

int CString::Insert(int index, const char* text) {
    index = std::clamp(index, 0, GetLength());
    // The text is copied first, so it may be part of this same string.
    m_s.insert(static_cast<size_t>(index), std::string(View(text)));
    return GetLength();
}

int CString::Delete(int index, int count) {
    // A negative index moves to 0 without shortening count: Delete(-2, 3) removes the first three
    // bytes.
    index = std::max(index, 0);
    if (index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

CString& CString::MakeUpper() {
    ChangeCase(m_s, true);
    return *this;
}

CString& CString::MakeLower() {
    ChangeCase(m_s, false);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

// Runs of delimiters count as one, so empty tokens are not returned. With "a,,b" and ",", start
// goes 0, 2, 5 while "a" and "b" come back; the third call returns "" and sets -1. Loops should
// test start, not the token.
CString CString::Tokenize(const char* tokens, int& start) const {
    if (start >= 0 && start < GetLength()) {
        if (tokens == nullptr || *tokens == '\0') {
            // No delimiters: the rest is one token, and the next call ends the loop.
            CString rest = Mid(start);
            start = GetLength();
            return rest;
        }
        const char* place = m_s.c_str() + start;
        const int skipped = static_cast<int>(std::strspn(place, tokens));
        if (start + skipped < GetLength()) {
            const int from = start + skipped;
            const int length = static_cast<int>(std::strcspn(place + skipped, tokens));
            // The added 1 skips the delimiter. After the last token it may put start beyond the
            // length, which the first check treats as the end.
            start = from + length + 1;
            return Mid(from, length);
        }
    }
    start = -1;
    return CString();
}

char* CString::GetBuffer(int minLength) {
    // Grows but never shrinks, and the added bytes are '\0'. The pointer holds only until the
    // string is next changed.
    if (minLength > GetLength())
        m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
    m_s.resize(static_cast<size_t>(std::max(length, 0)));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    // After GetBuffer(10) and writing "abc" this finds 3, and the unused bytes are dropped.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_s.c_str()));
    // Can only shorten: a length beyond the buffer is reduced to its size.
    m_s.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.str() + b.str());
}
CString operator+(const CString& a, const char* b) {
    return CString(a.str() + std::string(View(b)));
}
CString operator+(const char* a, const CString& b) {
    return CString(std::string(View(a)) + b.str());
}
CString operator+(const CString& a, char b) {
    return CString(a.str() + b);
}
CString operator+(char a, const CString& b) {
    return CString(a + b.str());
}

bool operator==(const CString& a, const CString& b) {
    return a.str() == b.str();
}
// A plain pointer is read up to its first '\0', whereas two CStrings are compared over their full
// lengths.
bool operator==(const CString& a, const char* b) {
    return a.view() == View(b);
}
bool operator==(const char* a, const CString& b) {
    return View(a) == b.view();
}
bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const CString& b) {
    return !(a == b);
}
bool operator<(const CString& a, const CString& b) {
    return a.str() < b.str();
}
bool operator<(const CString& a, const char* b) {
    return a.view() < View(b);
}
bool operator<(const char* a, const CString& b) {
    return View(a) < b.view();
}
// The remaining orderings are all derived from operator<, so they can't disagree with it.
bool operator>(const CString& a, const CString& b) {
    return b < a;
}
bool operator>(const CString& a, const char* b) {
    return b < a;
}
bool operator>(const char* a, const CString& b) {
    return b < a;
}
bool operator<=(const CString& a, const CString& b) {
    return !(b < a);
}
bool operator<=(const CString& a, const char* b) {
    return !(b < a);
}
bool operator<=(const char* a, const CString& b) {
    return !(b < a);
}
bool operator>=(const CString& a, const CString& b) {
    return !(a < b);
}
bool operator>=(const CString& a, const char* b) {
    return !(a < b);
}
bool operator>=(const char* a, const CString& b) {
    return !(a < b);
}

std::ostream& operator<<(std::ostream& out, const CString& text) {
    return out << text.str();
}

CString CutText(const CString& text, int maxBytes) {
    const std::string& s = text.str();
    if (maxBytes <= 0)
        return CString();
    if (maxBytes >= text.GetLength())
        return text;
    const auto cut = static_cast<size_t>(maxBytes);
    // s[cut] is the first byte left out. If it is a continuation byte, walk back at most three
    // bytes to the lead of its character. For "aé" (61 C3 A9) and maxBytes 2, lead moves from 2 to
    // 1; 1 + 2 exceeds 2, so only "a" is kept.
    size_t lead = cut;
    for (int back = 0; lead > 0 && back < 3 && IsContinuationByte(s[lead]); ++back)
        --lead;
    // Stray continuation bytes (text that is not UTF-8) are cut like single bytes.
    if (!IsContinuationByte(s[lead]) && lead + SequenceLength(s[lead]) > cut)
        return text.Left(static_cast<int>(lead));
    return text.Left(maxBytes);
}
