/*
 * Keeps one pointer for each order service, through which order code reaches work done elsewhere.
 * A setter replaces the pointer and its getter returns it, or null while none is set, so callers
 * must test the result. Nothing here owns or deletes a service: the object must outlive its use.
 */
#include "Main/orders/OrderServices.h"

#include "Common/Settings/LogFile.h"

#include <atomic>

namespace {

// Installed once at start, before any run; atomics keep a late install from tearing.
std::atomic<COrderDocumentService*> s_documentService{nullptr};
std::atomic<COrderMarketplaceService*> s_marketplaceService{nullptr};
std::atomic<COrderTrackingService*> s_trackingService{nullptr};
std::atomic<COrderMailService*> s_mailService{nullptr};
std::atomic<COrderEntryService*> s_entryService{nullptr};
std::atomic<COrderRefundService*> s_refundService{nullptr};
std::atomic<COrderCopyService*> s_copyService{nullptr};

} // namespace

// Any mode other than the two tested falls to the picking list, so a new report needs its own test
// here.
const char* ReportSettingsSubkey(int mode) {
    if (mode == kDocumentsSalesReport)
        return "\\Sales";
    if (mode == kDocumentsProfitReport)
        return "\\Profit";
    return "\\PickingList";
}

void SetOrderDocumentService(COrderDocumentService* service) {
    s_documentService = service;
}
COrderDocumentService* GetOrderDocumentService() {
    return s_documentService;
}
void SetOrderMarketplaceService(COrderMarketplaceService* service) {
    s_marketplaceService = service;
}
COrderMarketplaceService* GetOrderMarketplaceService() {
    return s_marketplaceService;
}
void SetOrderTrackingService(COrderTrackingService* service) {
    s_trackingService = service;
}
COrderTrackingService* GetOrderTrackingService() {
    return s_trackingService;
}
void SetOrderMailService(COrderMailService* service) {
    s_mailService = service;
}
COrderMailService* GetOrderMailService() {
    return s_mailService;
}
void SetOrderEntryService(COrderEntryService* service) {
    s_entryService = service;
}
COrderEntryService* GetOrderEntryService() {
    return s_entryService;
}
void SetOrderRefundService(COrderRefundService* service) {
    s_refundService = service;
}
COrderRefundService* GetOrderRefundService() {
    return s_refundService;
}

void SetOrderCopyService(COrderCopyService* service) {
    s_copyService = service;
}
COrderCopyService* GetOrderCopyService() {
    return s_copyService;
}

void ReportServiceNotAvailable(const CString& step) {
    CString line;
    // The cast is needed because Format takes variable arguments and %s expects a plain character
    // pointer. This only logs, for example "Mail is not available. Run Failed."; ending the run is
    // up to the caller.
    line.Format("%s is not available. Run Failed.", static_cast<const char*>(step));
    g_Log.AddLine(line);
}
