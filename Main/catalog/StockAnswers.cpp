#include "Main/catalog/StockAnswers.h"

#include "Common/Helpers/TextHelpers.h"

#include <cstdlib>

bool CStockAnswers::Find(const std::string& lookup, std::vector<CStringArray>& rows) const {
    const auto known = m_rows.find(lookup);
    if (known == m_rows.end())
        return false;
    rows.clear();
    if (!known->second)
        return true;
    CStringArray row = *known->second;
    if (auto stock = m_currentStock.find(std::atol(row[kId])); stock != m_currentStock.end())
        row[kCurrentStock] = stock->second;
    if (auto stock = m_siteStock.find(std::atol(row[kSubId])); stock != m_siteStock.end())
        row[kSiteStock] = stock->second;
    rows.push_back(std::move(row));
    return true;
}

void CStockAnswers::Remember(const std::string& lookup, const std::vector<CStringArray>& rows) {
    if (rows.empty()) {
        m_rows[lookup].reset();
        return;
    }
    const CStringArray& row = rows.front();
    if (row.GetSize() < kColumnCount)
        return;
    m_rows[lookup] = row;
    // Read just now: whatever was kept for the product is the same or older.
    m_currentStock[std::atol(row[kId])] = row[kCurrentStock];
    m_siteStock[std::atol(row[kSubId])] = row[kSiteStock];
}

void CStockAnswers::CurrentStockWritten(long productId, long stock) {
    m_currentStock[productId] = FormatLongText(stock);
}

void CStockAnswers::SiteStockWritten(long subId, long stock) {
    m_siteStock[subId] = FormatLongText(stock);
}

void CStockAnswers::Clear() {
    m_rows.clear();
    m_currentStock.clear();
    m_siteStock.clear();
}
