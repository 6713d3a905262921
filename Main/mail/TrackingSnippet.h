#pragma once
// The HTML and script that the shop pastes into one of its pages: it asks for the order number
// and opens that order's tracking page, or the failure page when there is none.
#include "Platform/Afx/String.h"

// website: the address of the tracking folder; failurePage: the failure page's path (its file
// name is used).
CString BuildTrackingSnippet(const CString& website, const CString& failurePage);
