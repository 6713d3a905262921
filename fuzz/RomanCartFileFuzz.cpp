// A RomanCart orders file, its records broken over lines by the addresses in them: joined, then read
// as the frame reads it. (The zip around it has a fuzz target of its own.)
#include "ChannelFileFuzz.h"
#include "Main/channels/RomanCartImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStringArray log;
    CLogFile::ScopedToMemory quiet(g_Log, log);
    static const ChannelImportParameters parameters = CRomanCartImport::ImportParameters();
    const std::string orders = WriteFuzzFile(".orders", data, size);
    const std::string joined = orders + ".joined";
    long removed = 0;
    if (CRomanCartImport::JoinRecords(orders.c_str(), joined.c_str(), removed) && removed >= 0) {
        std::ifstream in(joined, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzzing::ReadChannelFile(parameters, reinterpret_cast<const uint8_t*>(text.data()), text.size(), {});
    }
    unlink(joined.c_str());
    unlink(orders.c_str());
    return 0;
}
