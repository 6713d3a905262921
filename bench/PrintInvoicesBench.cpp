// How long invoices take from the order database to PDF: N orders of a site of the run's own,
// printed into the print-to-folder setting's folder by the unattended invoice step, once with no
// job limit (one batch file, one print job) and once with 10 documents per job. Each run has a
// window of its own, so each counts its own renderer starts.
// Usage: bench_print_invoices [orders]   (default 500)
#include "BenchSupport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Print/RendererSession.h"
#include "Platform/Win/Process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kShop = "Bench Shop";

void Exec(CDBAccess& db, const CString& sql) {
    if (!db.Execute(sql))
        throw CDBException(AFX_SQL_ERROR, "a statement failed: " + sql);
}

// Each order: its buyer and its delivery address, two lines of the shop's products.
void AddOrders(long orders) {
    CDBAccess db(true);
    db.GetDatabase().BeginTrans();
    Exec(db, "DELETE FROM TCompany");
    Exec(db, "INSERT INTO TCompany (sCompany, sPhone) VALUES ('Wendle & Co', '0113 000')");
    for (long product = 1; product <= 20; ++product) {
        CString sql;
        sql.Format("INSERT INTO TProductMain (nID, sSKU, nCurrentStock) VALUES (%ld, 'SKU-%ld', 50)", product,
                   product);
        Exec(db, sql);
        sql.Format(
            "INSERT INTO TProductMinor (nID, sTitle, dPrice, sCurrency) VALUES (%ld, 'Garden widget %ld', "
            "%ld.5, 'GBP ')",
            product, product, 4 + product);
        Exec(db, sql);
    }
    for (long n = 1; n <= orders; ++n) {
        CString sql;
        sql.Format("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sAddress1, sAddress3, "
                   "sPostCode, sCountry) VALUES (%ld, 0, 0, 'Alice Buyer %ld', 'alice%ld@example.com', "
                   "'%ld High Street', 'Leeds', 'LS1 1AA', 'United Kingdom')",
                   2 * n, n, n, 1 + n % 200);
        Exec(db, sql);
        sql.Format("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sAddress1, sAddress3, sPostCode, "
                   "sCountry) VALUES (%ld, 1, 0, 'Bob Receiver %ld', '%ld Low Road', 'York', 'YO1 1AA', "
                   "'United Kingdom')",
                   2 * n + 1, n, 1 + n % 300);
        Exec(db, sql);
        sql.Format(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesNum, "
            "dSubTotal, dSubTotalTax, dTotalPnP, dGrandTotal, dTotalPaid, sPaymentMethod, nPaymentStatus, "
            "sOrderDate, sInvoiceNumber, sCurrency, sPostalService, nInvoiceStatus, nPackingListStatus) "
            "VALUES (%ld, %ld, %ld, 0, 'Bench', 'NB-%ld', 20, 4, 3.5, 27.5, 27.5, 'Card', 10, "
            "'2026/05/01 10:05', 'INV%ld', '\xA3', 'Royal Mail', 0, 0)",
            n, 2 * n, 2 * n + 1, n, n);
        Exec(db, sql);
        for (long line = 0; line < 2; ++line) {
            long product = 1 + (2 * n + line) % 20;
            sql.Format(
                "INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nProductSeq, "
                "nQty, dPrice, dTax, dTotal, nShipped) VALUES (%ld, %ld, 'Garden widget %ld', 'IT%ld', "
                "'SKU-%ld', %ld, %ld, 7.5, 1.5, 7.5, 0)",
                n, 2 * n + line, product, product, product, product, 1 + line);
            Exec(db, sql);
        }
    }
    db.GetDatabase().CommitTrans();
}

struct RunFigures {
    double seconds = 0;
    long starts = 0;
    long pdfs = 0;
    long pages = 0;
    long stamped = 0;
};

RunFigures PrintRun(const std::string& folder, const CString& orderIds, long perJob) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, folder.c_str());
    {
        CDBAccess db(true);
        Exec(db, "UPDATE TOrder SET nInvoiceStatus = 0, sInvoicePrintDate = ''");
    }
    RunFigures figures;
    const long startsBefore = GetRendererStartCount();
    auto start = std::chrono::steady_clock::now();
    {
        auto window = std::make_unique<CWendleOrdersDlg>();
        g_pOrdersWindow = window.get();
        window->SetSiteSettings({kShop, "", true});
        COrderDocumentOptions documents = window->GetDocumentOptions();
        documents.InvoiceOptions.m_bOutputToPrinterEnabled = perJob > 0;
        documents.InvoiceOptions.m_nOutputToPrinter = perJob;
        window->SetDocumentOptions(documents);
        window->SetOrderIdsToProcess(orderIds);
        window->AutoPrintInvoices();
        g_pOrdersWindow = nullptr;
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.starts = GetRendererStartCount() - startsBefore;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            ++figures.pdfs;
            std::string info;
            RunProgramForOutput("pdfinfo", {entry.path().string().c_str()}, 60000, info);
            size_t at = info.find("Pages:");
            if (at != std::string::npos)
                figures.pages += std::atol(info.c_str() + at + 6);
        }
    }
    CDBAccess db(true);
    figures.stamped = db.QueryLong("select count(*) from TOrder where nInvoiceStatus <> 0");
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    long orders = argc > 1 ? std::atol(argv[1]) : 500;
    if (orders < 1) {
        std::fprintf(stderr, "usage: %s [orders, at least 1]\n", argv[0]);
        return 2;
    }
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;

    int status = 0;
    try {
        SetStorefrontVersion(30, true);
        g_Log.SetSilent(true);
        const CSiteSession site = MakeSite(base, kShop);
        CSiteSession::ScopedCurrent current(site);
        fs::copy(VQ_TEMPLATES_SOURCE, base + "/program/Templates", fs::copy_options::recursive);
        InstallOrderDocumentEngine();
        AddOrders(orders);
        CString ids;
        for (long n = 1; n <= orders; ++n)
            ids.AppendFormat(n == 1 ? "%ld" : ",%ld", n);

        std::printf("%ld invoices into the print-to-folder setting's folder\n\n", orders);
        std::printf("%-28s %9s %12s %8s %6s %7s %8s\n", "run", "seconds", "s/document", "starts", "PDFs",
                    "pages", "stamped");
        struct Run {
            const char* name;
            const char* folder;
            long perJob;
        };
        for (const Run& run :
             {Run{"(a) no job limit", "printed-a", 0}, Run{"(b) 10 documents per job", "printed-b", 10}}) {
            RunFigures f = PrintRun(base + "/" + run.folder, ids, run.perJob);
            std::printf("%-28s %9.2f %12.3f %8ld %6ld %7ld %8ld\n", run.name, f.seconds, f.seconds / orders,
                        f.starts, f.pdfs, f.pages, f.stamped);
            if (f.stamped != orders || f.pdfs == 0)
                status = 1;
        }
        std::fflush(stdout);
    } catch (const CDBException& e) {
        std::fprintf(stderr, "failed: %s%s\n", e.m_strError.GetString(),
                     e.m_strStateNativeOrigin.GetString());
        status = 1;
    }
    if (status != 0)
        std::fprintf(stderr, "not every order was printed and stamped; the run's folder %s is kept\n",
                     base.c_str());
    else
        fs::remove_all(base);
    return status;
}
