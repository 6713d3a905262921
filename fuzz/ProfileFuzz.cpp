// INI files come from other programs and from users' hands.
#include "FuzzFile.h"
#include "Platform/Win/Profile.h"

#include <vector>

// Runs the name, section, string and integer reads on the raw bytes before the two writes change
// the file; no result is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzFile(".ini", data, size);
    std::vector<char> buffer(4096);
    GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    GetPrivateProfileSectionA("Import", buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    // Given a size of 16, a longer value is cut to 15 characters plus the terminator.
    GetPrivateProfileStringA("Import", "Type1", "", buffer.data(), 16, path.c_str());
    GetPrivateProfileIntA("Import", "Count", 7, path.c_str());
    WritePrivateProfileStringA("Import", "Type2", "Amazon", path.c_str());
    // A null key deletes the whole section, including the Type2 entry just written.
    WritePrivateProfileStringA("Import", nullptr, nullptr, path.c_str());
    unlink(path.c_str());
    return 0;
}
