// The token language over arbitrary texts. The first byte picks the options; in the rest a 0x01
// byte switches between template text and substituted data. A text that is data throughout must
// never reach the database.
#include "Common/Orders/ValueTokens.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const bool allData = options & 1;
    ValueText text;
    std::string part;
    bool inData = allData;
    auto flush = [&] {
        inData ? text.AppendData(CString(part)) : text.AppendTemplate(CString(part));
        part.clear();
    };
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0x01 && !allData) {
            flush();
            inData = !inData;
        } else if (data[i] != 0) {
            part += static_cast<char>(data[i]);
        }
    }
    flush();

    ValueTokenContext context;
    context.currencySymbol = (options & 2) ? "$" : (options & 4) ? "\xC2\xA3" : "";
    context.decimals = (options >> 3) & 3;
    context.monthFirst = options & 32;
    context.runQuery = [allData](const CString& sql) {
        if (allData)
            std::abort();
        return CString(sql.GetLength() % 2 ? "<!>DELETE FROM TOrder" : "12.5");
    };
    double value = 0;
    EvaluateValueText(text, context, value);
    return 0;
}
