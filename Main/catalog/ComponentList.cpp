/*
 * Turns the two bracketed texts of a product into paired components and back, keeping ids and
 * quantities in step by position.
 */
#include "Main/catalog/ComponentList.h"

#include "Common/Helpers/TextHelpers.h"

#include <cstdlib>

std::vector<long> ReadComponentList(const CString& text) {
    std::vector<long> values;
    int position = -2;
    while (static_cast<int>(values.size()) < kMaxProductComponents) {
        const CString value = NextBracketField(text, position);
        // A negative position means there was no further field, so the value that came with it is
        // not stored.
        if (position < 0)
            break;
        values.push_back(std::atol(value));
    }
    return values;
}

long ComponentQuantity(const CString& typed) {
    const long quantity = std::atol(typed);
    return quantity >= 1 ? quantity : 1;
}

std::vector<ProductComponent> ReadComponents(const CString& ids, const CString& quantities) {
    const std::vector<long> idValues = ReadComponentList(ids);
    const std::vector<long> quantityValues = ReadComponentList(quantities);
    std::vector<ProductComponent> components;
    for (size_t k = 0; k < idValues.size(); ++k) {
        // Pairing goes by the index in the full list, so a dropped id takes its quantity with it:
        // "[12][0][40]" with "[2][5]" gives 12 with 2 and 40 with 1.
        if (idValues[k] <= 0)
            continue;
        const long quantity = k < quantityValues.size() ? quantityValues[k] : 0;
        components.push_back({idValues[k], quantity >= 1 ? quantity : 1});
    }
    return components;
}

void WriteComponents(const std::vector<ProductComponent>& components, CString& ids, CString& quantities) {
    ids.Empty();
    quantities.Empty();
    int written = 0;
    for (const ProductComponent& component : components) {
        // Dropped ids do not count towards the ten, and both texts gain their entry together,
        // which keeps the positions matching.
        if (component.productId <= 0 || written == kMaxProductComponents)
            continue;
        CString entry;
        entry.Format("[%ld]", component.productId);
        ids += entry;
        entry.Format("[%ld]", component.quantity >= 1 ? component.quantity : 1L);
        quantities += entry;
        ++written;
    }
}
