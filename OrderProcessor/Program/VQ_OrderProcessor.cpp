// VQ_OrderProcessor, the order processor: interactive, its main window runs the mappings on a timer;
// with -B (as the scheduler starts it) it runs them once into the scheduler's list and ends.
#include "OrderProcessor/OrderProcessorApp.h"
#include "OrderProcessor/OrderProcessorDlg.h"

#include "Platform/Ui/UiDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    std::vector<CString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // Before Qt starts: a batch run shows nothing, so it needs no display; the window does.
    if (COrderProcessorApp::IsBatchCommandLine(arguments)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!HasDisplayForWindows()) {
        std::fputs("VQ_OrderProcessor: no display for its window; -B runs the mappings once without one.\n",
                   stderr);
        return 2;
    }

    COrderProcessorApp app(std::move(arguments), [](COrderProcessorApp& running) {
        COrderProcessorDlg window(running.m_Options);
        running.m_pMainWnd = &window;
        window.DoModal();
        running.m_pMainWnd = nullptr;
    });
    return app.Run(argc, argv);
}
