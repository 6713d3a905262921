#include "Main/orders/OrderMove.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/MoveJournal.h"
#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Sites/Sites.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrderStock.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kOrdersPerBatch = 50;

CString JoinNumbers(const std::vector<long>& numbers) {
    CString list;
    for (long number : numbers)
        AddToCommaList(list, FormatLongText(number));
    return list;
}

// Unique to this move: the source site, the time, the process and a random number.
CString NewMoveName(const CString& sourceSite) {
    std::random_device random;
    CString name;
    name.Format("%s %s %d %08x", sourceSite.GetString(),
                CTime::GetCurrentTime().Format("%Y%m%d%H%M%S").GetString(), static_cast<int>(getpid()),
                static_cast<unsigned>(random()));
    return name;
}

CString CountOfOrders(long count) {
    return FormatCountOf(count, "order", "orders");
}

} // namespace

COrderMove::COrderMove(CDBAccess& source, const CString& sourceSite, const CString& siteFolder,
                       SiteOpener openSite)
    : m_source(source), m_sSourceSite(sourceSite), m_sSiteFolder(siteFolder),
      m_openSite(std::move(openSite)) {}

CString COrderMove::JournalPath(const CString& siteFolder) {
    return MoveJournalPath(siteFolder);
}

bool COrderMove::ReadJournal(Journal& journal) const {
    return ReadJournalIn(m_sSiteFolder, journal);
}

bool COrderMove::ReadJournalIn(const CString& siteFolder, Journal& journal) {
    std::ifstream file(JournalPath(siteFolder).GetString());
    if (!file)
        return false;
    std::string heading, target, overwrite, orders;
    if (!std::getline(file, heading) || heading != kMoveJournalHeading || !std::getline(file, target) ||
        !std::getline(file, overwrite) || !std::getline(file, orders))
        return false;
    journal.target = target.c_str();
    journal.overwrite = overwrite == "1";
    journal.orders = COrderListDelete::ParseOrderIds(orders.c_str());
    std::string shared, move;
    if (std::getline(file, shared)) {
        for (long order : COrderListDelete::ParseOrderIds(shared.c_str()))
            journal.sharedSalesNumber.insert(order);
    }
    if (std::getline(file, move))
        journal.move = move.c_str();
    return !journal.target.IsEmpty();
}

bool COrderMove::WriteJournal(const Journal& journal) {
    const CString path = JournalPath(m_sSiteFolder);
    CString part;
    const int fd = OpenPartFile(path, part);
    if (fd < 0)
        return false;
    std::ostringstream text;
    text << kMoveJournalHeading << "\n"
         << journal.target.GetString() << "\n"
         << (journal.overwrite ? "1" : "0") << "\n"
         << JoinNumbers(journal.orders).GetString() << "\n"
         << JoinNumbers({journal.sharedSalesNumber.begin(), journal.sharedSalesNumber.end()}).GetString()
         << "\n"
         << journal.move.GetString() << "\n";
    const std::string bytes = text.str();
    if (!WriteToPart(fd, bytes.data(), bytes.size())) {
        CommitPartFile(-1, part, path);
        return false;
    }
    // On the disk before the first order is copied: a move cut short after that is always found.
    return CommitPartFile(fd, part, path);
}

void COrderMove::RemoveJournal() {
    std::remove(JournalPath(m_sSiteFolder).GetString());
}

bool COrderMove::GetPendingTarget(CString& target) const {
    Journal journal;
    if (!ReadJournal(journal))
        return false;
    target = journal.target;
    return true;
}

std::vector<CString> COrderMove::UnfinishedMovesNaming(const CString& site) {
    std::vector<CString> moves;
    CStringArray sites;
    ListSites(sites);
    for (int i = 0; i < sites.GetSize(); ++i) {
        Journal journal;
        if (!ReadJournalIn(GetSiteFolder(sites[i]), journal))
            continue;
        CString text;
        if (sites[i] == site)
            text.Format("a move of its orders to \"%s\" was cut short: open it and move orders to finish it",
                        journal.target);
        else if (journal.target == site)
            text.Format("a move of orders from \"%s\" to it was cut short: open \"%s\" and move orders to "
                        "finish it",
                        sites[i], sites[i]);
        if (!text.IsEmpty())
            moves.push_back(text);
    }
    return moves;
}

