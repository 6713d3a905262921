// VQ_FNKD, the main program: the order-list window over the site it used last, and every window
// that one opens. The scheduler's "Fennick Order Processing" button starts it without arguments.
#include "MainProgram/MainProgramApp.h"
#include "Platform/Ui/UiDisplay.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Before Qt starts, which would end the process without a word.
    if (!HasDisplayForWindows()) {
        std::fputs("VQ_FNKD: the order window needs a display (DISPLAY or WAYLAND_DISPLAY); none is set.\n",
                   stderr);
        return 2;
    }
    CMainProgramApp app;
    return app.Run(argc, argv);
}
