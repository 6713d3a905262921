// The order macro expansion over arbitrary templates and order texts, without a database. The
// first byte picks the options; the rest is split at 0x00 bytes: the template first, then texts
// of the order in turn. The template holds no "<", so every "<" of the output must begin one of the
// expansion's own tags: no "<" of the order's texts may reach the output.
#include "Main/documents/OrderMacroExpander.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool OwnTag(const std::string& out, size_t at) {
    static const char* const tags[] = {"<br>",  "<b>",     "</b>",     "<td>",       "</td>", "<tr valign",
                                       "</tr>", "<table ", "</table>", "<div align", "</div>"};
    for (const char* tag : tags)
        if (out.compare(at, std::strlen(tag), tag) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    std::vector<CString> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else if (!(parts.size() == 1 && data[i] == '<'))
            parts.back() += static_cast<char>(data[i]);
    }

    OrderSubstRecord record;
    CString* texts[] = {&record.Invoice.sName, &record.Delivery.sAddress1, &record.Notes,
                        &record.SalesNum,      &record.Currency,           &record.CustomValues[0],
                        &record.GrandTotal};
    size_t next = 1;
    for (CString* text : texts)
        if (next < parts.size())
            *text = parts[next++];
    for (; next < parts.size(); ++next) {
        CStringArray* lists[] = {&record.InvoiceAddress, &record.ItemIDs, &record.ItemTitles,
                                 &record.ItemQtys, &record.ItemSKUs};
        lists[next % 5]->Add(parts[next]);
    }
    for (int i = 0; i < record.ItemIDs.GetSize(); ++i)
        record.ItemProductSeqs.Add(static_cast<UINT>(i));

    OrderMacroOptions options;
    options.html = !(flags & 1);
    options.quantityHighlight = flags & 2;
    options.highlightPattern = "<b>[%%]</b>";
    options.labelCount = (flags & 4) ? 2 : 8;
    options.addressBlockWidth = static_cast<int>(flags >> 4) - 2; // -2 to 13: widths below 1 too
    OrderMacroSources sources;
    // Value blocks are evaluated for real, with no database to query.
    sources.formatValues = [](const ValueText& text, const CString& currency) {
        ValueTokenContext context;
        context.currencySymbol = currency;
        double value = 0;
        return EvaluateValueText(text, context, value);
    };
    const ValueText expanded = ExpandOrderMacroText(ValueText(parts[0]), record, options, sources);
    if (expanded.fromData.size() != static_cast<size_t>(expanded.text.GetLength()))
        std::abort();
    const std::string out = FinishOrderMacroText(expanded, options.html).GetString();
    if (options.html)
        for (size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1))
            if (!OwnTag(out, at))
                std::abort();
    return 0;
}
