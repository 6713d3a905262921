// Zipped order files and restore archives arrive from outside; nothing may land outside its folder.
#include "Common/Files/ZipFunctions.h"
#include "FuzzFile.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzFile(".zip", data, size);
    std::string folder = path + ".out";
    std::filesystem::create_directories(folder);
    CStringArray files;
    // Limits as for a zipped order file, kept small so that a bomb costs the fuzzer little.
    ExtractZip(path.c_str(), folder.c_str(), files, true, true, "", "secret", ZipLimits{8u << 20, 200});
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    unlink(path.c_str());
    return 0;
}
