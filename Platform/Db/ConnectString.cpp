/*
 * Splits ODBC connect strings into attributes, looks up one attribute, and prepares values for
 * writing. Lookup runs the full parser on every call and keeps nothing between calls. Writing and
 * parsing mirror each other: the braces and doubled "}" added on one side are undone on the other.
 */
#include "Platform/Db/ConnectString.h"

#include <cstring>

bool IsValidDataSourceName(const CString& name) {
    if (name.IsEmpty())
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Unsigned, so that bytes from 0x80 up are not negative where char is signed, which would
        // make them fail the control character test.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || std::strchr(kDataSourceNameSpecials, c))
            return false;
    }
    return true;
}

CString ConnectStringValue(const CString& value) {
    if (value.FindOneOf(";{}") < 0 && value.Left(1) != " ")
        return value;
    // For example, "a;b}c" becomes "{a;b}}c}", which ParseConnectString reads back as "a;b}c".
    CString braced = "{";
    for (int i = 0; i < value.GetLength(); ++i) {
        braced += value[i];
        if (value[i] == '}')
            braced += '}';
    }
    return braced + "}";
}

// In "ODBC;DSN=a b;PWD={x;}}y}" the first part is skipped, DSN gets "a b" with the range 9 to 12,
// and PWD gets "x;}y" with the range 17 to 24. An unclosed brace takes everything up to the end of
// the string.
std::vector<ConnectAttribute> ParseConnectString(const CString& connect) {
    std::vector<ConnectAttribute> attributes;
    const int length = connect.GetLength();
    int at = 0;
    while (at < length) {
        int end = at;
        while (end < length && connect[end] != ';' && connect[end] != '=')
            ++end;
        if (end >= length || connect[end] == ';') {
            at = end + 1;
            continue;
        }
        ConnectAttribute attribute;
        attribute.key = connect.Mid(at, end - at);
        attribute.key.Trim();
        int valueStart = end + 1;
        int first = valueStart;
        while (first < length && connect[first] == ' ')
            ++first;
        int valueEnd = first;
        if (first < length && connect[first] == '{') {
            // Inside braces ";" and "=" are plain text and "}}" stands for "}".
            for (valueEnd = first + 1; valueEnd < length; ++valueEnd) {
                if (connect[valueEnd] != '}') {
                    attribute.value += connect[valueEnd];
                } else if (valueEnd + 1 < length && connect[valueEnd + 1] == '}') {
                    attribute.value += '}';
                    ++valueEnd;
                } else {
                    // Steps past the closing brace, so that valueEnd lies after it.
                    ++valueEnd;
                    break;
                }
            }
            // Text between the closing brace and the next ";" is dropped, as drivers do.
            while (valueEnd < length && connect[valueEnd] != ';')
                ++valueEnd;
        } else {
            while (valueEnd < length && connect[valueEnd] != ';')
                ++valueEnd;
            attribute.value = connect.Mid(valueStart, valueEnd - valueStart);
            attribute.value.Trim();
        }
        attribute.valueStart = valueStart;
        attribute.valueEnd = valueEnd;
        attributes.push_back(attribute);
        at = valueEnd + 1;
    }
    return attributes;
}

CString ConnectStringAttribute(const CString& connect, const CString& key) {
    for (const ConnectAttribute& attribute : ParseConnectString(connect))
        if (attribute.key.CompareNoCase(key) == 0)
            return attribute.value;
    return CString();
}
