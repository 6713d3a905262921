#pragma once
// How products are made from the lines of the selected orders: whether their details are imported
// and into which section, and whether new SKUs are numbered automatically from the next SKU.
#include "Platform/Afx/String.h"

struct ProductDetailsImportSettings {
    bool m_bSkuAuto = false;
    bool m_bImportDetails = true;
    CString m_sNextSku = "SKU00001";
    CString m_sSection = "Products";

    // Defaults where nothing is stored.
    void Load();
    // False (reported) when the store could not be written.
    bool Save() const;
};
