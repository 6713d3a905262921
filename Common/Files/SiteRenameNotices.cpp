/*
 * Passes site renames between running programs as numbered notices in a folder's notice file.
 * Posting and reading both go through ReplaceNotices, which hands the file's texts to a callback
 * that can mark texts to drop and return one to post. The texts are parsed into renames sorted by
 * number, and a follower keeps the highest number it has taken, so its next read gives only what
 * came later. Those renames are then applied to a site name held in memory.
 */
#include "Common/Files/SiteRenameNotices.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/SiteSlotFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace {

// Site names hold neither bracket (a data source's name may not), so they close each name.
CString FormatSiteRename(const SiteRenameNotice& rename) {
    CString text;
    text.Format("%s||%lld[%s][%s]", kSiteRenameNotice, rename.number, rename.from.GetString(),
                rename.to.GetString());
    return text;
}

std::optional<SiteRenameNotice> ParseSiteRename(const CString& text) {
    const CString head = CString(kSiteRenameNotice) + "||";
    if (text.Left(head.GetLength()) != head)
        return std::nullopt;
    const CString body = text.Mid(head.GetLength());
    const int open1 = body.Find('[');
    const int close1 = body.Find(']', open1 + 1);
    const int open2 = body.Find('[', close1 + 1);
    const int close2 = body.Find(']', open2 + 1);
    // The name brackets must adjoin and the second pair must end the text. "5[A][B]" gives 1, 3, 4
    // and 6 with length 7 and passes; a missing number or trailing text fails.
    if (open1 <= 0 || close1 < 0 || open2 != close1 + 1 || close2 != body.GetLength() - 1)
        return std::nullopt;
    SiteRenameNotice rename;
    // Text that does not start with a number gives 0, which the test below turns away.
    rename.number = std::atoll(body.Left(open1).GetString());
    rename.from = body.Mid(open1 + 1, close1 - open1 - 1);
    rename.to = body.Mid(open2 + 1, close2 - open2 - 1);
    if (rename.number <= 0 || rename.from.IsEmpty() || rename.to.IsEmpty())
        return std::nullopt;
    return rename;
}

std::vector<SiteRenameNotice> ParseSiteRenames(const std::vector<CString>& texts) {
    std::vector<SiteRenameNotice> renames;
    for (const CString& text : texts)
        if (const std::optional<SiteRenameNotice> rename = ParseSiteRename(text))
            renames.push_back(*rename);
    // Callers take back() as the highest number and the front as the oldest, whatever order the
    // slots have in the file.
    std::sort(renames.begin(), renames.end(),
              [](const SiteRenameNotice& a, const SiteRenameNotice& b) { return a.number < b.number; });
    return renames;
}

} // namespace

bool PostSiteRename(const CString& folder, const CString& from, const CString& to) {
    if (folder.IsEmpty() || from.IsEmpty() || to.IsEmpty() || from == to)
        return true;
    CMessageFile notices(kNoticeFileName, 30, 20);
    // Nothing of this object's own goes into the file, so its release has nothing to take out.
    notices.SetFolder("");
    const int status =
        notices.ReplaceNotices(folder, [&](const std::vector<CString>& texts, std::vector<bool>& drop) {
            const std::vector<SiteRenameNotice> renames = ParseSiteRenames(texts);
            // Above every number posted, and the time in microseconds: a file emptied since still
            // numbers on past what a running program has taken, as no two renames come a
            // microsecond apart.
            long long number = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            // A clock behind the highest number must not place this rename below it, or followers
            // would pass it over: with 500 in the file and the clock at 400, it gets 501.
            if (!renames.empty())
                number = std::max(number, renames.back().number + 1);
            // Makes room for the new rename too: 8 in the file drop 1, 10 drop 3. Below the limit
            // the unsigned subtraction could wrap, hence the test first.
            const size_t surplus =
                renames.size() >= kKeptSiteRenames ? renames.size() - kKeptSiteRenames + 1 : 0;
            // Sorting and skipped texts break the match between the indexes of renames and texts,
            // so each surplus rename is found by its formatted text.
            for (size_t i = 0; i < surplus; ++i)
                for (size_t j = 0; j < texts.size(); ++j)
                    drop[j] = drop[j] || texts[j] == FormatSiteRename(renames[i]);
            return std::optional<CString>(FormatSiteRename({number, from, to}));
        });
    return status == CLockFile::kSyncDone;
}

std::vector<SiteRenameNotice> ReadSiteRenames(const CString& folder) {
    CMessageFile notices(kNoticeFileName, 30, 20);
    notices.SetFolder("");
    // A folder without the file has no rename to tell; the hold would only wait for it in vain.
    if (folder.IsEmpty() || !notices.HasFileIn(folder))
        return {};
    std::vector<CString> texts;
    // Only reads: no text is marked to drop and none is returned to post.
    notices.ReplaceNotices(folder, [&](const std::vector<CString>& all, std::vector<bool>&) {
        texts = all;
        return std::optional<CString>();
    });
    return ParseSiteRenames(texts);
}

CSiteRenameFollower::CSiteRenameFollower(const CString& folder) : m_sFolder(folder) {
    const std::vector<SiteRenameNotice> renames = ReadSiteRenames(folder);
    // With no rename in the file the mark stays 0, below every number the parser accepts, so the
    // first one posted is taken.
    if (!renames.empty())
        m_nLastTaken = renames.back().number;
}

std::vector<SiteRenameNotice> CSiteRenameFollower::TakeNew() {
    std::vector<SiteRenameNotice> taken;
    if (m_sFolder.IsEmpty())
        return taken;
    for (const SiteRenameNotice& rename : ReadSiteRenames(m_sFolder))
        if (rename.number > m_nLastTaken)
            taken.push_back(rename);
    // The mark moves only when something was taken, so an empty read never sets it back.
    if (!taken.empty())
        m_nLastTaken = taken.back().number;
    return taken;
}

// One pass follows a chain: A to B, then B to C, turns "A" into "C". In the opposite order it
// would stop at "B".
CString CSiteRenameFollower::Follow(CString site, const std::vector<SiteRenameNotice>& renames) {
    for (const SiteRenameNotice& rename : renames)
        if (site == rename.from)
            site = rename.to;
    return site;
}
