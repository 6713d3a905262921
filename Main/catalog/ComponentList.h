#pragma once
// The component list texts of a product (sComponentID, sComponentQty): runs of bracketed values,
// "[12][40]" with "[2][1]", the n-th quantity belonging to the n-th component, at most ten.
#include "Platform/Afx/String.h"

#include <vector>

inline constexpr int kMaxProductComponents = 10;

// Up to ten values, each read by its leading whole number (0 when it has none); text outside the
// brackets is skipped, and reading stops at a "[" without a later "]".
std::vector<long> ReadComponentList(const CString& text);

// A typed quantity as the lists keep it: its leading whole number when that is at least 1, else 1.
long ComponentQuantity(const CString& typed);

struct ProductComponent {
    long productId = 0;
    long quantity = 1;
};

// The components read from the two texts, paired by position; entries whose id is not above 0
// are dropped and quantities below 1 (or missing) become 1.
std::vector<ProductComponent> ReadComponents(const CString& ids, const CString& quantities);

// The two texts for the components, one "[%ld]" entry each in both; at most ten are written.
void WriteComponents(const std::vector<ProductComponent>& components, CString& ids, CString& quantities);
