// How the order list fills from a site's database, and how long one settings save of 200 views
// takes. It fills a view of twelve order columns over a temporary site at 10,000 orders and at the
// full count and prints the seconds, the time per row and the peak memory after each; then it
// writes the user views file of 200 views over the delivered field catalogue. Targets: per-row time
// at the full count within 1.5 times that at 10,000, peak memory under 200 MB, the save under 1 s;
// the exit status is 1 when one is missed.
// Usage: bench_order_list [orders]   (default 200,000; run from the build tree)
#include "BenchSupport.h"
#include "Common/Database/DBAccess.h"
#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/orders/OrderListFill.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

// The columns of the view filled: what an order list usually shows.
const long kViewFieldIds[] = {1, 2, 5, 15, 22, 25, 39, 40, 55, 60, 47, 12};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Orders first+1 to last, each with its own customer and one line, committed each 1000.
void AddOrders(CDBAccess& db, long first, long last) {
    CDatabase& database = db.GetDatabase();
    database.BeginTrans();
    for (long i = first + 1; i <= last; ++i) {
        using Cell = CRecordset::Cell;
        const long long seq = i;
        char name[64], postcode[16], date[32], sales[32];
        std::snprintf(name, sizeof name, "Customer %ld O'Brien", i);
        std::snprintf(postcode, sizeof postcode, "AB%ld 1CD", i % 99);
        std::snprintf(date, sizeof date, "2026/%02ld/%02ld 10:%02ld", 1 + i % 12, 1 + i % 28, i % 60);
        std::snprintf(sales, sizeof sales, "S-%ld", i);
        if (!db.ExecuteBound(
                "INSERT INTO TCustomer (nCustSeq, sName, sPostCode, sEmail, nType) VALUES (?, ?, ?, ?, 0)",
                {Cell(seq), Cell(std::string(name)), Cell(std::string(postcode)),
                 Cell(std::string("buyer") + std::to_string(i) + "@example.com")}) ||
            !db.ExecuteBound(
                "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, sSalesNum, sOrderDate, "
                "sCheckoutDate, sPaymentMethod, nPaymentStatus, nShippedStatus, dGrandTotal, "
                "dWeight, sInvoiceNumber, nOrderType, nColourSeq) "
                "VALUES (?, ?, ?, ?, ?, ?, 'PayPal', ?, ?, ?, ?, ?, 6, -1)",
                {Cell(seq), Cell(seq), Cell(seq), Cell(std::string(sales)), Cell(std::string(date)),
                 Cell(std::string(date)), Cell(static_cast<long long>(i % 3 == 0 ? 10 : 6)),
                 Cell(static_cast<long long>(i % 2)), Cell(10.5 + i % 100), Cell(0.25 * (i % 8)),
                 Cell(std::string("INV") + std::to_string(i))}) ||
            !db.ExecuteBound(
                "INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sItemTitle, nQty, dPrice, dTotal) "
                "VALUES (?, ?, 'Blue mug', 1, 10.5, 10.5)",
                {Cell(seq), Cell(seq)}))
            std::exit(1);
        if (i % 1000 == 0) {
            database.CommitTrans();
            database.BeginTrans();
        }
    }
    database.CommitTrans();
}

// The delivered catalogue's fields, as the views reader makes them.
void LoadCatalogue(const std::string& path, CBaseWendleOrders& list) {
    CPrivateProfile catalogue(path.c_str(), false, true);
    for (int n = 1;; ++n) {
        CString section;
        section.Format("Field%d", n);
        int id = 0, sortType = 1, filterType = 1, fieldClass = 1, width = 100;
        CString name, sql;
        if (!catalogue.GetInt(section, "ID", id, 0))
            break;
        catalogue.GetString(section, "Name", name, "");
        catalogue.GetString(section, "FieldSQL", sql, "");
        catalogue.GetInt(section, "SortType", sortType, 1);
        catalogue.GetInt(section, "FilterType", filterType, 1);
        catalogue.GetInt(section, "Class", fieldClass, 1);
        catalogue.GetInt(section, "Width", width, 100);
        list.m_arrViewFields.push_back(new CViewField(id, name, sortType, width, sql, filterType, 1,
                                                      fieldClass, 0, false, false, width));
    }
}

void ShowView(CBaseWendleOrders& list, long view) {
    long place = 0;
    for (long id : kViewFieldIds) {
        for (CViewField* field : list.m_arrViewFields) {
            if (field->m_nID == id)
                field->m_nViewOrder[view] = ++place;
        }
    }
}

