// An Interspire export, and the product details packed into one of its fields.
#include "ChannelFileFuzz.h"
#include "Main/channels/InterspireImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ChannelImportParameters parameters = CInterspireImport::ImportParameters();
    fuzzing::ReadChannelFile(parameters, data, size, CInterspireImport::PlainHeaderNames());
    const std::vector<CString> values =
        CInterspireImport::UnpackProduct(CString(std::string(reinterpret_cast<const char*>(data), size)));
    if (values.size() != CInterspireImport::kProductValues)
        std::abort();
    return 0;
}
