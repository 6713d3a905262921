// Channel files that a buyer's text or a shop's export makes hard to read, through the scheduler's
// own import run into a real site database: fetched over FTP from a server on 127.0.0.1 where the
// order type fetches, else imported where the path names it. An order the file cannot give whole is
// refused by name, every other order goes in as it would without it, and the run fails, so the file
// stays on the server for a person to mend.
#include "ChannelImportFixture.h"
#include "ChannelReaderTable.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/channels/InstallChannels.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/OrderImporters.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vqtest::ExportRow;
using vqtest::FetchesOverFtp;
using vqtest::kReaders;
using vqtest::Reader;

class ChannelFileRunTest : public vqtest::ChannelImportTest, public ::testing::WithParamInterface<Reader> {
protected:
    void SetUp() override {
        ChannelImportTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "pyftpdlib is not installed";
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        fs::create_directories(Path("root/in"));
        InstallChannels();
        server = vqtest::StartFtpServer(Path("root"), Path("ftp.log"), "", 0);
    }
    void TearDown() override {
        server.reset();
        for (const Reader& reader : kReaders)
            SetOrderImporterMaker(reader.orderType, {});
        g_strImportedOrderIds.Empty();
        ChannelImportTest::TearDown();
    }

    std::string Key(int n) const {
        return std::string(GetParam().orderType == 13 ? "" : "K") + std::to_string(n);
    }
    ExportRow Row(int n, const ExportRow& changes = {}) const { return GetParam().row(Key(n), changes); }

    struct Outcome {
        std::vector<std::string> lines;
        // The file is still where the run found it: on the server, or at its path.
        bool fileKept = false;
    };

    // One scheduled run of a type of the reader's order type over the file; each run has a type of
    // its own, so that no failure of an earlier one holds the file back.
    Outcome RunScheduled(const std::string& text) {
        for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
            Exec(CString("delete from ") + table);
        const int orderType = GetParam().orderType;
        const bool ftp = FetchesOverFtp(orderType);
        const std::string path = ftp ? Path("root/in/orders.txt") : Path("orders.txt");
        vqtest::WriteWholeFile(path, text);
        CString source = path.c_str();
        if (ftp) {
            CString scrambled;
            ScrambleTextReversed("secret", scrambled);
            source.Format("#[1][127.0.0.1][1][orders][%s][20][%d][/in/*.txt]", scrambled.GetString(),
                          server->Port());
        }
        const CString name = CString("Run") + std::to_string(++m_runs).c_str();
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        EXPECT_GE(dlg.AddImportType(orderType, name, source, false), 0);
        CStringArray memory;
        {
            vqtest::FakeSleep noWait;
            CMemoryListBox box;
            CLogFile::ScopedListBox toBox(g_Log, &box);
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            dlg.SetUnattended(MakeSiteSession("My Shop"),
                              name + " [" + vqtest::kOrderTypeNames[orderType] + "]", false);
            dlg.RunAutoImport();
        }
        Outcome outcome;
        for (int i = 0; i < memory.GetSize(); ++i) {
            std::string line = memory[i].GetString();
            line.erase(0, line.find_first_not_of(' '));
            outcome.lines.push_back(line);
        }
        outcome.fileKept = fs::exists(path);
        std::error_code ignored;
        fs::remove_all(ProgramFolder() + "/FtpDownloads", ignored);
        return outcome;
    }

    // Each stored order in the order stored, as its order row, its two customers and its lines.
    std::vector<std::string> StoredWhole() {
        std::vector<std::string> orders;
        std::string last = "0";
        for (;;) {
            const std::string seq =
                Value(("select min(nOrderSeq) from TOrder where nOrderSeq > " + last).c_str()).GetString();
            if (seq.empty())
                return orders;
            const std::string where = "TOrder where nOrderSeq = " + seq;
            std::string order =
                ChannelImportTest::Row("sSalesNum|dSubTotal|dTotalPnP|dGrandTotal|sOrderDate", where);
            for (const char* customer : {"nInvoiceSeq", "nDeliverySeq"})
                order += " / " + ChannelImportTest::Row("sName|sAddress1|sPostCode|sCountry|sEmail|sTel",
                                                        std::string("TCustomer where nCustSeq = (select ") +
                                                            customer + " from " + where + ")");
            order += std::string(" / ") +
                     Value(("select group_concat(sSKU || ':' || nQty || ':' || printf('%.2f', dTotal), "
                            "';') from (select * from TOrderLine where nOrderSeq = " +
                            seq + " order by nOrderLineSeq)")
                               .c_str())
                         .GetString();
            orders.push_back(order);
            last = seq;
        }
    }

