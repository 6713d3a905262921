// Every line of a native file keeps its money to the penny: the stored lines, the order's totals
// and the printed invoice (read back from the PDF) agree with what the file says, whatever the
// line's rate, the price's tax basis and the import's "Split VAT out" choice.
#include "NativeImportFixture.h"

#include "../orders/WendleOrdersTestSupport.h"
#include "Common/Files/DocumentPrinting.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using vqtest::DelimitedText;
using vqtest::ExportRow;

const std::vector<std::string> kPenniesColumns = {"Order ID",   "Invoice Customer", "Item ID",
                                                  "SKU",        "Item title",       "Item quantity",
                                                  "Item price", "VAT rate",         "Grand total"};

// One file line: its rate (negative: the file gives none), quantity and price in pence.
struct FileLine {
    double rate;
    long quantity;
    long pence;
};

// How the import is set up: prices with or without their tax, and "Split VAT out at 20" ticked.
struct ImportMode {
    const char* name;
    bool exclusive;
    bool split;
};

const ImportMode kModes[] = {{"I", false, true}, {"J", false, false}, {"E", true, true}, {"F", true, false}};
const double kRates[] = {0, 5, 20, -1};
const struct {
    long quantity;
    long pence;
} kPrices[] = {{1, 499}, {2, 600}, {3, 799}, {1, 995}, {3, 995}, {2, 499}};

// What the file means for a line, in pence: its rate, its net and its tax. A tax-inclusive price
// holds the tax; the tax of the rest is its rate of the net. The split of a tax-inclusive price
// may fall either side of a half penny, so it comes back unrounded.
struct Meant {
    double rate;
    long gross; // what the customer pays for the line
    double tax; // exact, before rounding to the penny
};

Meant MeantBy(const FileLine& line, const ImportMode& mode) {
    const double rate = line.rate >= 0 ? line.rate : mode.split ? 20.0 : 0.0;
    const long amount = line.quantity * line.pence;
    if (mode.exclusive) {
        const double tax = amount * rate / 100;
        return {rate, amount + std::lround(tax), tax};
    }
    return {rate, amount, amount - amount * 100 / (100 + rate)};
}

long Pence(const CString& money) {
    return std::lround(AfxAtof(money) * 100);
}

std::string Pounds(long pence) {
    char text[32];
    std::snprintf(text, sizeof text, "\xC2\xA3%ld.%02ld", pence / 100, pence % 100);
    return text;
}

class NativeImportPenniesTest : public vqtest::NativeImportFileTest {
protected:
    void SetUp() override {
        NativeImportFileTest::SetUp();
        vqtest::ResetOrderWindowGlobals();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", 1);
        InstallOrderDocumentEngine();
        std::filesystem::create_directories(Path("tmp"));
        env.Set("TMPDIR", Path("tmp"));
        CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                                   Path("printed").c_str());
        std::filesystem::copy(
            std::string(VQ_FIXTURES_FOLDER) + "/../../Templates/", ProgramFolder() + "/Templates",
            std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        SetOrderDocumentService(nullptr);
        window.reset();
        vqtest::ResetOrderWindowGlobals();
        NativeImportFileTest::TearDown();
    }

    // The invoices of every order, from our own template, through the real renderer: the text of
    // each order's page, by its number.
    std::map<std::string, std::string> PrintedInvoices() {
        window = std::make_unique<CWendleOrdersDlg>();
        window->LoadSettings(0);
        window->SetSilent(true);
        const CString seqs = Value("SELECT group_concat(nOrderSeq) FROM TOrder");
        window->SetOrderIdsToProcess(seqs);
        window->SetOrdersToProcess(AfxAtol(Value("SELECT count(*) FROM TOrder")));
        vqtest::ChangeDocumentOptions(*window, [](COrderDocumentOptions& documents) {
            documents.InvoiceOptions.m_strTemplate = documents.InvoiceOptions.m_strDefaultTemplate;
            documents.InvoiceOptions.m_strPrinter.Empty();
            documents.InvoiceOptions.m_bUseReprint = false;
        });
        window->PrintInvoices();
        std::map<std::string, std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(Path("printed"))) {
            if (const char* keep = std::getenv("VQ_KEEP_DOCUMENTS"))
                std::filesystem::copy_file(entry.path(),
                                           std::string(keep) + "/" + entry.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
            const vqtest::ProgramResult result =
                vqtest::RunProgram({"pdftotext", "-layout", "-enc", "UTF-8", entry.path().string(), "-"});
            EXPECT_EQ(result.exitCode, 0) << result.output;
            size_t start = 0;
            while (start < result.output.size()) {
                size_t end = result.output.find('\f', start);
                if (end == std::string::npos)
                    end = result.output.size();
                const std::string page = result.output.substr(start, end - start);
                std::smatch number;
                if (std::regex_search(page, number, std::regex("Order no\\.\\s+([IJEF][0-9]+)\\b")))
                    pages[number[1]] += page;
                start = end + 1;
            }
        }
        return pages;
    }

