#pragma once
// One column of an order or product list view as its field definition names it. The per-view
// arrays are filled and saved by the orders window's view code, which gives them their meaning.
#include "Platform/Afx/String.h"

#include <array>

class CViewField {
public:
    static constexpr int kViewCount = 200;

    // enabled is the definition's "Enabled" value: only 1 enables the column.
    CViewField(long id, const CString& name, long sortType, long width, const CString& fieldSQL,
               long filterType, int enabled, long fieldClass, long firstViewOrder, bool noExport, bool total,
               long defaultWidth);

    bool IsDate() const { return m_nFilterType == 2; }
    bool IsNumeric() const;

    long m_nID;
    std::array<CString, kViewCount> m_strViewNames;
    CString m_strName;
    long m_nSortType;
    long m_nWidth;
    long m_nDefaultWidth;
    CString m_strFieldSQL;
    long m_nFilterType;
    std::array<CString, kViewCount> m_strViewValues;
    bool m_bNoExport;
    bool m_bTotal;
    CStringArray m_arrRememberedValues;
    std::array<long, kViewCount> m_nViewCriteria{};
    bool m_bEnabled;
    long m_nClass;
    std::array<long, kViewCount> m_nViewOrder{};
    std::array<long, kViewCount> m_nViewNumbers{};
    std::array<std::array<CString, kViewCount>, 4> m_strViewTexts;
    bool m_bChanged = false;
    bool m_bSecondFlag = false;
    long m_nExtra = 0;
    std::array<long, kViewCount> m_nViewExtra{};
};
