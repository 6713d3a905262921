/*
 * Translates the column references in value texts between stored ids and the names shown to the
 * user, both ways by the table in g_sViewCaptionText. Each call parses that table anew through
 * CaptionPairs, so a rename takes effect at once; ReplaceReferences finds the references and
 * leaves the text around them as it is.
 */
#include "Main/orders/ViewCaptionText.h"

#include "Main/orders/WendleOrdersDlg.h"

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr char kSeparator = static_cast<char>(0xAC);

// The table's (id, name) pairs in order. Each pair is written as separator, id, separator, name,
// separator, so the pairs meet at two separators.
std::vector<std::pair<CString, CString>> CaptionPairs() {
    std::vector<std::pair<CString, CString>> pairs;
    const std::string& text = g_sViewCaptionText.str();
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != kSeparator) {
            ++at;
            continue;
        }
        // A pair cut off before its last separator ends the parse and is dropped.
        const size_t idEnd = text.find(kSeparator, at + 1);
        if (idEnd == std::string::npos)
            break;
        const size_t nameEnd = text.find(kSeparator, idEnd + 1);
        if (nameEnd == std::string::npos)
            break;
        pairs.emplace_back(CString(text.substr(at + 1, idEnd - at - 1).c_str()),
                           CString(text.substr(idEnd + 1, nameEnd - idEnd - 1).c_str()));
        // With | for the separator, |5|Qty||7|Total| gives (5, Qty) and then, from the second of
        // the two meeting separators, (7, Total).
        at = nameEnd + 1;
    }
    return pairs;
}

// Replaces the inside of every "[%" ... "%]" by what `change` makes of it.
CString ReplaceReferences(const CString& value, const std::function<CString(const CString&)>& change) {
    const std::string& text = value.str();
    std::string result;
    size_t at = 0;
    for (;;) {
        const size_t open = text.find("[%", at);
        const size_t close = open == std::string::npos ? std::string::npos : text.find("%]", open + 2);
        // An opening without a close is copied as plain text, with all that follows it.
        if (close == std::string::npos) {
            result += text.substr(at);
            break;
        }
        result += text.substr(at, open - at);
        result += change(CString(text.substr(open + 2, close - open - 2).c_str())).str();
        // Goes on after the close, so text put in by `change` is not searched again.
        at = close + 2;
    }
    return CString(result.c_str());
}

} // namespace

CString FieldRefsToNames(const CString& value) {
    const auto pairs = CaptionPairs();
    return ReplaceReferences(value, [&](const CString& inside) {
        const long id = atol(inside);
        CString idText;
        // Written back from the number, the id compares by value: "07" and "7" both match the pair
        // "7".
        idText.Format("%ld", id);
        for (const auto& [pairId, name] : pairs)
            if (pairId == idText)
                return "[%" + name + "%]";
        CString invalid;
        invalid.Format("Invalid ID [%ld]", id);
        return invalid;
    });
}

CString FieldNamesToRefs(const CString& value) {
    const auto pairs = CaptionPairs();
    return ReplaceReferences(value, [&](const CString& inside) {
        // The first pair of that name wins when two columns share it.
        for (const auto& [id, name] : pairs)
            if (name == inside) {
                CString reference;
                reference.Format("[%%%d%%]", atoi(id));
                return reference;
            }
        return CString("[%Invalid ID 0%]");
    });
}

bool RenameFieldCaption(long id, const CString& name) {
    CString idText;
    idText.Format("%ld", id);
    auto pairs = CaptionPairs();
    CString rebuilt;
    bool found = false;
    for (auto& [pairId, pairName] : pairs) {
        if (!found && pairId == idText) {
            pairName = name;
            found = true;
        }
        rebuilt += kSeparator;
        rebuilt += pairId;
        rebuilt += kSeparator;
        rebuilt += pairName;
        rebuilt += kSeparator;
    }
    // The rebuilt table holds only the pairs that could be parsed; for an unknown id the old text
    // stays untouched.
    if (found)
        g_sViewCaptionText = rebuilt;
    return true;
}
