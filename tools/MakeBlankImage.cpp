// make_blank_image <file>: writes the blank image that the image macros name by default.
#include "Main/documents/BlankImage.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_blank_image <file>\n");
        return 2;
    }
    if (!WriteBlankImage(argv[1])) {
        std::fprintf(stderr, "make_blank_image: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
