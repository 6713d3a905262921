#pragma once
// Site renames told to the programs already running: each rename is a notice "!SREN!" of the
// program folder's notice file, numbered so that every program takes each one once and in order.
// A program holding a site's name in memory (a scheduler task, an open order list) follows them,
// and never writes an old name back over the renamed settings.
#include "Platform/Afx/String.h"

#include <vector>

inline constexpr char kSiteRenameNotice[] = "!SREN!";
// The newest renames kept in the file: a program reads them every few seconds, so the oldest are
// long taken by then.
inline constexpr int kKeptSiteRenames = 8;

struct SiteRenameNotice {
    long long number = 0;
    CString from;
    CString to;
};

// Posts the rename, numbered above every rename in the file; the oldest beyond kKeptSiteRenames go
// in the same hold. False when the file stayed busy or was full.
bool PostSiteRename(const CString& folder, const CString& from, const CString& to);
// The renames of the folder's notice file, oldest first; none when there is no file.
std::vector<SiteRenameNotice> ReadSiteRenames(const CString& folder);

// Where a running program is in the renames of a folder's notice file.
class CSiteRenameFollower {
public:
    CSiteRenameFollower() = default;
    // Starts after the renames already posted: settings read after this carry them.
    explicit CSiteRenameFollower(const CString& folder);

    // The renames posted since the last call, oldest first, each given once.
    std::vector<SiteRenameNotice> TakeNew();
    // Applies the renames to a site name, in order.
    static CString Follow(CString site, const std::vector<SiteRenameNotice>& renames);

private:
    CString m_sFolder;
    long long m_nLastTaken = 0;
};
