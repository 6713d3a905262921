/*
 * Keeps one request pointer per thread; each scope saves the previous pointer and restores it, so
 * scopes must end in reverse order and a request must outlive its scope.
 */
#include "Platform/Afx/StopRequest.h"

#include "Platform/Afx/WhileWaiting.h"

namespace afx {

namespace {
thread_local const StopRequest* t_request = nullptr;
} // namespace

ScopedStopRequest::ScopedStopRequest(const StopRequest& request) : m_previous(t_request) {
    t_request = &request;
}

ScopedStopRequest::~ScopedStopRequest() {
    t_request = m_previous;
}

bool StopRequested() {
    return t_request && t_request->IsRequested();
}

bool PollStopRequest() {
    if (!t_request)
        return false;
    WhileWaiting();
    return t_request->IsRequested();
}

} // namespace afx
