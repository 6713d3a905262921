#pragma once
// One courier page at a time: a GET on a worker thread that the caller waits for with a limit,
// under the transfer mutex the scheduler's transfers take, so that the programs never transfer
// at once. A courier that does not answer costs the caller its limit and no more.
#include "Platform/Afx/String.h"

// The agent text the courier sites are sent, and the most of a page that is read.
inline constexpr const char* kUrlFetchAgent = "Microsoft Internet Explorer";
inline constexpr int kUrlFetchMaxBytes = 32767;

// 0 when the worker finished within timeoutSeconds (text is the page, empty when the address
// could not be opened or read), -1 when it did not, when the server's certificate was not trusted
// or its redirections failed (too many, or to anything but HTTP and HTTPS), or when another
// transfer held the mutex for the whole limit (text empty). The worker waits delaySeconds after the address
// is opened and then reads once, at most kUrlFetchMaxBytes. Its lines ("Can't find file : %s", ...) reach the
// run log one level in, on the caller's thread; a worker that outlives its caller keeps its page
// and lines to itself, and libcurl ends its transfer at the same limit.
int FetchUrlWithTimeout(CString& text, const CString& url, int timeoutSeconds, int delaySeconds);

// Workers not yet ended, late ones included: the program waits for them before it ends.
int RunningUrlFetchWorkers();
