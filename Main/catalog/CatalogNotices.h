#pragma once
// What the catalogue's bulk steps show the user: a please-wait window while they run and an
// assistant message when they end. The window layer installs its own; until it does, nothing is
// shown.
#include "Platform/Afx/String.h"

class CProgressSink;

class CCatalogNotices {
public:
    virtual ~CCatalogNotices() = default;
    // The please-wait window, opened and closed by the step; nullptr shows none.
    virtual CProgressSink* Progress() { return nullptr; }
    virtual void ShowAssistantMessage(const CString&) {}
};

// Installs the notices for the whole process (nullptr: none shown) and returns the previous one.
CCatalogNotices* SetCatalogNotices(CCatalogNotices* notices);
CCatalogNotices& GetCatalogNotices();

// Opens the installed please-wait window for its lifetime.
class CCatalogProgress {
public:
    CCatalogProgress(const CString& text);
    ~CCatalogProgress();
    CCatalogProgress(const CCatalogProgress&) = delete;
    CCatalogProgress& operator=(const CCatalogProgress&) = delete;

private:
    CProgressSink* m_pSink;
};
