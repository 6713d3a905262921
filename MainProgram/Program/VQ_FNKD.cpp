// VQ_FNKD, the main program: the order-list window over the site it used last, and every window
// that one opens. The scheduler's "Fennick Order Processing" button starts it without arguments; a
// scheduled task may start it with the switches of a batch start (MainProgramCommandLine.h).
#include "MainProgram/MainProgramApp.h"
#include "Platform/Ui/UiDisplay.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    std::vector<CString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    MainProgramStartOptions options;
    CString error;
    if (!ReadMainProgramCommandLine(arguments, options, error)) {
        std::fprintf(stderr, "VQ_FNKD: %s\n%s", error.GetString(), MainProgramUsage());
        return 2;
    }
    // Before Qt starts, which would end the process without a word. A batch start shows the
    // window too, so it needs the display as well.
    if (!HasDisplayForWindows()) {
        std::fputs("VQ_FNKD: the order window needs a display (DISPLAY or WAYLAND_DISPLAY); none is set.\n",
                   stderr);
        return 2;
    }
    CMainProgramApp app(options);
    return app.Run(argc, argv);
}
