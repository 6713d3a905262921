// How the channel file imports grow with the file: an eBay sales-record file and an X-Cart export
// of N orders (two lines each, a trailer on the eBay file as the selling tools write it) and a
// native file of the same orders, each imported through its importer as the scheduler builds it,
// into a fresh site of its own, at 10,000 orders and at N. Every import runs in a program of its own
// (this one started again), so that its peak memory (its own VmHWM) is its alone; the parent only
// writes the files.
// Usage: bench_channel_import [orders]   (BENCH_LOG=1: each import's first run-log lines on stderr)
#include "BenchSupport.h"
#include "EbayRecordRows.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/EbayImport.h"
#include "Main/channels/InstallChannels.h"
#include "Main/channels/XCartImport.h"
#include "Main/import/NativeImport.h"
#include "Main/import/NativeOrderFile.h"
#include "Main/import/OrderImporters.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Sizes BenchOrder::lines and sets the number of stored lines each import must show: 20,000 for
// 10,000 orders.
constexpr int kLinesPerOrder = 2;
// Products repeat after this many, so with two lines an order, orders 1 and 2501 sell the same
// two.
constexpr long kSkus = 5000;
// Both the baseline that growth is measured against and the smallest order count the command line
// accepts.
constexpr long kSmallRun = 10000;
// The most the time per order may rise between the small run and the full one; 1.0 would be
// perfectly linear growth.
constexpr double kGrowthTarget = 1.5;
// The most a channel's peak memory may be, as a multiple of the native import's peak at the full
// size.
constexpr double kMemoryTarget = 2.0;
constexpr const char* kPound = "\xC2\xA3";

// The numeric value passes to the child as text, and Native must stay first in kChannels because
// main reads column 0 of its results as the reference.
enum class Channel { Native, Ebay, XCart };
constexpr Channel kChannels[] = {Channel::Native, Channel::Ebay, Channel::XCart};

const char* NameOf(Channel channel) {
    switch (channel) {
    case Channel::Native:
        return "native";
    case Channel::Ebay:
        return "eBay";
    case Channel::XCart:
        return "X-Cart";
    }
    return "";
}

