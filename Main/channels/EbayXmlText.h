#pragma once
// The two directions of XML text in the eBay calls: values put into a request are escaped, values
// read out of a reply are decoded, each once.
#include <string>
#include <string_view>

// The five entities and decimal or hexadecimal character references; a reference that names no
// character (or is not closed) stays as it is.
std::string DecodeXmlEntities(std::string_view text);
// Text safe between tags: the five markup characters become entities, control characters that
// XML cannot carry are dropped; UTF-8 stays as it is (the envelope declares it).
std::string EscapeXmlText(const std::string& text);