bool COrderMove::SourceOrders(const std::vector<long>& orders, std::vector<SourceOrder>& found) {
    found.clear();
    if (orders.empty())
        return true;
    // Whole numbers only, so the list may stand in the statement.
    std::vector<CStringArray> rows;
    if (!m_source.QueryRowsBound("SELECT nOrderSeq, sSalesNum FROM TOrder WHERE nOrderSeq IN (" +
                                     JoinNumbers(orders) + ") ORDER BY nOrderSeq",
                                 {}, rows))
        return false;
    for (const CStringArray& row : rows) {
        auto cell = [&](int i) { return i < row.GetSize() ? row[i] : CString(); };
        found.push_back({std::atol(cell(0).GetString()), cell(1)});
    }
    return true;
}

bool COrderMove::CompletePending(Result& result) {
    // A journal's writer killed before its rename leaves its part behind.
    RemoveStalePartsOf(JournalPath(m_sSiteFolder));
    Journal journal;
    if (!ReadJournal(journal))
        return true;
    if (!TargetSiteExists(journal.target))
        return SetAsideJournal(journal, result);
    g_Log.AddLine("Finishing the move of orders to " + journal.target + " that was cut short");
    if (!Finish(journal, result)) {
        g_Log.AddLine(result.strMessage);
        return false;
    }
    if (result.nMoved + result.nFailed > 0)
        Describe(journal.target, result);
    return true;
}

bool COrderMove::TargetSiteExists(const CString& site) const {
    // The sites of an installation are the folders beside each other.
    return IsSafeSiteName(site) &&
           std::filesystem::is_directory(JoinPath(FolderOfFile(m_sSiteFolder), site).GetString());
}

bool COrderMove::SetAsideJournal(const Journal& journal, Result& result) {
    std::vector<SourceOrder> left;
    if (!SourceOrders(journal.orders, left))
        return false;
    const CString path = JournalPath(m_sSiteFolder);
    if (left.empty()) {
        RemoveJournal();
        return true;
    }
    // Nothing leaves the source for copies in a site nobody can open: the journal goes aside,
    // whole, so that the move can still be finished once the site is back under its name.
    // A site's name holds no bracket, so a second one set aside is told from another site's.
    CString aside;
    for (int n = 1; aside.IsEmpty() || std::filesystem::exists(aside.GetString()); ++n) {
        CString file = "MoveOrders to " + journal.target;
        if (n > 1)
            file += AppendNumber(" (", n) + ")";
        aside = JoinPath(m_sSiteFolder, file + ".journal");
    }
    if (std::rename(path.GetString(), aside.GetString()) != 0) {
        result.strMessage = "A move of orders to " + journal.target + " that was cut short names a site " +
                            "that is gone, and " + path + " can't be set aside";
        return false;
    }
    const CString orders = CountOfOrders(static_cast<long>(left.size()));
    const CString them = left.size() == 1 ? "it" : "them";
    const CString target = "\"" + journal.target + "\"";
    result.strMessage = "A move of " + orders + " from " + m_sSourceSite + " to " + target +
                        " was cut short, and there is no site " + target + " now. Finishing it would copy " +
                        them + " to " + target + " and remove " + them + " from " + m_sSourceSite + "; " +
                        (left.size() == 1 ? "it stays" : "they stay") + " in " + m_sSourceSite +
                        ". If that site was renamed, orders it took before the move stopped may be in both. "
                        "To finish the move, give the site back its name and rename " +
                        aside + " to " + kMoveJournalName;
    result.bJournalSetAside = true;
    g_Log.AddLine(result.strMessage);
    return true;
}

