// Stands in for the rules run until it is built: the run's frame and its site check, no mapping
// applied. It says so in the run's lines, so that nobody takes a run of it for a real one.
#include "Common/Settings/LogFile.h"
#include "Common/Sites/Sites.h"
#include "OrderProcessor/OrderProcessorSettings.h"
#include "OrderProcessor/OrderRulesRun.h"
#include "OrderProcessor/OrderRunOptions.h"
#include "OrderProcessor/RuleCatalogue.h"

#include <filesystem>

long RunOrderRules(const COrderRunOptions& options, const COrderProcessorSettings& settings,
                   const CRuleCatalogue& /*catalogue*/, CString& results) {
    g_Log.AddLine("Starting run...", true);
    g_Log.Indent(1);
    const int previousLimit = g_Log.SetListLimit(30000);
    g_Log.SetMark(true);

    long result = 0;
    const CString site =
        options.m_strSite.IsEmpty() ? COrderProcessorSettings::ReadLastSite() : options.m_strSite;
    std::error_code error;
    if (!IsSafeSiteName(site) ||
        !std::filesystem::is_regular_file(GetSiteOrderDatabasePath(site).GetString(), error)) {
        CLogIndentScope indent;
        g_Log.AddLine("Error can't open orders database");
        result = 1;
    } else {
        for (const MappingRecord& mapping : settings.Mappings) {
            g_Log.AddLine("Checking orders for " + mapping.Name);
            CLogIndentScope indent;
            g_Log.AddLine("Rules run not built: no mapping was applied");
        }
    }

    results.Empty();
    const CStringArray lines = g_Log.TakeMarkedLines();
    for (int i = 0; i < lines.GetSize(); ++i)
        results += lines[i] + "\r\n";
    g_Log.SetListLimit(previousLimit);
    if (result == 0) {
        g_Log.AddLine("Run Complete!", true);
    } else {
        CString line;
        line.Format("Run Failed! (%ld)", result);
        g_Log.AddLine(line, true);
    }
    return result;
}
