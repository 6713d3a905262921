// A scheduler killed inside an import leaves its work files (whole copies of the order file, with
// customers' names and addresses) where it was working; the next start removes them, for every
// importer. The import runs in a real child process through the scheduler's own import run and is
// killed with SIGKILL at a moment the test chooses; the start is the scheduler program's own.
#include "Automation/AutomationApp.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/channels/ChannelReaderTable.h"
#include "Main/channels/InstallChannels.h"
#include "Main/channels/RomanCartExportFiles.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Platform/Win/System.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A run list that stops the program for good at the first line holding a text, once it has said so
// in a file.
class CStoppingListBox : public CMemoryListBox {
public:
    CStoppingListBox(std::string stopAt, std::string marker)
        : m_stopAt(std::move(stopAt)), m_marker(std::move(marker)) {}
    int AddString(const CString& text) override {
        if (text.Find(m_stopAt.c_str()) >= 0) {
            vqtest::WriteWholeFile(m_marker, "stopped");
            for (;;)
                pause();
        }
        return CMemoryListBox::AddString(text);
    }

private:
    std::string m_stopAt;
    std::string m_marker;
};

} // namespace

// args: order type, order file, the log text to stop at, the file that tells the test it stopped.
VQ_CHILD(killed_import) {
    vqtest::ChildSite site;
    InstallChannels();
    const int orderType = std::stoi(args.at(0));
    CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, GetProgramFolder());
    if (dlg.AddImportType(orderType, "Killed", args.at(1).c_str(), false) < 0)
        return 2;
    vqtest::FakeSleep noWait;
    CStoppingListBox box(args.at(2), args.at(3));
    CLogFile::ScopedListBox toBox(g_Log, &box);
    dlg.SetUnattended(MakeSiteSession("My Shop"),
                      CString("Killed [") + vqtest::kOrderTypeNames[orderType] + "]", false);
    dlg.RunAutoImport();
    return 3; // the import ended without reaching the text
}

namespace {

class KilledImportTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        g_OrderTypeNameList.RemoveAll();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        // The native importer works in the temporary folder, the channel importers in the program folder.
        env.Set("TMPDIR", Path("tmp"));
        fs::create_directories(Path("tmp"));
    }
    void TearDown() override {
        g_OrderTypeNameList.RemoveAll();
        SiteDatabaseTest::TearDown();
    }

    // What an import made and did not take away: work files and scratch folders, here and in the
    // temporary folder.
    std::vector<std::string> WorkLeft() const {
        std::vector<std::string> left;
        for (const std::string& folder : {ProgramFolder(), Path("tmp")})
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("_dwd", 0) == 0 || name.rfind("_Import_", 0) == 0)
                    left.push_back(entry.path().string());
            }
        return left;
    }

    static bool WaitForFileOrEnd(const std::string& path, pid_t child) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(path)) {
            if (std::chrono::steady_clock::now() > deadline || waitpid(child, nullptr, WNOHANG) == child)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    vqtest::ScopedEnv env;
};

struct Importer {
    const char* name;
    int orderType;
    std::string file; // the text of its order file, or of the zip
    // What it logs once its first work files are made.
    const char* firstStep = "Removing blank lines";
};

TEST_F(KilledImportTest, AStartRemovesTheWorkFilesOfAnImportKilledAtAnyStep) {
    std::vector<Importer> importers;
    for (const vqtest::Reader& reader : vqtest::kReaders) {
        std::vector<vqtest::ExportRow> rows;
        for (int n = 1; n <= 3; ++n)
            rows.push_back(reader.row("K" + std::to_string(n), {}));
        // The native type that fetches nothing imports the same file where it lies.
        importers.push_back({reader.name, reader.orderType == 6 ? 0 : reader.orderType, reader.file(rows)});
    }
    const std::string zip = Path("romancart.zip");
    vqtest::MakeZip(
        zip, vqtest::Export(vqtest::OrdersFile({vqtest::ExportOrder("R1"), vqtest::ExportOrder("R2")}),
                            vqtest::LinesFile({vqtest::ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2"),
                                               vqtest::ExportLine("R2", "JUG-1", "Jug", "20.00", "1")}),
                            vqtest::CustomFile({vqtest::ExportField("R2", "Gift Message", "Hi")})));
    importers.push_back({"RomanCart", 5, vqtest::ReadWholeFile(zip), "Reading "});

    int run = 0;
    for (const Importer& importer : importers) {
        // After the work copy is made; after the rewritten file is made; while orders are written.
        for (const char* stop : {importer.firstStep, "Find file format", "Order added for"}) {
            SCOPED_TRACE(std::string(importer.name) + ", killed at \"" + stop + "\"");
            // Each run writes its orders anew.
            for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
                Exec(CString("delete from ") + table);
            const std::string file = Path("orders" + std::to_string(++run) + ".txt");
            vqtest::WriteWholeFile(file, importer.file);
            const std::string marker = Path("stopped" + std::to_string(run));
            const pid_t child =
                vqtest::StartChild("killed_import", {std::to_string(importer.orderType), file, stop, marker});
            ASSERT_GT(child, 0);
            ASSERT_TRUE(WaitForFileOrEnd(marker, child)) << "the import never reached the step";
            ASSERT_FALSE(WorkLeft().empty()) << "the kill lands while the work files are there";
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

            std::optional<std::vector<std::string>> leftAtStart;
            CAutomationApp app([&](CAutomationApp&, bool) { leftAtStart = WorkLeft(); });
            app.InitInstance();
            ASSERT_TRUE(leftAtStart.has_value());
            EXPECT_EQ(*leftAtStart, std::vector<std::string>{});
            EXPECT_EQ(app.ExitInstance(), 0);
        }
    }
}

} // namespace
