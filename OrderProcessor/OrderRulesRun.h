#pragma once
// One run of the mappings over the live orders of one site: each mapping's rule selects orders
// (or, for a rule that is a whole UPDATE or INSERT, runs that statement), each found order is
// looked up on the courier's pages when the mapping asks for it, and the mapping's action is
// applied to the orders found (or found and delivered). Lines go to the run log at their indent.
//
// A value of a mapping reaches SQL only as quoted text or as a plain number, whoever wrote it (the
// Rule window, a "!!" file, an imported options file): it never changes what a statement does.
#include "Common/Database/SiteSession.h"
#include "OrderProcessor/CourierCheck.h"
#include "OrderProcessor/MappingRecord.h"
#include "OrderProcessor/RuleCatalogue.h"

#include <vector>

class CDBAccess;
class CDeliveryChecker;

struct OrderRunOptions {
    // "%Y/%m/%d %H:%M" (or a prefix of it), empty for no limit; checked by the command line.
    CString sFromDate;
    CString sToDate;
    // Whole numbers joined by commas, empty for every order; checked by the command line. Any
    // length: the run keeps them in a table of its connection, not in its statements.
    CString sOrderIds;
    // Which mappings act on the orders they find: those with a delivery check, the others.
    bool bDeliveryRules = true;
    bool bOtherRules = true;
    // A batch run also logs "Run Failed.", the scheduler's mark of a failed step.
    bool bBatch = false;
    // The run's lines kept for GetResults; a run for the scheduler, whose list is in the other
    // program, leaves them there rather than read them all back.
    bool bGatherResults = true;
};

class COrderRulesRun {
public:
    static constexpr const char* kErrorTitle = "Delivery Checker Error";
    // Every order with its lines, both customers and its custom values. Joined from the orders
    // outward: nested RIGHT JOINs of the same rows made SQLite build each join and scan the
    // customers against it, orders times customers.
    static constexpr const char* kOrdersJoin =
        "TOrder LEFT JOIN TOrderLine ON TOrderLine.nOrderSeq = TOrder.nOrderSeq "
        "LEFT JOIN TCustomer AS Invoice ON Invoice.nCustSeq = TOrder.nInvoiceSeq "
        "LEFT JOIN TCustomer AS Delivery ON Delivery.nCustSeq = TOrder.nDeliverySeq "
        "LEFT JOIN TCustomValues ON TCustomValues.nOrderSeq = TOrder.nOrderSeq";

    // What ProcessMappings gives back: 0 when the run got through.
    enum Result : long {
        kRunComplete = 0,
        kCourierUnreachable = 1,
        kDatabaseFailure = 2,
    };

    // The run opens its own connection from site (MakeSiteSession of the site's name), making sure
    // of the site's data source first; the site stays the thread's current one for the run, so
    // that nothing reaches another site's database.
    COrderRulesRun(const CSiteSession& site, const std::vector<MappingRecord>& mappings,
                   const CRuleCatalogue& catalogue, CDeliveryChecker& checker,
                   const OrderRunOptions& options);

    // "Starting run...", the mappings, then "Run Complete!" or "Run Failed! (%ld)"; the result of
    // ProcessMappings.
    long Run();
    long ProcessMappings();
    // The lines of the last Run, each followed by "\r\n" (for "Copy Results"); empty when the
    // options gather none.
    const CString& GetResults() const { return m_strResults; }

    // A list (a value with a comma) quoted item by item, "a,b'c" giving 'a','b''c'; a single value
    // with its quotes doubled, for a rule that has its own quotes round "%s".
    static CString QuoteValueList(const CString& value);
    // format with its "%s" replaced by value and "%%" by "%": inside a quoted text of format the
    // value has its quotes doubled; elsewhere a list goes through QuoteValueList, a number stands
    // as it is and any other single value is quoted.
    static CString FormatWithValue(const CString& format, const CString& value);
    // "{{TODAY}}" and "{{TOMORROW}}" as the current local time and the same time a day later.
    static CString ReplaceDatePlaceholders(const CString& text);
    // A "!!" value: the lines of the file after it joined by commas; any other value unchanged.
    static CString ExpandValueFile(const CString& value);
    // Appends one dated line to the order's memo in one statement, so that the memo is kept
    // whole, however long, and a note written meanwhile elsewhere stays.
    static bool AppendOrderNote(CDBAccess& database, long nOrderSeq, const CString& note);

private:
    class CMemoWriter;

    // False when the run must stop (the courier cannot be reached).
    bool ProcessMapping(CDBAccess& database, const MappingRecord& mapping);
    // shownValue: the mapping's value as the log line names it (a colour by its name).
    void ApplyAction(CDBAccess& database, const CatalogueEntry& action, const MappingRecord& mapping,
                     const CString& shownValue, long nOrderSeq, const CString& sOrderID);
    CString BuildFilter(const CString& condition, bool sqlServer) const;
    // The order list as rows of the connection's own temporary table, which the filter names; false
    // (reported) when it could not be stored.
    bool StoreOrderList(CDBAccess& database);

    CSiteSession m_site;
    // A copy: the caller may hand a temporary list.
    std::vector<MappingRecord> m_mappings;
    const CRuleCatalogue& m_catalogue;
    CDeliveryChecker& m_checker;
    OrderRunOptions m_options;
    long m_nResult = kRunComplete;
    CString m_strResults;
};

struct COrderRunOptions;
class COrderProcessorSettings;

// The program's run: the site of the options (or "Last Site"), its SQL login, the courier pages
// and the stored mappings. 0 when the run went through; otherwise the result of a run that
// stopped, and a batch start then fails. results receives the run's lines for "Copy Results";
// without it they are not gathered.
long RunOrderRules(const COrderRunOptions& options, const COrderProcessorSettings& settings,
                   const CRuleCatalogue& catalogue, CString* results);
