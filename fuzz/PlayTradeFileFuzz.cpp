// A PlayTrade report as a buyer's text or the service may make it.
#include "ChannelFileFuzz.h"
#include "Main/channels/PlayTradeImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ChannelImportParameters parameters = CPlayTradeImport::ImportParameters();
    fuzzing::ReadChannelFile(parameters, data, size, CPlayTradeImport::CleanReportLines());
    return 0;
}
