#include "Platform/Print/RendererSession.h"

#include "Platform/Print/RendererStarts.h"

class CRendererSession::Renderer {};

CRendererSession::CRendererSession() = default;
CRendererSession::~CRendererSession() = default;

HtmlPrintResult CRendererSession::Print(const CString& htmlFile, const CString& printer,
                                        const CString& keepFolder, const HtmlPrintLimits& limits) {
    return PrintHtml(htmlFile, printer, keepFolder, limits);
}

bool CRendererSession::IsRunning() const {
    return m_renderer != nullptr;
}

void CRendererSession::Close() {
    m_renderer.reset();
}
