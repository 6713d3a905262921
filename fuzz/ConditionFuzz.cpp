// Conditions of user text macros over arbitrary rows and order texts. The input is parts split at
// 0x00 bytes: the first byte of the input gives the number of rows, then three parts per row (a
// check field of one byte names a listed field by its index), then the order's texts. The chosen
// text is always one of the rows' values, a default row always gives one, a split yields trimmed
// parts, and nothing reports a failure.
#include "Main/documents/EmailMap.h"
#include "Main/documents/OrderSubstRecord.h"
#include "Platform/Win/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c) {
    return std::strchr(" \t\r\n\v\f", c) != nullptr && c != '\0';
}

void CheckSplit(const CString& condition) {
    CString first = "x", second = "y";
    const bool split = CEmailMap::SplitCondition(condition, first, second);
    bool hasSeparator = false;
    for (const char* separator : {" AND ", "&&", " + ", "||"})
        hasSeparator = hasSeparator || condition.Find(separator) >= 0;
    if (split != hasSeparator)
        std::abort();
    if (!split && (!first.IsEmpty() || !second.IsEmpty()))
        std::abort();
    for (const CString* part : {&first, &second}) {
        if (part->IsEmpty())
            continue;
        if (IsBlank((*part)[0]) || IsBlank((*part)[part->GetLength() - 1]))
            std::abort();
    }
    if (first.GetLength() + second.GetLength() > condition.GetLength())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const bool quiet = [] {
        SetMessageBoxHandler([](HWND, const char*, const char*, UINT) -> int { std::abort(); });
        return true;
    }();
    (void)quiet;

    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    const size_t rows = data[0] % 8;
    size_t next = 0;
    auto take = [&]() -> std::string { return next < parts.size() ? parts[next++] : std::string(); };

    static const CEmailMap map;
    const CStringArray& names = map.GetFieldNames();
    CStringArray fields, checks, values;
    bool hasDefault = false;
    for (size_t r = 0; r < rows; ++r) {
        std::string field = take();
        if (field.size() == 1) {
            const int index = static_cast<unsigned char>(field[0]) % (names.GetSize() + 1);
            field = index < names.GetSize() ? names[index].GetString() : "";
        }
        hasDefault = hasDefault || field.empty();
        fields.Add(field.c_str());
        checks.Add(take().c_str());
        values.Add(take().c_str());
    }

    OrderSubstRecord record;
    CString* const texts[] = {&record.PostalService,
                              &record.Delivery.sCountry,
                              &record.Invoice.sCountry,
                              &record.ListedOn,
                              &record.GrandTotal,
                              &record.Weight,
                              &record.SubTotal,
                              &record.Invoice.sName,
                              &record.Delivery.sPostCode,
                              &record.PaymentStatus,
                              &record.Notes,
                              &record.SalesNum,
                              &record.CustomValues[0],
                              &record.CustomValues[49]};
    for (CString* text : texts)
        *text = take().c_str();

    const CString result = map.MatchOrder(fields, checks, values, record);
    bool fromRows = false;
    for (int i = 0; i < values.GetSize(); ++i)
        fromRows = fromRows || values[i] == result;
    if (!result.IsEmpty() && !fromRows)
        std::abort();
    if (hasDefault && !fromRows)
        std::abort();

    for (int i = 0; i < checks.GetSize(); ++i)
        CheckSplit(checks[i]);
    CheckSplit(record.PostalService);
    return 0;
}
