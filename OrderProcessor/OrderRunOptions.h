#pragma once
// What a run of the order processor works on: the switches of a batch start, or in interactive
// mode the main window's dates with both kinds of mapping. Every value a switch brings is checked
// before it is taken, since each reaches SQL or a path: the order list goes into "IN (...)", the
// dates into quoted comparisons, the site into the database's path.
#include "Platform/Afx/Collections.h"
#include "Platform/Win/SwitchCommandLineInfo.h"

struct COrderRunOptions {
    bool m_bBatch = false;
    // Empty: the interactive site ("Last Site").
    CString m_strSite;
    // "%Y/%m/%d %H:%M" or a prefix of it, compared as text with the orders' dates; empty: no bound.
    CString m_strFromDate;
    CString m_strToDate;
    // Order keys (nOrderSeq) joined by commas, from "-O" and the program folder's file named by
    // "-L"; empty: no restriction.
    CString m_strOrderIds;
    // Which mappings act on the orders they find: those with a delivery check, the others.
    bool m_bDeliveryRules = true;
    bool m_bOtherRules = true;
    // The scheduler's list box ("W", 0 when absent or not a number) and the indent to add ("I").
    long m_nListHandle = 0;
    int m_nIndent = 0;
    // The SQL Server login of the connect strings; the password is never logged.
    CString m_strSqlUser;
    CString m_strSqlPassword;

    // Takes the switches as a start does: only "B" in interactive mode, every switch in batch mode.
    // Each value that may not be used gives a line naming its switch in refusals, and nothing of
    // the command line is to run then. True when nothing was refused.
    bool ReadSwitches(const CSwitchCommandLineInfo& info, CStringArray& refusals);

    // The checks, one per kind of value; the empty text passes each (no restriction, no bound).
    static bool IsOrderIdList(const CString& text);
    static bool IsOrderDatePrefix(const CString& text);
    // The file of "-L", named without a folder in the program folder: one list as IsOrderIdList
    // takes it, a final line break allowed. False for a name with a folder, a file that cannot be
    // read or one that holds anything else.
    static bool ReadOrderIdFile(const CString& name, CString& ids);
    // A name that is safe as a site's and names a site folder of this installation.
    static bool IsExistingSite(const CString& site);
};
