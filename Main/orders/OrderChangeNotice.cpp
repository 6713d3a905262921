/*
 * Raises a site's change count in the shared notice file and tells the window's other side once
 * that is done. PostOrderChangeNotice finds the present notice, CountOrderChange raises the site's
 * count in its entries and BuildOrderChangeNotice cuts them to the slot's size. These steps run
 * inside the callback of ReplaceNotices, so two PCs posting together do not lose a count.
 */
#include "Main/orders/OrderChangeNotice.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/SiteSlotFiles.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The count as the main program's atol reads it: leading blanks and a sign, digits up to the first
// other character, 0 without digits; a 32-bit number, so the count wraps as it does there.
int32_t ReadCount(const std::string& text) {
    // Values beyond 32 bits are held at the nearer limit: "3000000000" reads as 2147483647.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsOrderChangeNotice(const std::string& text) {
    // The marker must be the whole text before the first "||"; a longer word that merely starts
    // with it is another notice.
    const size_t separator = text.find("||");
    return separator != std::string::npos && text.compare(0, separator, kOrderChangeMarker) == 0;
}

} // namespace

CString CountOrderChange(const CString& entries, const CString& site) {
    std::string list = entries.str();
    const std::string& name = site.str();
    int32_t count = 0;
    const int found = FindSiteEntry(entries, site);
    if (found >= 0) {
        const auto at = static_cast<size_t>(found);
        const size_t open = list.find(kSiteCountOpen, at);
        const size_t close = open == std::string::npos ? std::string::npos : list.find(kSiteCountClose, open);
        // The old entry is taken out when both its marks are found. With A at 4 and B at 7,
        // counting A leaves B at 7 followed by A at 5; a site without an entry starts at 1.
        if (close != std::string::npos) {
            count = ReadCount(list.substr(open + 1, close - open - 1));
            list.erase(at, close - at + 1);
        }
    }
    // Added as unsigned because signed overflow is undefined: 2147483647 goes on to -2147483648.
    const auto next = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
    list += name;
    list += kSiteCountOpen;
    list += std::to_string(next);
    list += kSiteCountClose;
    return CString(list);
}

CString BuildOrderChangeNotice(const CString& entries) {
    const CString head = CString(kOrderChangeMarker) + "||";
    // The last entry is the site just counted: it is never given up for older ones.
    const CString list = KeepNewestEntries(head, entries, kMaxOrderChangeNotice);
    return list.IsEmpty() ? CString() : head + list;
}

bool PostOrderChangeNotice(const CString& folder, const CString& site) {
    if (folder.IsEmpty() || site.IsEmpty())
        return false;
    CMessageFile notices(kNoticeFileName, 30, 20);
    // Carries the reason out of the callback, so that a name that does not fit is logged and a
    // busy file is not.
    bool tooLong = false;
    const int status =
        notices.ReplaceNotices(folder, [&](const std::vector<CString>& texts, std::vector<bool>& drop) {
            CString oldNotice;
            bool found = false;
            for (size_t i = 0; i < texts.size(); ++i) {
                if (!IsOrderChangeNotice(texts[i].str()))
                    continue;
                // Two writers of old may have left two notices: the first one's counts go on.
                if (!found)
                    oldNotice = texts[i];
                found = true;
                drop[i] = true;
            }
            // sizeof counts the closing null of the marker array, hence the 1 taken off; the 2 is
            // the "||".
            const int headLength = static_cast<int>(sizeof(kOrderChangeMarker) - 1 + 2);
            const CString entries =
                oldNotice.GetLength() >= headLength ? oldNotice.Mid(headLength) : CString();
            const CString notice = BuildOrderChangeNotice(CountOrderChange(entries, site));
            if (notice.IsEmpty()) {
                tooLong = true;
                // Takes back the drop marks set above, so the old notices stay when no new one
                // replaces them.
                drop.assign(drop.size(), false);
                return std::optional<CString>();
            }
            return std::optional<CString>(notice);
        });
    if (tooLong) {
        CString line;
        line.Format("The site name \"%s\" is too long for the order change notice", site);
        g_Log.WriteFileLine(line, true);
        return false;
    }
    return status == CLockFile::kSyncDone;
}

void CWendleOrdersDlg::NotifyOrdersChanged() const {
    SetErrorStep(-174);
    RunReported("Fennick Order Processing Error", [&] {
        // The window side is told only after a successful post, and only if there is one.
        if (PostOrderChangeNotice(GetDataFolder(this, true), SiteName()) && m_pWindowSide)
            m_pWindowSide->OrdersChangeNoticePosted();
    });
}
