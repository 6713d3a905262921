#pragma once
// One run of the mappings over a site's live orders, as the main window's timer and "Run now" and
// a batch start call it: the lines from "Starting run..." to "Run Complete!" or "Run Failed! (%ld)".
#include "Platform/Afx/String.h"

struct COrderRunOptions;
class COrderProcessorSettings;
class CRuleCatalogue;

// 0 when the run went through; otherwise the non-zero result of a run that stopped (an unreachable
// courier, a database that cannot be opened or fails): a batch start then fails. results receives
// the run's lines, each followed by "\r\n", for "Copy Results".
long RunOrderRules(const COrderRunOptions& options, const COrderProcessorSettings& settings,
                   const CRuleCatalogue& catalogue, CString& results);