bool COrderMove::Finish(const Journal& journal, Result& result) {
    std::vector<SourceOrder> left;
    if (!SourceOrders(journal.orders, left))
        return false;
    std::unique_ptr<CDBAccess> target;
    auto openTarget = [&] {
        target = m_openSite ? m_openSite(journal.target) : nullptr;
        return target && target->IsOpen();
    };
    if (left.empty()) {
        if (!journal.move.IsEmpty() && openTarget())
            ForgetCopies(journal, target.get());
        RemoveJournal();
        return true;
    }
    COrderCopyService* copier = RequireOrderService(GetOrderCopyService(), "Moving orders");
    if (!openTarget() || !copier) {
        result.strMessage =
            "The orders could not be moved to " + journal.target + ": its database can't be opened";
        return false;
    }
    // The copy writes the target's log lines; they stand below this line.
    g_Log.AddLine("Moving " + CountOfOrders(static_cast<long>(left.size())) + " to " + journal.target);
    const bool recorded = !journal.move.IsEmpty();
    // The copies this move made before it was cut short, each in the transaction that wrote it.
    // A copy deleted in the target since is no copy.
    std::set<long> copied;
    if (recorded) {
        std::vector<CStringArray> rows;
        if (!target->QueryRowsBound("SELECT m.nSourceOrderSeq FROM TMovedOrders m INNER JOIN TOrder o ON "
                                    "o.nOrderSeq = m.nOrderSeq WHERE m.sMove = ?",
                                    {journal.move.str()}, rows)) {
            result.strMessage = "The orders could not be moved to " + journal.target +
                                ": the orders copied there already can't be read";
            return false;
        }
        for (const CStringArray& row : rows)
            copied.insert(std::atol(row[0].GetString()));
    }
    std::map<CString, int> salesNumbers;
    for (const SourceOrder& order : left)
        ++salesNumbers[order.sSalesNum];
    auto ownSalesNumber = [&](const SourceOrder& order) {
        return !order.sSalesNum.IsEmpty() && salesNumbers[order.sSalesNum] == 1 &&
               journal.sharedSalesNumber.count(order.nOrderSeq) == 0;
    };
    // Overwriting goes by sales number: an order whose number is empty or shared would overwrite
    // the copy of another (of this move, or the target's own) and both would leave the source with
    // one copy between them. Such an order is written as a new one; a journal without records of
    // its copies could not tell that copy from another, so there it is copied only where the
    // target has no order of its number.
    using Existing = COrderCopyService::Existing;
    std::map<Existing, std::vector<long>> groups;
    for (const SourceOrder& order : left) {
        if (copied.count(order.nOrderSeq) > 0)
            continue;
        const Existing existing = ownSalesNumber(order)
                                      ? (journal.overwrite ? Existing::Overwrite : Existing::Keep)
                                  : recorded ? Existing::AddNew
                                             : Existing::Keep;
        groups[existing].push_back(order.nOrderSeq);
    }
    std::vector<long> copying;
    for (const auto& [existing, numbers] : groups)
        copying.insert(copying.end(), numbers.begin(), numbers.end());
    if (!COrderStock(m_source, false).MarkLeaving(copying)) {
        result.strMessage = "The orders could not be moved to " + journal.target +
                            ": their stock record in " + m_sSourceSite + " can't be kept";
        return false;
    }
    for (const Existing existing : {Existing::AddNew, Existing::Overwrite, Existing::Keep}) {
        const std::vector<long>& numbers = groups[existing];
        if (numbers.empty())
            continue;
        CString copiedIds;
        copier->CopyOrders(m_source, *target, JoinNumbers(numbers), existing, journal.move, copiedIds);
        for (long number : COrderListDelete::ParseOrderIds(copiedIds))
            copied.insert(number);
    }

    // A journal of an earlier build: without overwrite every order of it the target holds came
    // from this move (those it held before never entered the journal), also one copied before the
    // program was stopped. That holds only for a sales number that names one order of the batch.
    std::vector<long> gone;
    for (const SourceOrder& order : left) {
        const CRecordset::Cell key = order.sSalesNum.str();
        const bool foundBySalesNumber =
            !recorded && !journal.overwrite && ownSalesNumber(order) &&
            target->QueryLong("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = ?", {key}) != -1;
        if (copied.count(order.nOrderSeq) > 0 || foundBySalesNumber)
            gone.push_back(order.nOrderSeq);
    }
    if (!COrderListDelete::RemoveOrders(m_source, gone)) {
        result.strMessage = "The orders copied to " + journal.target + " could not be removed from " +
                            m_sSourceSite + "; the next move finishes it";
        return false;
    }
    if (recorded)
        ForgetCopies(journal, target.get());
    RemoveJournal();
    result.nMoved += static_cast<long>(gone.size());
    result.nFailed += static_cast<long>(left.size() - gone.size());
    return true;
}

void COrderMove::ForgetCopies(const Journal& journal, CDBAccess* target) {
    target->ExecuteBound("DELETE FROM TMovedOrders WHERE sMove = ?", {journal.move.str()});
}

