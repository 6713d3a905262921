// An X-Cart export, which has no header row: the first byte picks the layout the file is taken for.
#include "ChannelFileFuzz.h"
#include "Main/channels/XCartImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const ChannelImportParameters parameters = CXCartImport::ImportParameters();
    const CString header = CXCartImport::LayoutHeader(CXCartImport::LayoutOf(data[0]));
    fuzzing::ReadChannelFile(parameters, data + 1, size - 1, CXCartImport::RebuildLines(header));
    return 0;
}