double Fill(CDBAccess& db, CBaseWendleOrders& list, long expected) {
    std::vector<std::unique_ptr<CListRowData>> rows;
    const auto start = std::chrono::steady_clock::now();
    if (!COrderListFill::Fill(db, list, 0, OrderListFilter(), rows) ||
        static_cast<long>(rows.size()) != expected) {
        std::fprintf(stderr, "the fill gave %zu rows of %ld\n", rows.size(), expected);
        std::exit(1);
    }
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    const long orders = argc > 1 ? std::atol(argv[1]) : 200000;
    if (orders <= 0) {
        std::fprintf(stderr, "usage: %s [orders]\n", argv[0]);
        return 2;
    }
    // The catalogue the build delivers beside the programs, this one among them.
    const std::string catalogue =
        std::filesystem::absolute(argv[0]).parent_path().string() + "/VQ_FennickOrderFields.ini";
    const std::string base = MakeBenchFolder();
    if (base.empty() || !std::filesystem::exists(catalogue)) {
        std::fprintf(stderr, "needs %s\n", catalogue.c_str());
        return 2;
    }
    int status = 0;
    try {
        SetStorefrontVersion(30, true);
        CSiteSession site = MakeSite(base, "Bench Shop");
        CSiteSession::ScopedCurrent current(site);
        CDBAccess db(site, true);

        CWendleOrdersDlg window;
        CBaseWendleOrders& list = window.GetOrderList();
        LoadCatalogue(catalogue, list);
        ShowView(list, 0);
        list.m_nNumViews = 1;

        const long small = std::min<long>(10000, orders);
        auto start = std::chrono::steady_clock::now();
        AddOrders(db, 0, small);
        std::printf("orders written: %ld in %.2f s\n", small, Seconds(start));
        const double smallSeconds = Fill(db, list, small);
        std::printf("fill %7ld rows: %7.3f s  %6.2f us/row  peak %6.1f MB\n", small, smallSeconds,
                    smallSeconds / small * 1e6, PeakMegabytes());
        if (orders > small) {
            start = std::chrono::steady_clock::now();
            AddOrders(db, small, orders);
            std::printf("orders written: %ld in %.2f s\n", orders - small, Seconds(start));
            const double fullSeconds = Fill(db, list, orders);
            std::printf("fill %7ld rows: %7.3f s  %6.2f us/row  peak %6.1f MB\n", orders, fullSeconds,
                        fullSeconds / orders * 1e6, PeakMegabytes());
            const double ratio = (fullSeconds / orders) / (smallSeconds / small);
            std::printf("per-row time at %ld / at %ld: %.2f (target at most 1.5)\n", orders, small, ratio);
            if (ratio > 1.5)
                status = 1;
        }
        const double peak = PeakMegabytes();
        std::printf("peak memory %.1f MB (target under 200 MB)\n", peak);
        if (peak >= 200)
            status = 1;

        // One settings save of 200 views: every field shown in every view with a name of its own.
        list.m_nNumViews = CBaseWendleOrders::kMaxViews;
        list.m_arrViewNames.RemoveAll();
        for (long view = 0; view < list.m_nNumViews; ++view) {
            CString name;
            name.Format("View %ld", view + 1);
            list.m_arrViewNames.Add(name);
            list.m_ViewRecords[view].ExportFile.Format("export%ld.csv", view + 1);
            long place = 0;
            for (CViewField* field : list.m_arrViewFields) {
                if ((field->m_nID + view) % 4 == 0) {
                    field->m_nViewOrder[view] = ++place;
                    field->m_strViewNames[view] = field->m_strName + " " + name;
                }
            }
        }
        list.m_bViewsChanged = true;
        start = std::chrono::steady_clock::now();
        window.SaveViewFiles();
        const double saveSeconds = Seconds(start);
        if (saveSeconds >= 1)
            status = 1;
        std::printf(
            "settings save of %ld views x %zu fields: %.3f s (target under 1 s), user file %ju bytes\n",
            list.m_nNumViews, list.m_arrViewFields.size(), saveSeconds,
            static_cast<uintmax_t>(
                std::filesystem::file_size(base + "/program/VQ_FennickOrderUsrFields.ini")));
    } catch (const CDBException& e) {
        std::fprintf(stderr, "database failure: %s\n", e.m_strError.GetString());
        status = 1;
    }
    std::filesystem::remove_all(base);
    if (status != 0)
        std::printf("a target was missed\n");
    return status;
}
