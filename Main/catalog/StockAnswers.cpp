/*
 * Caches look-up results, including those that found nothing, and keeps their stock figures in
 * step with later writes. Remember files each row under its look-up text and lists it by product
 * and by row number; Written follows those lists to change every current copy. An entry counts
 * only while its generation equals m_generation.
 */
#include "Main/catalog/StockAnswers.h"

#include "Common/Helpers/TextHelpers.h"

#include <algorithm>
#include <cstdlib>

bool CStockAnswers::Find(const std::string& lookup, const CStringArray*& row) const {
    const auto known = m_answers.find(lookup);
    if (known == m_answers.end() || known->second.generation != m_generation)
        return false;
    row = known->second.found ? &known->second.row : nullptr;
    return true;
}

void CStockAnswers::Remember(const std::string& lookup, const CStringArray* row) {
    // Readers index every column, so a shorter row is not kept.
    if (row && row->GetSize() < kColumnCount)
        return;
    Answer& answer = m_answers[lookup];
    answer.generation = m_generation;
    answer.found = row != nullptr;
    if (!answer.found)
        return;
    answer.row.Copy(*row);
    // The lists hold pointers into m_answers: an unordered_map does not move its elements when it
    // grows, and no entry is erased here.
    for (auto [holders, column] : {std::pair{&m_byProduct, kId}, std::pair{&m_byRow, kSubId}}) {
        std::vector<Answer*>& list = (*holders)[std::atol(answer.row[column])];
        // A look-up remembered again after Clear reuses its entry, which may be listed already.
        if (std::find(list.begin(), list.end(), &answer) == list.end())
            list.push_back(&answer);
    }
}

void CStockAnswers::Written(std::unordered_map<long, std::vector<Answer*>>& holders, long key, int keyColumn,
                            int column, long stock) {
    const auto list = holders.find(key);
    if (list == holders.end())
        return;
    const CString text = FormatLongText(stock);
    // An answer listed once may hold another row since.
    for (Answer* answer : list->second) {
        if (answer->generation == m_generation && answer->found && std::atol(answer->row[keyColumn]) == key)
            answer->row[column] = text;
    }
}

void CStockAnswers::CurrentStockWritten(long productId, long stock) {
    Written(m_byProduct, productId, kId, kCurrentStock, stock);
}

void CStockAnswers::SiteStockWritten(long subId, long stock) {
    Written(m_byRow, subId, kSubId, kSiteStock, stock);
}

void CStockAnswers::Clear() {
    // Outdates all entries at once; the pointers in the lists stay valid.
    ++m_generation;
}
