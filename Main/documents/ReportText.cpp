/*
 * Fills the macros of a text from a list of names and values, and escapes values for HTML. The
 * text is copied from bracket to bracket into a new string, so a name that does not begin with "["
 * is never found.
 */
#include "Main/documents/ReportText.h"

#include "Common/Helpers/TextHelpers.h"

#include <string>
#include <string_view>

void ReplaceMacrosOnce(CString& text, const MacroValues& values) {
    // The view points into the text's own buffer, so the text must stay unchanged until the result
    // is complete.
    const std::string_view in(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
    std::string out;
    out.reserve(in.size());
    size_t at = 0;
    while (at < in.size()) {
        const size_t open = in.find('[', at);
        if (open == std::string_view::npos) {
            out.append(in.substr(at));
            break;
        }
        out.append(in.substr(at, open - at));
        const MacroValues::value_type* hit = nullptr;
        for (const auto& value : values) {
            const std::string_view name(static_cast<const char*>(value.first),
                                        static_cast<size_t>(value.first.GetLength()));
            // An empty name would match everywhere without moving on.
            if (!name.empty() && in.substr(open, name.size()) == name) {
                hit = &value;
                break;
            }
        }
        if (hit) {
            out.append(static_cast<const char*>(hit->second), static_cast<size_t>(hit->second.GetLength()));
            at = open + static_cast<size_t>(hit->first.GetLength());
        } else {
            // The bracket is copied alone, so in "[[%X%]" a macro starting at the second bracket
            // is still found.
            out.push_back('[');
            at = open + 1;
        }
    }
    text = CString(out.c_str(), static_cast<int>(out.size()));
}

CString HtmlText(const CString& value) {
    CString text = value;
    EscapeHtml(text);
    return text;
}