// Two decimals always, so 6.5 is written as 6.50.
std::string Money(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// What every file says of order n and its two lines.
struct BenchOrder {
    std::string number, buyer, name, phone, email, street, flat, postCode, deliveryName, deliveryStreet,
        deliveryPostCode;
    struct Line {
        std::string itemId, title, sku;
        long quantity;
        double price;
    };
    Line lines[kLinesPerOrder];
    double subTotal = 0, postage = 3.95;
};

// Depends on n alone, so all three channel files describe the same orders. Order 1 sells 2 of
// product 2 at 6.50 and 3 of product 3 at 7.50: subtotal 35.50, and 39.45 with postage.
BenchOrder MakeOrder(long n) {
    BenchOrder order;
    order.number = std::to_string(n);
    order.buyer = "buyer" + order.number;
    order.name = "Alice Buyer " + order.number;
    // The sum lies between 100000 and 999999, so the number has six digits for any order.
    order.phone = "01632 " + std::to_string(100000 + n % 900000);
    order.email = "alice" + order.number + "@example.com";
    order.street = std::to_string(1 + n % 200) + " High Street";
    order.flat = "Flat " + std::to_string(1 + n % 9);
    order.postCode = "CT" + std::to_string(1 + n % 20) + " " + std::to_string(n % 10) + "AB";
    order.deliveryName = "Bob Receiver " + order.number;
    order.deliveryStreet = std::to_string(1 + n % 300) + " Low Road";
    order.deliveryPostCode = "ME" + std::to_string(1 + n % 20) + " " + std::to_string(n % 10) + "XY";
    for (int i = 0; i < kLinesPerOrder; ++i) {
        // Numbers the lines of all orders in one sequence and wraps it at kSkus: order 2499 takes
        // products 4998 and 4999, order 2500 takes 0 and 1.
        const long product = (n * kLinesPerOrder + i) % kSkus;
        BenchOrder::Line& line = order.lines[i];
        line.itemId = std::to_string(100000 + product);
        line.title = "Garden widget model " + std::to_string(product);
        line.sku = "SKU-" + std::to_string(product);
        line.quantity = 1 + (n + i) % 3;
        // Prices run from 4.50 to 23.50 in whole steps. Halves are exact in binary, so the
        // subtotal gathers no rounding error.
        line.price = 4.5 + product % 20;
        order.subTotal += line.quantity * line.price;
    }
    return order;
}

void WriteNativeFile(const std::string& path, long orders) {
    std::ofstream file(path, std::ios::binary);
    CNativeOrderFileWriter writer(file, 0);
    writer.WriteHeader();
    for (long n = 1; n <= orders; ++n) {
        const BenchOrder o = MakeOrder(n);
        // Built new for each order, so no line or field carries over from the one before.
        NativeFileOrder order;
        order.orderId = o.number;
        order.salesNumber = o.number;
        order.paymentMethod = "PayPal";
        order.shippingMethod = "Royal Mail";
        order.orderDate = "05/03/2026 10:00";
        order.paymentDate = "06/03/2026 10:05";
        order.invoice.name = o.name;
        order.invoice.telephone = o.phone;
        order.invoice.email = o.email;
        order.invoice.address1 = o.street;
        order.invoice.address2 = o.flat;
        order.invoice.county = "Kent";
        order.invoice.postCode = o.postCode;
        order.invoice.country = "United Kingdom";
        order.delivery.name = o.deliveryName;
        order.delivery.address1 = o.deliveryStreet;
        order.delivery.postCode = o.deliveryPostCode;
        order.delivery.country = "United Kingdom";
        for (const BenchOrder::Line& l : o.lines) {
            NativeFileLine line;
            line.itemId = l.itemId;
            line.title = l.title;
            line.sku = l.sku;
            line.quantity = l.quantity;
            line.price = l.price;
            order.lines.push_back(line);
        }
        order.subTotal = o.subTotal;
        order.postage = o.postage;
        // The same sum the eBay and X-Cart files give as their total, which keeps the three files
        // comparable.
        order.grandTotal = o.subTotal + o.postage;
        writer.WriteOrder(order);
    }
}

// The UK selling tools' sales-record file: the header, one line per item (the second without the
// buyer's name, as the tools write a purchase's later items), and the trailer.
void WriteEbayFile(const std::string& path, long orders) {
    std::ofstream file(path, std::ios::binary);
    // The heading comes from the importer's own class, so the bench keeps no second copy of the
    // column names.
    file << CEbayImport::SalesRecordHeader(',').GetString() << "\r\n";
    for (long n = 1; n <= orders; ++n) {
        const BenchOrder o = MakeOrder(n);
        // The total covers the whole order and is repeated on both of its lines; it is not a line
        // amount.
        const std::string total = kPound + Money(o.subTotal + o.postage);
        for (int i = 0; i < kLinesPerOrder; ++i) {
            const BenchOrder::Line& l = o.lines[i];
            // The last field differs on each line, such as T7-1 and T7-2 for order 7, while the
            // order number ties the two together.
            file << EbayRecordLine({o.number, o.buyer, i == 0 ? o.name : std::string(), o.phone, o.email,
                                    o.street, o.flat, o.postCode, l.itemId, l.title, l.sku,
                                    std::to_string(l.quantity), kPound + Money(l.price), kPound + Money(o.postage),
                                    total, "T" + o.number + "-" + std::to_string(i + 1)})
                 << "\r\n";
        }
    }
    // The trailer counts orders, not item lines: a file of 10,000 orders says 10,000 although it
    // holds 20,000 lines.
    file << "\r\n"
         << orders << " record(s) downloaded,from 01-Mar-26 to 10-Mar-26\r\n"
         << std::string(35, ';') << "\r\nSeller ID: bench seller\r\n";
}

// The X-Cart export in its newest layout (54 columns), without a header row; one row per product.
void WriteXCartFile(const std::string& path, long orders) {
    std::ofstream file(path, std::ios::binary);
    for (long n = 1; n <= orders; ++n) {
        const BenchOrder o = MakeOrder(n);
        // A sixth of a total that includes 20% tax is the tax: 120.00 holds 20.00.
        const double tax = (o.subTotal + o.postage) / 6;
        // Both rows repeat the order's own fields; only the item, SKU, title, price and quantity
        // change between them.
        for (const BenchOrder::Line& l : o.lines) {
            // Position alone gives a field its meaning, as there is no header row, so the empty
            // strings must stay to hold their columns. The values are joined without quoting and
            // therefore must hold no comma.
            const std::string fields[] = {o.number,
                                          l.itemId,
                                          l.sku,
                                          l.title,
                                          "",
                                          Money(l.price),
                                          std::to_string(l.quantity),
                                          o.buyer,
                                          Money(o.subTotal + o.postage),
                                          "",
                                          "",
                                          "",
                                          "",
                                          "Royal Mail",
                                          "",
                                          Money(o.postage),
                                          Money(tax),
                                          "05/03/2026 10:00",
                                          "P",
                                          "PayPal",
                                          "",
                                          "Call first",
                                          "Side door",
                                          "Thanks",
                                          "",
                                          "",
                                          "Alice",
                                          "Buyer " + o.number,
                                          "",
                                          "Mrs",
                                          "Alice",
                                          "Buyer " + o.number,
                                          o.street,
                                          o.flat,
                                          "Canterbury",
                                          "Kent",
                                          "GB",
                                          o.postCode,
                                          "",
                                          "Bob",
                                          "Receiver " + o.number,
                                          o.deliveryStreet,
                                          "",
                                          "Sandwich",
                                          "Kent",
                                          "GB",
                                          o.deliveryPostCode,
                                          o.phone,
                                          "",
                                          "",
                                          o.email,
                                          "",
                                          "",
                                          ""};
            // A field added or dropped stops the build here instead of shifting the columns after
            // it.
            static_assert(std::size(fields) == 54);
            std::string line;
            // Comparing addresses finds the first element, the one field that gets no comma before
            // it.
            for (const std::string& field : fields)
                line += (&field == fields ? "" : ",") + field;
            file << line << "\r\n";
        }
    }
}

// Starts the bench again as the child of one import.
constexpr const char* kChildSwitch = "--import-child";

// Crosses the pipe as raw bytes, so it must stay trivially copyable, without strings or pointers.
// Both ends run the same executable and so agree on its layout. The zero defaults also serve as
// the result of a failed run.
struct RunResult {
    int ok = 0;
    long imported = 0;
    long orders = 0;
    long lines = 0;
    double seconds = 0;
    // The child's own VmHWM as its import ends: wait4's ru_maxrss would add what it was forked with.
    long peakKB = 0;
    // A plain array because a std::string would send only a pointer into the child's memory.
    char error[200] = {};
};

// In the child: a site of its own, the file through the importer, the rows counted.
RunResult ImportInChild(const std::string& base, Channel channel, const std::string& file, long orders) {
    RunResult result;
    // A database error is caught and travels back as text. Another exception would end the child
    // with a bad status, which RunChild turns into an empty result.
    try {
        SetStorefrontVersion(30, true);
        g_Log.SetSilent(true);
        // Channel and order count together make the site name unique, such as "Bench eBay 10000",
        // so no import finds rows of another.
        const std::string site = std::string("Bench ") + NameOf(channel) + " " + std::to_string(orders);
        const CSiteSession session = MakeSite(base, site.c_str());
        // MakeSite's own scope ended when it returned, so the site is made current again before
        // the connection and the importer are built.
        CSiteSession::ScopedCurrent current(session);
        std::unique_ptr<COrderImport> importer;
        CDBAccess db(true);
        // The native importer is built directly and shares this connection; the two channels come
        // from the factory by order type.
        if (channel == Channel::Native) {
            importer = std::make_unique<CNativeImport>(false, "GBP", 0, 0, site.c_str(), false, false,
                                                       CString(), file.c_str(), false, false, 0.0, false,
                                                       nullptr, nullptr, false, kPound, false, false, &db);
            // The scheduler's default date setting: day first.
            static_cast<CNativeImport&>(*importer).SetDateLayout(CNativeImport::DateLayoutFromSetting(0));
        } else {
            // Must run before MakeOrderImporter, whose null answer is taken below to mean that the
            // channel has no importer.
            InstallChannels();
            OrderImporterValues values;
            values.importCurrency = kPound;
            values.taxModel = 0;
            values.settingsNumber = 0;
            values.site = site.c_str();
            values.fileName = file.c_str();
            CString invoice;
            values.nextInvoiceNumber = &invoice;
            importer = MakeOrderImporter(
                channel == Channel::Ebay ? CEbayImport::kOrderType : CXCartImport::kOrderType, values);
            if (!importer)
                throw CDBException(AFX_SQL_ERROR, "no importer installed for the channel");
        }
        importer->SetSalesName("Orders");
        CStringArray log;
        CMemoryListBox box;
        // Filled only when BENCH_LOG is set. Declared outside the if so that the redirection lasts
        // through the import, and after log and box so that it ends before they are destroyed.
        std::optional<CLogFile::ScopedListBox> toBox;
        std::optional<CLogFile::ScopedToMemory> toMemory;
        if (std::getenv("BENCH_LOG")) {
            toBox.emplace(g_Log, &box);
            toMemory.emplace(g_Log, log);
        }
        // The clock starts once site and importer are ready, so their making is not part of the
        // time.
        const auto start = std::chrono::steady_clock::now();
        result.ok = importer->Import(result.imported) ? 1 : 0;
        // Without BENCH_LOG nothing is gathered in log, and the loop prints nothing.
        for (int i = 0; i < log.GetSize() && i < 60; ++i)
            std::fprintf(stderr, "%s\n", log[i].GetString());
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counted in the database rather than taken from the importer, so main can hold the
        // importer's own figure against what was stored. The site was new, so both counts started
        // at zero.
        result.orders = db.QueryLong("select count(*) from TOrder");
        result.lines = db.QueryLong("select count(*) from TOrderLine");
    } catch (const CDBException& e) {
        // A longer message is cut to 199 characters and is still terminated.
        std::snprintf(result.error, sizeof result.error, "%s%s", e.m_strError.GetString(),
                      e.m_strStateNativeOrigin.GetString());
    }
    return result;
}

// Keeps the zeros when the run fails, which main then reports as not landed.
struct Measured {
    RunResult run;
    long peakKB = 0;
};

// Forks, starts this executable again in the child, reads one RunResult from the pipe and then
// reaps the child. A failure on the way gives an all-zero result rather than an exception.
Measured RunChild(const std::string& base, Channel channel, const std::string& file, long orders) {
    Measured measured;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return measured;
    // A program of its own: a forked child's peak counts the bench's pages it was forked with.
    const std::string channelText = std::to_string(static_cast<int>(channel));
    const std::string ordersText = std::to_string(orders);
    // The descriptor's number is enough for the new program: pipe sets no close-on-exec flag, so
    // the write end stays open across execl.
    const std::string pipeText = std::to_string(pipeEnds[1]);
    // Empties the output buffers before fork, so the child's copy holds no pending text that could
    // be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // Seven arguments, counting the program name, in the order ChildMain reads them; main
        // recognises a child by that count and the switch, so the three must change together.
        execl("/proc/self/exe", "bench_channel_import", kChildSwitch, base.c_str(), channelText.c_str(),
              file.c_str(), ordersText.c_str(), pipeText.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
        // parent, and the non-zero code makes the parent discard the result.
        _exit(127);
    }
    // The parent must give up its own write end, or a child that dies without writing would leave
    // the read below waiting for ever.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return measured;
    }
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&measured.run);
    // A read may return part of the structure, so the bytes are gathered until it is whole. Zero
    // means the child closed its end, a negative count an error, and both stop the loop.
    while (got < sizeof measured.run) {
        const ssize_t count = read(pipeEnds[0], bytes + got, sizeof measured.run - got);
        if (count <= 0)
            break;
        got += static_cast<size_t>(count);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The bytes went straight into measured.run, so a partial or failed result has to be wiped
    // before it can be mistaken for figures.
    if (got != sizeof measured.run || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        measured.run = RunResult();
    measured.peakKB = measured.run.peakKB;
    return measured;
}

// The child: one import, its result and its own peak written to the pipe.
int ChildMain(char** argv) {
    const std::string base = argv[2];
    const auto channel = static_cast<Channel>(std::atoi(argv[3]));
    const std::string file = argv[4];
    const long orders = std::atol(argv[5]);
    const int pipeEnd = std::atoi(argv[6]);
    RunResult result = ImportInChild(base, channel, file, orders);
    // VmHWM is a high-water mark: it still shows the import's peak although importer and
    // connection are already destroyed. It covers the making of the site as well.
    result.peakKB = PeakKB();
    const ssize_t written = write(pipeEnd, &result, sizeof result);
    // A short write gives exit code 1, so the parent drops the result.
    return written == static_cast<ssize_t>(sizeof result) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Tested before the order count is read, because atol would turn the switch into 0 and end the
    // child with the usage text.
    if (argc == 7 && std::strcmp(argv[1], kChildSwitch) == 0)
        return ChildMain(argv);
    const long orders = argc > 1 ? std::atol(argv[1]) : 100000;
    // Text that is no number reads as 0 and ends here too. Exactly 10,000 is accepted and runs the
    // same size twice.
    if (orders < kSmallRun) {
        std::fprintf(stderr, "usage: %s [orders, at least %ld]\n", argv[0], kSmallRun);
        return 2;
    }
    // Comes before the first child is started: it sets the environment variables that keep the
    // bench away from the user's own data, and the children inherit them.
    const std::string base = MakeBenchFolder();
    if (base.empty())
        return 2;
    const std::string work = base + "/work";
    std::filesystem::create_directories(work);

    const long sizes[] = {kSmallRun, orders};
    // The first index is the size (0 for the small run, 1 for the full one), the second the
    // channel in the order of kChannels.
    Measured results[2][3];
    bool landed = true;
    for (int s = 0; s < 2; ++s) {
        const long count = sizes[s];
        for (int c = 0; c < 3; ++c) {
            const Channel channel = kChannels[c];
            // X-Cart takes its order prefix from the file's name: "xcart" matches no mapping.
            const std::string file = work + "/" +
                                     (channel == Channel::Native ? "native"
                                      : channel == Channel::Ebay ? "sales"
                                                                 : "xcart") +
                                     std::to_string(count) + ".csv";
            if (channel == Channel::Native)
                WriteNativeFile(file, count);
            else if (channel == Channel::Ebay)
                WriteEbayFile(file, count);
            else
                WriteXCartFile(file, count);
            // With an error code, a file that cannot be measured or removed does not throw and
            // stop the bench.
            std::error_code error;
            const auto bytes = std::filesystem::file_size(file, error);
            Measured& m = results[s][c];
            m = RunChild(base, channel, file, count);
            // Each file goes as soon as its import ends, so only one lies on the disk at a time.
            std::filesystem::remove(file, error);
            // Success takes four agreeing signs: the importer's answer, its own count, and the
            // orders and lines in the tables. At 10,000 orders these must be 10,000, 10,000 and
            // 20,000.
            const bool whole = m.run.ok && m.run.imported == count && m.run.orders == count &&
                               m.run.lines == count * kLinesPerOrder;
            std::printf(
                "%-7s %7ld orders (%5.1f MB file): %7.2f s, %6.1f us/order, peak %6.1f MB, %ld orders "
                "and %ld lines stored%s%s\n",
                NameOf(channel), count, bytes / 1048576.0, m.run.seconds, m.run.seconds * 1e6 / count,
                m.peakKB / 1024.0, m.run.orders, m.run.lines, whole ? "" : "  NOT ALL LANDED ", m.run.error);
            // Shows each result as it comes, even when the output goes to a file or pipe and is
            // buffered.
            std::fflush(stdout);
            landed = landed && whole;
        }
    }

    // One import that stored too little fails the whole bench, whatever the ratios say.
    bool met = landed;
    std::printf("\n%-8s %10s %10s %22s %12s %20s\n", "channel", "seconds", "us/order", "per order vs 10,000",
                "peak MB", "peak vs native");
    // The full-size native run is the divisor for the memory column; when it failed this is 0, and
    // no channel can meet the memory target.
    const double nativePeak = results[1][0].peakKB;
    for (int c = 0; c < 3; ++c) {
        const Measured& small = results[0][c];
        const Measured& full = results[1][c];
        // Ratio of times per order: 10,000 orders in 2 s are 200 us each, 100,000 in 25 s are 250
        // us each, so growth is 1.25 and within the target. Without a baseline time it is 0.
        const double growth =
            small.run.seconds > 0 ? (full.run.seconds / orders) / (small.run.seconds / kSmallRun) : 0;
        // A channel peaking at 150 MB against a native 100 MB gives 1.5.
        const double memory = nativePeak > 0 ? full.peakKB / nativePeak : 0;
        // Zero stands for "not measured", so it must not pass as a very good ratio.
        const bool growthMet = growth > 0 && growth <= kGrowthTarget;
        const bool memoryMet = memory > 0 && memory <= kMemoryTarget;
        // The native import is the measure the channels are held to.
        const bool reference = kChannels[c] == Channel::Native;
        // The native row shows its growth for comparison only, yet a native import that lost rows
        // still fails the bench through landed.
        if (!reference)
            met = met && growthMet && memoryMet;
        std::printf("%-8s %10.2f %10.1f %15.2f %-6s %12.1f %13.2f %-6s\n", NameOf(kChannels[c]),
                    full.run.seconds, full.run.seconds * 1e6 / orders, growth,
                    reference   ? ""
                    : growthMet ? "(met)"
                                : "(NOT)",
                    full.peakKB / 1024.0, memory,
                    reference   ? ""
                    : memoryMet ? "(met)"
                                : "(NOT)");
    }
    std::printf(
        "\ntargets for each channel: per order at %ld within %.1f times that at %ld; peak at most %.0f "
        "times the native import's; every order and line stored: %s\n",
        orders, kGrowthTarget, kSmallRun, kMemoryTarget, met ? "met" : "NOT met");
    std::error_code ignored;
    // Takes the sites, databases and settings of all the children with it, as each was made below
    // base.
    std::filesystem::remove_all(base, ignored);
    // 0 when all targets are met and 1 when one is missed; 2 is kept for wrong usage or a bench
    // folder that could not be made.
    return met ? 0 : 1;
}
