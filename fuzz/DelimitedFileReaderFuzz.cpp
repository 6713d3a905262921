// Every order, customer and product file goes through the delimited reader, whatever a channel
// sent. Whatever the bytes, what it hands out must be UTF-8.
#include "FuzzFile.h"
#include "Main/import/DelimitedFileReader.h"
#include "Platform/Afx/CodePage.h"

#include <cstdlib>

namespace {

void RequireUtf8(const CString& text) {
    if (!IsUtf8(text.view()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the settings; the rest is the file.
    const uint8_t settings = data[0];
    constexpr char kSeparators[] = {',', '\t', '|', ';'};
    const char separator = kSeparators[settings & 3];
    const bool keepQuotes = settings & 4;
    const bool quotesAtFieldStart = settings & 8;
    const int headerMode = (settings >> 4) & 3;
    const bool upperCase = settings & 64;
    std::string path = WriteFuzzFile(".csv", data + 1, size - 1);

    CDelimitedFileReader reader('"', keepQuotes, separator, quotesAtFieldStart);
    if (reader.Open(path.c_str(), headerMode, upperCase)) {
        for (const CString& name : reader.GetHeaderNames())
            RequireUtf8(name);
        bool endOfFile = false;
        for (int records = 0; !endOfFile && records < 100000; ++records) {
            reader.ReadRecord(endOfFile);
            for (const CString& field : reader.GetRecordFields())
                RequireUtf8(field);
            RequireUtf8(reader.GetCurrentLine());
            bool found;
            for (const CString& name : reader.GetHeaderNames())
                reader.GetFieldByName(name, found);
            reader.GetFieldByName("!", found);
        }
    }
    reader.Close();
    unlink(path.c_str());
    return 0;
}
