// make_ppi_pictures <folder>: writes the five postage impression base pictures that the setup
// wizard writes the seller's licence number onto.
#include "Main/Ui/mail/PPIPictures.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ppi_pictures <folder>\n");
        return 2;
    }
    // The build has no display: fonts come from the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (!WritePPIBasePictures(argv[1])) {
        std::fprintf(stderr, "make_ppi_pictures: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
