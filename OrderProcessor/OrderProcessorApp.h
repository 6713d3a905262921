#pragma once
// The order processor's application. Without "B" it is the interactive tray program: the main
// window runs the mappings on its timer or on request. With "B" (batch mode, as the scheduler
// starts it) it runs the mappings once over the orders of the command line, writes its lines into
// the scheduler's list box, logs "Exiting" and ends; it shows nothing and needs no display. There is
// no single-instance check: several copies may run at once.
#include "Common/Settings/RunListBox.h"
#include "Common/Ui/BaseWinApp.h"
#include "OrderProcessor/OrderRunOptions.h"

#include <functional>
#include <memory>
#include <vector>

class COrderProcessorApp : public CBaseWinApp {
public:
    static constexpr const char* kAppName = "Order Processor for Fennick Order Processing";
    static constexpr int kStorefrontVersion = 30;
    // The batch run stopped, or its command line was refused.
    static constexpr int kFailedExitCode = 1;
    // The line the scheduler's judgement of a run looks for.
    static constexpr const char* kFailedLine = "Order Processor Run Failed.";

    // Builds the main window, runs it modally and deletes it (interactive mode only).
    using MainWindowRunner = std::function<void(COrderProcessorApp& app)>;

    // arguments: the command line after the program's name.
    COrderProcessorApp(std::vector<CString> arguments, MainWindowRunner runMainWindow);
    ~COrderProcessorApp() override;

    // Whether the arguments ask for batch mode ("-B" or "/B"), before the application exists: a
    // batch start must not need a display.
    static bool IsBatchCommandLine(const std::vector<CString>& arguments);

    // The whole start-up; always FALSE, so the process ends when it returns.
    BOOL InitInstance() override;

    // The switches as the main window and the run read them.
    COrderRunOptions m_Options;

private:
    // The one batch run; the process's exit code.
    int RunBatch(const CStringArray& refusals);

    std::vector<CString> m_Arguments;
    MainWindowRunner m_runMainWindow;
    std::unique_ptr<CRunListBox> m_pRemoteList;
};
