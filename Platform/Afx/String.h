#pragma once
// CString keeps UTF-8 bytes and counts bytes, as the original single-byte strings did: every index
// and length below is in bytes, 0-based.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/WinTypes.h"

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_s(text ? text : "") {}
    CString(const char* text, int length);
    CString(const std::string& text) : m_s(text) {}
    CString(std::string&& text) : m_s(std::move(text)) {}
    explicit CString(std::string_view text) : m_s(text) {}
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

    CString& operator=(const char* text);
    CString& operator=(char ch);
    CString& operator=(const std::string& text);
    CString& operator=(std::string&& text);

    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    // GetAt(GetLength()) gives the terminating '\0'; any other index outside the text throws
    // CInvalidArgException.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    // A template so that any integer index beats the built-in subscript through operator const char*.
    template <std::integral I> char operator[](I index) const { return GetAt(static_cast<int>(index)); }

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    CString& operator+=(const std::string& text);
    CString& Append(const char* text) { return *this += text; }
    CString& AppendChar(char ch) { return *this += ch; }

    // Byte order, which for UTF-8 is code point order; results are -1, 0 or 1.
    int Compare(const char* text) const;
    // Folds every letter to lower case (as MakeLower) before comparing.
    int CompareNoCase(const char* text) const;

    // -1 when missing or when start is outside the text.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    // Out-of-range and negative arguments are clamped.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // printf formatting. CString and std::string arguments may be passed as they are for %s; the
    // output has no length limit, and the string may be one of its own arguments.
    template <typename... Args> void Format(const char* format, const Args&... args);
    template <typename... Args> void AppendFormat(const char* format, const Args&... args);
    void FormatV(const char* format, va_list args);
    void AppendFormatV(const char* format, va_list args);

    CString& TrimLeft();
    CString& TrimLeft(char target);
    CString& TrimLeft(const char* targets);
    CString& TrimRight();
    CString& TrimRight(char target);
    CString& TrimRight(const char* targets);
    CString& Trim();
    CString& Trim(char target);
    CString& Trim(const char* targets);

    // Left to right, never rescanning inserted text; an empty old text replaces nothing.
    int Replace(char oldChar, char newChar);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    // Both return the new length; the index is clamped into the text.
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Every letter of any script whose other case is as long in UTF-8 (Ł and ł, Ж and ж, ÿ and Ÿ);
    // the length in bytes never changes, so ß, ı and the like stay as they are.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Returns the next token and moves start past it; at the end returns "" and sets start to -1.
    CString Tokenize(const char* tokens, int& start) const;

    // The buffer holds at least minLength bytes plus the terminator. Until ReleaseBuffer, GetLength
    // counts the whole buffer, not the text written into it.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    // -1 takes the length up to the first '\0'.
    void ReleaseBuffer(int newLength = -1);

private:
    void FormatArgs(const char* format, ...);
    void AppendFormatArgs(const char* format, ...);

    std::string m_s;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator<(const char* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, const char* b);
bool operator>(const char* a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, const char* b);
bool operator<=(const char* a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, const char* b);
bool operator>=(const char* a, const CString& b);

std::ostream& operator<<(std::ostream& out, const CString& text);

// At most maxBytes bytes, never splitting a UTF-8 character. The one way to cut text to a length.
CString CutText(const CString& text, int maxBytes);

template <> struct std::hash<CString> {
    size_t operator()(const CString& text) const noexcept { return std::hash<std::string>()(text.str()); }
};

namespace afx::detail {
// Arguments travel to vsnprintf through C varargs, where only scalars arrive intact.
template <typename T> auto FormatArg(const T& value) {
    if constexpr (std::is_base_of_v<CString, T>) {
        return value.GetString();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.c_str();
    } else if constexpr (std::is_array_v<T>) {
        return static_cast<const std::remove_extent_t<T>*>(value);
    } else {
        static_assert(std::is_scalar_v<T>, "Format takes numbers, pointers, CString and std::string");
        return value;
    }
}
} // namespace afx::detail

template <typename... Args> void CString::Format(const char* format, const Args&... args) {
    FormatArgs(format, afx::detail::FormatArg(args)...);
}

template <typename... Args> void CString::AppendFormat(const char* format, const Args&... args) {
    AppendFormatArgs(format, afx::detail::FormatArg(args)...);
}

class CStringArray : public CArray<CString, const CString&> {};

class CMapStringToString : public CMap<CString, const char*, CString, const char*> {};
class CMapStringToPtr : public CMap<CString, const char*, void*, void*> {};
class CMapStringToOb : public CMap<CString, const char*, CObject*, CObject*> {};
