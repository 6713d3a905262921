// The token language over arbitrary texts. The first byte picks the options; in the rest a 0x01
// byte switches between template text and substituted data. A text that is data throughout must
// never reach the database, data reaches a query only as bound values, and no evaluation may work
// past its limits.
#include "Common/Orders/ValueTokens.h"
#include "Platform/Db/SqlTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
    const bool templateHasMarks = text.text.Find('?') >= 0;
    context.runQuery = [allData, templateHasMarks](const CString& sql,
                                                   const std::vector<CRecordset::Cell>& parameters) {
        if (allData)
            std::abort();
        // Each value has its own "?"; none was spliced in where the statement could read it.
        if (!templateHasMarks) {
            size_t marks = 0;
            for (const SqlToken& token : TokenizeSql(sql))
                marks += token.IsOperator("?");
            if (marks != parameters.size())
                std::abort();
        }
        return CString(sql.GetLength() % 2 ? "<!>DELETE FROM TOrder" : "12.5");
    };
    ValueTokenWork work;
    context.work = &work;
    double value = 0;
    CString result = EvaluateValueText(text, context, value);
    // The limits grow with the text: a small text never grows into a large one or long work.
    const long long limit = 8192 + 16LL * text.GetLength();
    if (result.GetLength() > 3 * limit || work.peakBytesHeld > 80 * limit || work.bytesHandled > 80 * limit)
        std::abort();
    return 0;
}
