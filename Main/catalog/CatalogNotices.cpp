/*
 * Holds the process-wide notices object and ties a progress window to a scope.
 */
#include "Main/catalog/CatalogNotices.h"

#include "Common/Settings/ProgressSink.h"
#include "Common/Settings/ServiceDialogIds.h"

#include <atomic>

namespace {

CCatalogNotices g_noNotices;
// Only the pointer is kept, so the installed object must outlive its use.
std::atomic<CCatalogNotices*> g_notices{nullptr};

} // namespace

CCatalogNotices* SetCatalogNotices(CCatalogNotices* notices) {
    return g_notices.exchange(notices);
}

CCatalogNotices& GetCatalogNotices() {
    CCatalogNotices* notices = g_notices.load();
    // The silent fallback spares callers a null check.
    return notices ? *notices : g_noNotices;
}

// The sink is fetched once, so the destructor closes the one opened here even if other notices are
// installed meanwhile.
CCatalogProgress::CCatalogProgress(const CString& text) : m_pSink(GetCatalogNotices().Progress()) {
    if (m_pSink)
        m_pSink->Open(IDD_PROGRESS, text, "Fennick Order Processing");
}

CCatalogProgress::~CCatalogProgress() {
    if (m_pSink)
        m_pSink->Close();
}
