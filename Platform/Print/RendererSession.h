#pragma once
// One headless Chromium kept for many print jobs. A Chromium start costs seconds, a page printed
// through a running one well under one, so a run that prints many files keeps one renderer and
// talks to it over its DevTools pipe. Each job still gets its own PDF, its own lp job and its own
// time limit: a page that never finishes loading costs that job, not the run.
#include "Platform/Print/HtmlPrint.h"

#include <chrono>
#include <memory>

class CRendererSession {
public:
    CRendererSession();
    // Closes the renderer when one is running.
    ~CRendererSession();
    CRendererSession(const CRendererSession&) = delete;
    CRendererSession& operator=(const CRendererSession&) = delete;

    // Renders the page to a PDF of its own, then prints it or keeps it in keepFolder, exactly as
    // PrintHtml does. The renderer starts on the first job. A job that runs past the renderer
    // limit stops the renderer; the next job starts a new one.
    HtmlPrintResult Print(const CString& htmlFile, const CString& printer, const CString& keepFolder,
                          const HtmlPrintLimits& limits = HtmlPrintLimits(),
                          const CString& keepName = CString());

    // Starts the renderer, when none is running, without waiting for it: it boots while the caller
    // builds its pages, and the first job finds it ready. A start that fails is tried again, and
    // reported, by that job. Nothing is started while a print hook takes the jobs.
    void Prepare();

    // True while a renderer is running for this session.
    bool IsRunning() const;

    // Stops the renderer now; the next job starts a new one.
    void Close();

    class Renderer;

private:
    HtmlPrintResult Render(const CString& htmlFile, const CString& pdfFile,
                           std::chrono::steady_clock::time_point deadline, DWORD limitMs);

    std::unique_ptr<Renderer> m_renderer;
};

// Every Chromium start of this process, by a session or by a single print.
long GetRendererStartCount();
