#include "OrderProcessor/OrderRulesRun.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/RunOrderList.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Sites/Sites.h"
#include "OrderProcessor/DeliveryChecker.h"
#include "OrderProcessor/OrderProcessorSettings.h"
#include "OrderProcessor/OrderRunOptions.h"
#include "OrderProcessor/OrdersSet.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Afx/Time.h"

#include <cstdlib>
#include <optional>
#include <set>

namespace {

// The scheduler judges a step by a line ending so.
constexpr const char* kBatchFailedLine = "Order processor: Run Failed.";

void LogRulesRun(const CString& text) {
    g_Log.AddLine(text);
}

bool IsWholeNumber(const CString& text) {
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Digits and "." only, the empty text included: such a value goes into a rule as it stands.
bool IsNumber(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9') && text[i] != '.')
            return false;
    return true;
}

bool NamesStatement(const CString& sql) {
    return sql.Find("UPDATE") >= 0 || sql.Find("INSERT") >= 0;
}

} // namespace

// The check's memo notes, on the run's connection: the run may work on a data source of its own
// that the default connect string does not name.
class COrderRulesRun::CMemoWriter : public COrderNoteWriter {
public:
    explicit CMemoWriter(CDBAccess& database) : m_database(database) {}
    void AppendOrderNote(long nOrderSeq, const CString& note) override {
        COrderRulesRun::AppendOrderNote(m_database, nOrderSeq, note);
    }

private:
    CDBAccess& m_database;
};

COrderRulesRun::COrderRulesRun(const CSiteSession& site, const std::vector<MappingRecord>& mappings,
                               const CRuleCatalogue& catalogue, CDeliveryChecker& checker,
                               const OrderRunOptions& options)
    : m_site(site), m_mappings(mappings), m_catalogue(catalogue), m_checker(checker), m_options(options) {}

long COrderRulesRun::Run() {
    g_Log.AddLine("Starting run...", true);
    long result = kRunComplete;
    {
        CLogIndentScope indent;
        g_Log.SetListLimit(30000);
        if (m_options.bGatherResults)
            g_Log.SetMark(true);
        // Every mapping would be skipped one by one: the reason is said once, first.
        if (m_catalogue.GetRuleCount() == 0) {
            CString line;
            line.Format("The rule catalogue %s holds no rules", CRuleCatalogue::kFileName);
            LogRulesRun(line);
        }
        result = ProcessMappings();
        m_strResults.Empty();
        if (m_options.bGatherResults) {
            const CStringArray lines = g_Log.TakeMarkedLines();
            for (int i = 0; i < lines.GetSize(); ++i)
                m_strResults += lines[i] + "\r\n";
        }
    }
    if (result == kRunComplete) {
        g_Log.AddLine("Run Complete!", true);
    } else {
        CString line;
        line.Format("Run Failed! (%ld)", result);
        g_Log.AddLine(line, true);
        if (m_options.bBatch)
            g_Log.AddLine(kBatchFailedLine, true);
    }
    return result;
}

long COrderRulesRun::ProcessMappings() {
    m_nResult = kRunComplete;
    // Memo and custom-value writes that open their own connections reach this site, and only it.
    CSiteSession::ScopedCurrent current(m_site);
    // The site's own data source, made when it is missing; a run never renames a data source
    // that another copy of the program may be using for another site.
    const bool dataSource = !m_site.GetSiteDSNName().IsEmpty() || m_site.EnsureSiteDSN();
    std::optional<CDBAccess> database;
    if (dataSource)
        database.emplace(m_site, false, true);
    if (!database || !database->IsOpen()) {
        CLogIndentScope indent;
        LogRulesRun("Error can't open orders database");
        return kDatabaseFailure;
    }
    if (!m_options.sOrderIds.IsEmpty() && !StoreOrderList(*database)) {
        CLogIndentScope indent;
        LogRulesRun("Error can't store the list of orders to process");
        return kDatabaseFailure;
    }
    const bool finished = RunReported(ErrorTitle(kErrorTitle), [&] {
        for (const MappingRecord& mapping : m_mappings)
            if (!ProcessMapping(*database, mapping))
                break;
    });
    if (!finished)
        m_nResult = kDatabaseFailure;
    return m_nResult;
}

bool COrderRulesRun::ProcessMapping(CDBAccess& database, const MappingRecord& mapping) {
    CString line;
    line.Format("Checking orders for %s", (LPCTSTR)mapping.Name);
    LogRulesRun(line);
    CLogIndentScope indent;

    // An empty rule would select every live order, and the action would then change them all.
    const CatalogueEntry* rule = m_catalogue.Rule(mapping.TestType);
    if (!rule) {
        line.Format("Skipped: rule %d is not in the catalogue", mapping.TestType);
        LogRulesRun(line);
        return true;
    }
    const CatalogueEntry* action = m_catalogue.Action(mapping.DeliveredAction);
    if (!action) {
        line.Format("Skipped: action %d is not in the catalogue", mapping.DeliveredAction);
        LogRulesRun(line);
        return true;
    }
    if (action->Type == kCatalogueColourValue && !IsWholeNumber(mapping.DeliveredValue)) {
        line.Format("Skipped: the colour \"%s\" is not a whole number", (LPCTSTR)mapping.DeliveredValue);
        LogRulesRun(line);
        return true;
    }
    // The lines name a colour by its name where the site has one; the orders take the value
    // itself either way, a colour picked outside the site's list too.
    CString shownValue = mapping.DeliveredValue;
    if (action->Type == kCatalogueColourValue && std::atol(mapping.DeliveredValue) != -1) {
        const long long rgb = std::atol(mapping.DeliveredValue);
        CString name;
        database.QueryValue("SELECT [sName] FROM [TColour] WHERE [nRGB] = ? ORDER BY [nColourSeq]", {rgb},
                            name);
        if (!name.Trim().IsEmpty())
            shownValue.Format("%s (%s)", (LPCTSTR)name, (LPCTSTR)mapping.DeliveredValue);
    }

    const CString value = ExpandValueFile(mapping.TestValue);
    const CString condition = FormatWithValue(rule->SQL, value);
    // Judged by the catalogue's text, not the value's: a value naming UPDATE changes nothing.
    if (NamesStatement(rule->SQL)) {
        // Reported by the database layer; the next mappings still run, and the run ends failed.
        if (!database.Execute(condition))
            m_nResult = kDatabaseFailure;
        return true;
    }

    COrdersSet orders(&database.GetDatabase());
    orders.SetSource(kOrdersJoin);
    orders.m_strFilter = BuildFilter(condition, database.IsSqlServerDialect());
    orders.m_strSort = "[TOrder].[sOrderDate]";
    LogRulesRun("Retrieving orders where " + rule->Name + value);
    try {
        orders.Open(CRecordset::snapshot);
    } catch (const CDBException& e) {
        LogRulesRun("Error can't open orders database");
        g_Log.WriteFileLine(CDBAccess::FormatDbError(orders.m_strFilter, e), true);
        m_nResult = kDatabaseFailure;
        return true;
    }
    if (orders.IsEOF()) {
        LogRulesRun("There are no orders to process");
        orders.Close();
        return true;
    }

    // The join gives a row per order line; each order is handled once, by its key, since order
    // IDs may be empty or shared.
    std::set<long> handled;
    bool goOn = true;
    for (; goOn && !orders.IsEOF(); orders.MoveNext()) {
        const long nOrderSeq = orders.m_nOrderSeq;
        const CString sOrderID = orders.m_sOrderID;
        if (!handled.insert(nOrderSeq).second)
            continue;
        if (!((m_options.bDeliveryRules && mapping.DeliveryCheck) ||
              (m_options.bOtherRules && !mapping.DeliveryCheck)))
            continue;
        bool delivered = true;
        if (mapping.DeliveryCheck) {
            CMemoWriter notes(database);
            const DeliveryOutcome outcome = m_checker.CheckDelivery(database, notes, nOrderSeq, sOrderID,
                                                                    mapping.Memo, mapping.StoreDelivery);
            if (outcome == DeliveryOutcome::CourierUnreachable) {
                m_nResult = kCourierUnreachable;
                goOn = false;
            }
            delivered = outcome == DeliveryOutcome::Delivered;
        }
        if (delivered)
            ApplyAction(database, *action, mapping, shownValue, nOrderSeq, sOrderID);
    }
    orders.Close();
    return goOn;
}

CString COrderRulesRun::BuildFilter(const CString& condition, bool sqlServer) const {
    CString filter = condition;
    if (!filter.IsEmpty())
        filter += " AND ";
    filter += "[TOrder].[nState] = 0";
    if (sqlServer)
        filter = ConvertBooleansForSqlServer(filter);
    // The command line lets only dates and lists of whole numbers through; quoted all the same.
    if (!m_options.sFromDate.IsEmpty())
        filter += " AND [TOrder].[sOrderDate] >= '" + EscapeSqlQuotes(m_options.sFromDate) + "'";
    if (!m_options.sToDate.IsEmpty())
        filter += " AND [TOrder].[sOrderDate] <= '" + EscapeSqlQuotes(m_options.sToDate) + "'";
    // The list stands in a table: written into the statement, a long list passes the engine's
    // limit on a statement's length.
    if (!m_options.sOrderIds.IsEmpty())
        filter += " AND " + RunOrderListCondition("[TOrder].[nOrderSeq]", sqlServer);
    return filter;
}

bool COrderRulesRun::StoreOrderList(CDBAccess& database) {
    try {
        StoreRunOrderList(database.GetDatabase(), database.IsSqlServerDialect(), m_options.sOrderIds);
        return true;
    } catch (const CDBException& e) {
        database.ReportDbError("Unable to store the list of orders to process", e);
        return false;
    }
}

void COrderRulesRun::ApplyAction(CDBAccess& database, const CatalogueEntry& action,
                                 const MappingRecord& mapping, const CString& shownValue, long nOrderSeq,
                                 const CString& sOrderID) {
    const CString assignments = ReplaceDatePlaceholders(FormatWithValue(action.SQL, mapping.DeliveredValue));
    CString line;
    line.Format("Processing : %s [%s]", (LPCTSTR)sOrderID, (LPCTSTR)(action.Name + shownValue));
    LogRulesRun(line);
    if (assignments.IsEmpty())
        return;

    // The table is chosen by the catalogue's text, so that no value picks another. The order's key
    // is bound: the statement is the same for every order of the mapping, made ready once.
    CString statement;
    if (action.SQL.Find("TCustomValues") >= 0) {
        // Kept prepared, as the update is: the probe runs for every order of the mapping.
        const long long key = nOrderSeq;
        if (database.QueryLong("Select [nOrderSeq] from [TCustomValues] where [nOrderSeq] = ?", {key}) !=
            nOrderSeq) {
            // The row is there for the update below on the same connection: no wait.
            database.ExecuteBound("INSERT INTO [TCustomValues] (nOrderSeq) VALUES (?)", {key});
        }
        statement.Format("UPDATE [TCustomValues] INNER JOIN [TOrder] ON [TCustomValues].[nOrderSeq] = "
                         "[TOrder].[nOrderSeq] Set %s where [TOrder].[nOrderSeq] = ?",
                         (LPCTSTR)assignments);
    } else if (action.SQL.Find("OrderDetail") >= 0) {
        statement.Format("UPDATE [TOrderLine] INNER JOIN [TOrder] ON [TOrderLine].[nOrderSeq] = "
                         "[TOrder].[nOrderSeq] Set %s where [TOrder].[nOrderSeq] = ?",
                         (LPCTSTR)assignments);
    } else {
        statement.Format("Update [TOrder] Set %s where [nOrderSeq] = ?", (LPCTSTR)assignments);
    }
    const bool done = database.ExecuteBound(statement, {static_cast<long long>(nOrderSeq)});
    line.Format(done ? "Processed successfully: %s" : "Error processing : %s", (LPCTSTR)sOrderID);
    LogRulesRun(line);
    // The next orders are still changed; the run ends failed, so that a scheduled step does too.
    if (!done)
        m_nResult = kDatabaseFailure;
}

CString COrderRulesRun::QuoteValueList(const CString& value) {
    if (value.Find(',') < 0)
        return EscapeSqlQuotes(value);
    CString quoted = "'";
    for (int i = 0; i < value.GetLength(); ++i) {
        const char c = value[i];
        if (c == '\'')
            quoted += "''";
        else if (c == ',')
            quoted += "','";
        else
            quoted += c;
    }
    return quoted + "'";
}

CString COrderRulesRun::FormatWithValue(const CString& format, const CString& value) {
    CString result;
    bool inText = false;
    for (int i = 0; i < format.GetLength(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.GetLength() && format[i + 1] == 's') {
            if (inText)
                result += EscapeSqlQuotes(value);
            else if (value.Find(',') < 0 && !IsNumber(value))
                result += "'" + EscapeSqlQuotes(value) + "'";
            else
                result += QuoteValueList(value);
            ++i;
        } else if (c == '%' && i + 1 < format.GetLength() && format[i + 1] == '%') {
            result += '%';
            ++i;
        } else {
            // A doubled quote inside a text flips twice and so stays inside.
            if (c == '\'')
                inText = !inText;
            result += c;
        }
    }
    return result;
}

CString COrderRulesRun::ReplaceDatePlaceholders(const CString& text) {
    if (text.Find("{{TODAY}}") < 0 && text.Find("{{TOMORROW}}") < 0)
        return text;
    const CTime now = CTime::GetCurrentTime();
    CString result = text;
    result.Replace("{{TODAY}}", now.Format("%Y/%m/%d %H:%M"));
    result.Replace("{{TOMORROW}}", (now + CTimeSpan(1, 0, 0, 0)).Format("%Y/%m/%d %H:%M"));
    return result;
}

CString COrderRulesRun::ExpandValueFile(const CString& value) {
    if (value.Left(2) != "!!")
        return value;
    CString lines = ReadFileText(value.Mid(2));
    lines.Replace("\r\n", ",");
    lines.Replace("\r", ",");
    lines.Replace("\n", ",");
    return lines;
}

bool COrderRulesRun::AppendOrderNote(CDBAccess& database, long nOrderSeq, const CString& note) {
    const CTime now = CTime::GetCurrentTime();
    CString line;
    line.Format("%04d/%02d/%02d-%02d:%02d.%02d :", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute(), now.GetSecond());
    line += note + "\r\n";
    // Appended where it is stored: the memo is never read back, so none of it is cut, and a note
    // written meanwhile on an order page stays.
    const CString sql =
        database.IsSqlServerDialect()
            ? "UPDATE [TOrder] SET [mNotes] = ISNULL(CAST([mNotes] AS nvarchar(max)), '') + ? "
              "where [nOrderSeq] = ?"
            : "UPDATE [TOrder] SET [mNotes] = Nz([mNotes], '') & ? where [nOrderSeq] = ?";
    return database.ExecuteBound(sql, {std::string(line), static_cast<long long>(nOrderSeq)});
}

long RunOrderRules(const COrderRunOptions& options, const COrderProcessorSettings& settings,
                   const CRuleCatalogue& catalogue, CString* results) {
    CSiteSession site = MakeSiteSession(options.m_strSite.IsEmpty() ? COrderProcessorSettings::ReadLastSite()
                                                                      : options.m_strSite);
    if (!options.m_strSqlUser.IsEmpty())
        site.SetSqlLogin(options.m_strSqlUser, options.m_strSqlPassword);
    CCourierDeliveryChecker courier(CourierSettings::Read(settings.Website, settings.Website2));
    OrderRunOptions run;
    run.sFromDate = options.m_strFromDate;
    run.sToDate = options.m_strToDate;
    run.sOrderIds = options.m_strOrderIds;
    run.bDeliveryRules = options.m_bDeliveryRules;
    run.bOtherRules = options.m_bOtherRules;
    // The program logs the batch's failure line itself, after the run.
    run.bBatch = false;
    run.bGatherResults = results != nullptr;
    COrderRulesRun rules(site, settings.Mappings, catalogue, courier, run);
    const long result = rules.Run();
    if (results)
        *results = rules.GetResults();
    return result;
}
