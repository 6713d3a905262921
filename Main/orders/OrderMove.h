#pragma once
// Moving orders from one site's database to another's. The orders are copied into the target first,
// each whole in a transaction of its own, and leave the source only once the target holds them.
// While a move is under way a journal beside the source's database names the target, the overwrite
// choice and the orders, so that a move cut short (the program killed, the machine off) is finished
// by the next one: every order ends in one of the two sites, never in neither, never in both.
//
// Finishing is safe to repeat. Each copy is recorded in the target (TMovedOrders) under the move's
// name, in the copy's own transaction, so finishing knows the orders copied before the program was
// stopped whatever their sales numbers: those leave the source, the others are copied. An order
// whose sales number the target holds already stays in the source without overwrite and replaces
// the target's order with overwrite on; one whose number is empty or shared with another order of the move
// cannot be told apart by it and is always written as a new order. Once the source has given up the
// copied orders the records go, then the journal. The copy moves no stock and the source's removal
// gives none back: the goods left with the order wherever it is kept. The source keeps the stock
// record of what the order took there, found again when the order comes back (see COrderStock).
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

class CDBAccess;

class COrderMove {
public:
    struct Result {
        long nMoved = 0;
        // The target held them already and overwrite was off: they stay in the source.
        long nStayed = 0;
        // The copy failed for them: they stay in the source.
        long nFailed = 0;
        // "12 orders moved from My Shop to Archive", with what stayed and why.
        CString strMessage;
        // A move cut short named a site that is gone: its journal was set aside, and the message
        // says so once.
        bool bJournalSetAside = false;
    };
    // A connection to another site of the source's installation, its database at the current schema
    // level; null when it cannot be opened.
    using SiteOpener = std::function<std::unique_ptr<CDBAccess>(const CString& site)>;

    // siteFolder: the source site's folder, where the journal is kept.
    COrderMove(CDBAccess& source, const CString& sourceSite, const CString& siteFolder, SiteOpener openSite);

    // The journal's file in a site's folder.
    static CString JournalPath(const CString& siteFolder);
    // The moves left half-done that a local site's journal names the site in, as source or target,
    // each told in words with how to finish it.
    static std::vector<CString> UnfinishedMovesNaming(const CString& site);
    // The target of a move left half-done; false when none was.
    bool GetPendingTarget(CString& target) const;
    // Finishes a move left half-done. True when none was or it is finished now.
    bool CompletePending(Result& result);
    // Finishes a move left half-done, then moves the orders (source nOrderSeq). False, with the
    // reason in the message, when the move could not be made; a failed order is counted, not false.
    bool Move(const CString& targetSite, const std::vector<long>& orders, bool overwrite, Result& result);

    // The orders of the source checked out before the age a stored age code stands for (32 a week
    // ... 41 a year), not deleted; empty for a code outside the table.
    static std::vector<long> OrdersOlderThan(CDBAccess& source, long ageCode, const COleDateTime& now);
    // Whether the automatic move's check is due: `days` days have passed since the stamp of the last
    // check (FormatTimeStamp's form), or there is no such stamp.
    static bool IsCheckDue(const CString& lastCheck, long days, const CTime& now);

private:
    struct Journal {
        CString target;
        bool overwrite = false;
        std::vector<long> orders;
        // Those of the orders whose sales number is empty or shared with another order of the
        // whole move: a copy found by it need not be theirs, and overwriting by it would replace
        // another order's copy.
        std::set<long> sharedSalesNumber;
        // The name the copies are recorded under in the target; empty in a journal of an earlier
        // build, whose copies are found by their sales numbers.
        CString move;
    };
    bool ReadJournal(Journal& journal) const;
    static bool ReadJournalIn(const CString& siteFolder, Journal& journal);
    bool WriteJournal(const Journal& journal);
    void RemoveJournal();
    // An order of the source as the move needs it. The copy carries everything else, the order's
    // state and type included.
    struct SourceOrder {
        long nOrderSeq = 0;
        CString sSalesNum;
    };
    // The orders of the list the source still holds.
    bool SourceOrders(const std::vector<long>& orders, std::vector<SourceOrder>& found);
    // Copies the journal's orders still in the source and removes from the source those the target
    // now has; then the journal goes.
    bool Finish(const Journal& journal, Result& result);
    // The records of the journal's copies leave the target. Best done: a record left behind names
    // a move that is over and is never read again.
    void ForgetCopies(const Journal& journal, CDBAccess* target);
    void Describe(const CString& target, Result& result) const;
    bool TargetSiteExists(const CString& site) const;
    // A journal whose target site is gone (deleted, or renamed outside this program) blocks no
    // move: it is set aside and the message says what finishing it would do. False when it could
    // be neither read nor set aside.
    bool SetAsideJournal(const Journal& journal, Result& result);

    CDBAccess& m_source;
    CString m_sSourceSite;
    CString m_sSiteFolder;
    SiteOpener m_openSite;
};