    std::unique_ptr<CWendleOrdersDlg> window;
    vqtest::ScopedEnv env;
};

// Every rate (none included) under every mode, each line an order of its own, and one order per
// mode holding a line of each rate.
TEST_F(NativeImportPenniesTest, EveryLineTotalAndInvoiceFigureIsTheFilesToThePenny) {
    struct FileOrder {
        std::string id;
        const ImportMode* mode;
        std::vector<FileLine> lines;
    };
    std::vector<FileOrder> orders;
    for (const ImportMode& mode : kModes) {
        int n = 0;
        for (double rate : kRates)
            for (const auto& price : kPrices)
                orders.push_back(
                    {mode.name + std::to_string(++n), &mode, {{rate, price.quantity, price.pence}}});
        orders.push_back({mode.name + std::string("99"), &mode, {}});
        for (size_t i = 0; i < std::size(kRates); ++i)
            orders.back().lines.push_back({kRates[i], kPrices[i + 2].quantity, kPrices[i + 2].pence});
    }

    for (const ImportMode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        std::vector<ExportRow> rows;
        for (const FileOrder& order : orders) {
            if (order.mode != &mode)
                continue;
            long grand = 0;
            for (const FileLine& line : order.lines)
                grand += MeantBy(line, mode).gross;
            int k = 0;
            for (const FileLine& line : order.lines) {
                const std::string sku = order.id + "-" + std::to_string(++k);
                rows.push_back({{"Order ID", order.id},
                                {"Invoice Customer", "Zoë Brontë"},
                                {"Item ID", sku},
                                {"SKU", sku},
                                {"Item title", "Book " + sku},
                                {"Item quantity", std::to_string(line.quantity)},
                                {"Item price", Pounds(line.pence).substr(2)},
                                {"VAT rate", line.rate < 0 ? std::string() : std::to_string(line.rate)},
                                {"Grand total", Pounds(grand).substr(2)}});
            }
        }
        SetOption("NativeVATExclusive", mode.exclusive ? 1 : 0);
        Settings settings;
        settings.vatPercentage = mode.split ? 20.0 : 0.0;
        const auto result =
            Run(WriteFile(std::string(mode.name) + ".csv", DelimitedText(kPenniesColumns, rows)), settings);
        ASSERT_TRUE(result.ok);
    }

    const std::map<std::string, std::string> pages = PrintedInvoices();
    for (const FileOrder& order : orders) {
        SCOPED_TRACE(order.id);
        long net = 0, tax = 0, gross = 0;
        int k = 0;
        for (const FileLine& line : order.lines) {
            const std::string sku = order.id + "-" + std::to_string(++k);
            SCOPED_TRACE(sku + " rate " + std::to_string(line.rate) + ", " + std::to_string(line.quantity) +
                         " x " + Pounds(line.pence));
            const Meant meant = MeantBy(line, *order.mode);
            const long lineNet = Pence(Line(order.id, sku, "dTotal"));
            const long lineTax = Pence(Line(order.id, sku, "dTax"));
            EXPECT_DOUBLE_EQ(AfxAtof(Line(order.id, sku, "dVAT")), meant.rate);
            EXPECT_EQ(lineNet + lineTax, meant.gross) << "net " << lineNet << " tax " << lineTax;
            EXPECT_LE(std::abs(lineTax - meant.tax), 0.5) << "the tax rounded to the penny";
            net += lineNet;
            tax += lineTax;
            gross += meant.gross;
        }
        EXPECT_EQ(Pence(Order(order.id, "dSubTotal")), net);
        EXPECT_EQ(Pence(Order(order.id, "dSubTotalTax")), tax);
        EXPECT_EQ(Pence(Order(order.id, "dTotalTax")), tax);
        EXPECT_EQ(Pence(Order(order.id, "dGrandTotal")), gross) << "the file's grand total";

        const auto page = pages.find(order.id);
        ASSERT_NE(page, pages.end()) << "no invoice page";
        const std::string& text = page->second;
        auto printed = [&](const std::string& label, long pence) {
            return std::regex_search(text, std::regex("(^|\\s)" + label + " +" + Pounds(pence) + "(\\s|$)"));
        };
        EXPECT_TRUE(printed("Total Sales", net)) << text;
        EXPECT_TRUE(printed("Tax", tax)) << text;
        EXPECT_TRUE(printed("Total", gross)) << text;
        if (order.lines.size() == 1) {
            EXPECT_NE(text.find(" " + Pounds(net) + "\n"), std::string::npos) << "the line's cost\n" << text;
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