    static size_t Holding(const std::vector<std::string>& lines, const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    std::unique_ptr<vqtest::LoopbackServer> server;
    int m_runs = 0;
};

// A NUL in the first, a middle or the last column of the first, middle or last of five orders: that
// order is refused by name, the others are stored exactly as from the file without it, and the run
// fails with the file kept.
TEST_P(ChannelFileRunTest, ANulByteRefusesItsOrderAndNoOtherOrderIsLostOrChanged) {
    const Reader& reader = GetParam();
    std::vector<ExportRow> rows;
    for (int n = 1; n <= 5; ++n)
        rows.push_back(Row(n));
    const Outcome clean = RunScheduled(reader.file(rows));
    ASSERT_EQ(Holding(clean.lines, "Run Failed."), 0u) << Joined(clean.lines);
    const std::vector<std::string> whole = StoredWhole();
    ASSERT_EQ(whole.size(), 5u) << Joined(clean.lines);
    EXPECT_EQ(clean.fileKept, !FetchesOverFtp(reader.orderType)) << "a path named by the type is the user's";

    for (const std::string& column : reader.columns) {
        for (int order : {1, 3, 5}) {
            SCOPED_TRACE(column + " of order " + std::to_string(order));
            const ExportRow plain = Row(order);
            const std::string value =
                (plain.count(column) ? plain.at(column) : std::string("v")) + std::string(1, '\0') + "x";
            std::vector<ExportRow> damaged = rows;
            damaged[order - 1] = Row(order, {{column, value}});
            const std::string text = reader.file(damaged);
            ASSERT_NE(text.find('\0'), std::string::npos);
            const Outcome run = RunScheduled(text);

            std::vector<std::string> expected = whole;
            expected.erase(expected.begin() + (order - 1));
            EXPECT_EQ(StoredWhole(), expected) << Joined(run.lines);
            // A NUL in the order key shows in the line that names the order.
            const std::string key =
                column == reader.keyColumn ? value.substr(0, value.find('\0')) + "\\0x" : Key(order);
            EXPECT_EQ(Holding(run.lines, "Order " + key + " not imported - its field " + column +
                                             " holds a NUL character"),
                      1u)
                << Joined(run.lines);
            EXPECT_EQ(Holding(run.lines, "Run Failed."), 1u) << Joined(run.lines);
            EXPECT_EQ(Holding(run.lines, "has successfully been removed"), 0u);
            EXPECT_TRUE(run.fileKept);
        }
    }
}

// Rows of order 1, then order 2, then order 1 again: order 1 is refused by name rather than stored
// with its first rows only, order 2 goes in, and the run fails with the file kept.
TEST_P(ChannelFileRunTest, AnOrderWhoseRowsArePartedIsRefusedRatherThanCut) {
    const Reader& reader = GetParam();
    if (!reader.groups)
        GTEST_SKIP() << "each row is an order of its own";
    // The later row of order 1 is another of its lines; a row repeated as it was loses nothing.
    // (A text column: a word in a number column would refuse the order for that alone.)
    const ExportRow later = Row(1, {{reader.columns[1], "later"}});
    const Outcome run = RunScheduled(reader.file({Row(1), Row(2), later}));
    const std::vector<std::string> stored = StoredWhole();
    ASSERT_EQ(stored.size(), 1u) << Joined(run.lines);
    EXPECT_EQ(Holding(run.lines, "Order " + Key(1) + " not imported - its rows are not together in the file"),
              1u)
        << Joined(run.lines);
    EXPECT_EQ(Holding(run.lines, "Order " + Key(2) + " not imported"), 0u);
    EXPECT_EQ(Holding(run.lines, "Run Failed."), 1u) << Joined(run.lines);
    EXPECT_EQ(Holding(run.lines, "has successfully been removed"), 0u);
    EXPECT_TRUE(run.fileKept);

    // Put together, the same rows make one order; a group that only repeats rows already read (two
    // reports joined that both hold the order) is no fault.
    for (const std::vector<ExportRow>& rows :
         {std::vector<ExportRow>{Row(1), later, Row(2)}, std::vector<ExportRow>{Row(1), Row(2), Row(1)}}) {
        const Outcome mended = RunScheduled(reader.file(rows));
        EXPECT_EQ(Holding(mended.lines, "Run Failed."), 0u) << Joined(mended.lines);
        EXPECT_EQ(CountOf("TOrder"), "2");
        EXPECT_EQ(mended.fileKept, !FetchesOverFtp(reader.orderType));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ChannelFileRunTest, ::testing::ValuesIn(kReaders),
    [](const ::testing::TestParamInfo<Reader>& info) {
        std::string name = info.param.name;
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                   name.end());
        return name;
    });

} // namespace
