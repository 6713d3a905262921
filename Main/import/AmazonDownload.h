#pragma once
// The Amazon orders report download, shared by the import controller, its worker thread, the
// scheduler's end-of-download timer and the controller's window. One download runs at a time in
// the process; the report file's presence hands its result over.
#include "Main/import/MarketplaceClients.h"
#include "Platform/Afx/String.h"

#include <chrono>

// "AmazonOrdersSC.txt" in the program folder.
CString AmazonReportPath();

// A report that waits to be imported, with the site and import type (ImportTypeKey) it was
// fetched for; both empty when that was not recorded.
struct WaitingAmazonReport {
    CString path;
    CString site;
    CString typeKey;
};
// False when no report waits.
bool FindWaitingAmazonReport(WaitingAmazonReport& report);

// A maker is installed or a client was made.
bool IsAmazonReportsClientInstalled();
enum class AmazonRetrievalStart { Started, AlreadyRunning, NoClient };
// Starts the worker for a report to be imported into site as the type typeKey; nothing is started
// when a worker already runs or no client can be made.
AmazonRetrievalStart StartAmazonRetrieval(const AmazonMWSSettings& settings, bool verbose,
                                          const CString& site, const CString& typeKey);

// True from the start of a retrieval to be imported at once until its report is imported or the
// retrieval failed or was stopped.
bool IsAmazonReportPending();
void ClearAmazonReportPending();
bool IsAmazonRetrievalBusy();
// Whether a worker ended since the last call; the window reads it once.
bool TakeAmazonRetrievalEnded();
// The stop request back to not set.
void ResetAmazonClientEvents();
// The stop button and a cancelled run: a running retrieval gives up, and no report is awaited.
void StopAmazonRetrieval();
// True when no worker runs, or it ended within the limit.
bool WaitForAmazonRetrievalToEnd(std::chrono::milliseconds limit);
// Stops and joins any worker and drops the kept client and the state: for the end of the process
// and for tests.
void ShutDownAmazonRetrieval();
