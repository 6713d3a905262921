// Order, customer and product files are read line by line from whatever a channel sent.
#include "Common/Files/FileGen.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzFile(".txt", data, size);
    CFileGen file;
    if (file.Open(path.c_str(), 1)) {
        CString line;
        for (int i = 0; i < 100000 && file.ReadLine(line); ++i) {
        }
    }
    file.Close();
    unlink(path.c_str());
    return 0;
}
