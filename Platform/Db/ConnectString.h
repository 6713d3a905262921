#pragma once
// ODBC connect strings ("KEY=value;KEY={value};...") read and written by one set of rules: a value
// holding ";", "{" or "}", or starting with a blank, is put in braces with "}" doubled, and a reader
// takes a braced value whole. Data source names are checked against the characters ODBC gives a
// meaning there.
#include "Platform/Afx/String.h"

#include <utility>
#include <vector>

// The characters a data source name may not hold, besides control characters.
inline constexpr const char* kDataSourceNameSpecials = "[]{}(),;?*=!@\\";

// Not empty, without kDataSourceNameSpecials or control characters.
bool IsValidDataSourceName(const CString& name);

// The value as it may follow "KEY=": braced when it would otherwise end early or change meaning.
CString ConnectStringValue(const CString& value);

struct ConnectAttribute {
    CString key;   // blanks around it taken off
    CString value; // braces taken off and "}}" made "}"; blanks around an unbraced value taken off
    // The value's text in the connect string: from just after "=" to the ";" that ends the part
    // (or the end), braces and blanks included.
    int valueStart = 0;
    int valueEnd = 0;
};

// The attributes in order; a part without "=" ("ODBC") is skipped.
std::vector<ConnectAttribute> ParseConnectString(const CString& connect);

// The value of the first attribute of that key (case-insensitive); empty when there is none.
CString ConnectStringAttribute(const CString& connect, const CString& key);