bool COrderMove::Move(const CString& targetSite, const std::vector<long>& orders, bool overwrite,
                      Result& result) {
    Result pending;
    if (!CompletePending(pending)) {
        result.strMessage = pending.strMessage;
        return false;
    }
    if (orders.empty()) {
        result = pending;
        return true;
    }
    if (targetSite.IsEmpty() || targetSite == m_sSourceSite) {
        result.strMessage = "Choose another site to move the orders to";
        return false;
    }
    std::vector<long> unique = orders;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    std::vector<SourceOrder> found;
    if (!SourceOrders(unique, found))
        return false;
    std::unique_ptr<CDBAccess> target = m_openSite ? m_openSite(targetSite) : nullptr;
    if (!target || !target->IsOpen()) {
        result.strMessage =
            "The orders could not be moved to " + targetSite + ": its database can't be opened";
        return false;
    }
    Journal journal{targetSite, overwrite, {}, {}, NewMoveName(m_sSourceSite)};
    std::map<CString, int> salesNumbers;
    for (const SourceOrder& order : found)
        ++salesNumbers[order.sSalesNum];
    for (const SourceOrder& order : found) {
        // Such an order is always written as a new one: no order of the target is it.
        const bool shared = order.sSalesNum.IsEmpty() || salesNumbers[order.sSalesNum] > 1;
        if (shared)
            journal.sharedSalesNumber.insert(order.nOrderSeq);
        if (!shared && !overwrite &&
            target->QueryLong("SELECT nOrderSeq FROM TOrder WHERE sSalesNum = ?", {order.sSalesNum.str()}) !=
                -1)
            ++result.nStayed;
        else
            journal.orders.push_back(order.nOrderSeq);
    }
    // This connection goes; the finish opens its own, as a restart's would.
    target.reset();
    bool moved = true;
    // In batches: an order is in both sites only while its batch is under way.
    for (size_t first = 0; moved && first < journal.orders.size(); first += kOrdersPerBatch) {
        Journal batch{targetSite, overwrite, {}, {}, journal.move};
        const size_t end = std::min(journal.orders.size(), first + kOrdersPerBatch);
        batch.orders.assign(journal.orders.begin() + static_cast<std::ptrdiff_t>(first),
                            journal.orders.begin() + static_cast<std::ptrdiff_t>(end));
        for (long order : batch.orders)
            if (journal.sharedSalesNumber.count(order) > 0)
                batch.sharedSalesNumber.insert(order);
        if (!WriteJournal(batch)) {
            result.strMessage =
                "The orders could not be moved: " + JournalPath(m_sSiteFolder) + " can't be written";
            moved = false;
        } else {
            moved = Finish(batch, result);
        }
    }
    const CString failure = result.strMessage;
    Describe(targetSite, result);
    if (!moved)
        result.strMessage = failure + ". " + result.strMessage;
    if (!pending.strMessage.IsEmpty())
        result.strMessage = pending.strMessage + ". " + result.strMessage;
    result.bJournalSetAside = pending.bJournalSetAside;
    return moved;
}

void COrderMove::Describe(const CString& target, Result& result) const {
    CString text = CountOfOrders(result.nMoved) + " moved from " + m_sSourceSite + " to " + target;
    if (result.nStayed > 0)
        text +=
            ". " + CountOfOrders(result.nStayed) + " already in " + target + " stayed in " + m_sSourceSite;
    if (result.nFailed > 0)
        text += ". " + CountOfOrders(result.nFailed) + " could not be copied and stayed in " + m_sSourceSite;
    result.strMessage = text;
    g_Log.AddLine(text);
}

std::vector<long> COrderMove::OrdersOlderThan(CDBAccess& source, long ageCode, const COleDateTime& now) {
    std::vector<long> orders;
    // Only the ages the automatic move offers: the list's other date codes are ranges, not ages.
    if (!(ageCode >= 32 && ageCode <= 36) && ageCode != 40 && ageCode != 41)
        return orders;
    const std::optional<OrderListCriteria::StoredRange> range =
        OrderListCriteria::DateRange(ageCode, now, now, now);
    if (!range)
        return orders;
    std::vector<CStringArray> rows;
    // An empty date is no date: such an order is never old.
    if (!source.QueryRowsBound("SELECT nOrderSeq FROM TOrder WHERE sCheckoutDate <> '' AND sCheckoutDate < ? "
                               "AND (nState IS NULL OR nState <> 1) ORDER BY nOrderSeq",
                               {range->strBefore.str()}, rows))
        return orders;
    for (const CStringArray& row : rows)
        orders.push_back(std::atol(row[0].GetString()));
    return orders;
}

bool COrderMove::IsCheckDue(const CString& lastCheck, long days, const CTime& now) {
    CTime last;
    if (lastCheck.IsEmpty() || !ParseTimeStamp(lastCheck, last))
        return true;
    return (now - last).GetTotalSeconds() >= static_cast<std::time_t>(std::max(days, 1L)) * 86400;
}
