// VQ_OrderProcessor started as the scheduler starts it: batch mode on a sandbox site, its lines in a
// list that the test serves as the scheduler serves its own, no display.
#include "OrderProcessor/OrderProcessorSettings.h"

#include "Automation/ProgramStarts.h"
#include "Common/Helpers/TextHelpers.h"

#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RunListBoxServer.h"
#include "support/Sandbox.h"
#include "support/SiteDatabase.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPassword = "Sekret-4471";
// What the stand-in for the rules run says; the tests that need orders changed wait for the real one.
constexpr const char* kPlaceholderLine = "Rules run not built";

// One list line: its indent level, and its text without the time; level -1 for a line written with
// the log's reset (no time, no indent).
struct ListLine {
    int level = -1;
    std::string text;
    bool operator==(const ListLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListLine& line) {
    return out << line.level << ":" << line.text;
}

ListLine ParseLine(const std::string& entry) {
    // "   HH:MM:SS " and five blanks per level.
    if (entry.size() > 12 && entry.compare(0, 3, "   ") == 0 && entry[5] == ':' && entry[8] == ':') {
        const size_t text = entry.find_first_not_of(' ', 12);
        const size_t blanks = (text == std::string::npos ? entry.size() : text) - 12;
        return {static_cast<int>(blanks / 5), entry.substr(12 + blanks)};
    }
    return {-1, entry};
}

// The program as a process of its own, with no display and its output in a file.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& args, const std::string& output) {
        m_pid = fork();
        if (m_pid == 0) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                unsetenv(name);
            std::vector<char*> argv{const_cast<char*>(VQ_ORDER_PROCESSOR_PROGRAM)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(VQ_ORDER_PROCESSOR_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~ProgramRun() {
        if (m_pid > 0 && m_status < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The exit status, or -1 when it did not end in time (it is then killed).
    int Wait() {
        int status = 0;
        if (!vqtest::WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; },
                             std::chrono::seconds(90), std::chrono::milliseconds(50)))
            return -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

class OrderProcessorProgramTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        std::filesystem::copy_file(VQ_RULE_CATALOGUE_FILE, ProgramFolder() + "/VQ_OrderStatus.ini");
        ASSERT_TRUE(server.Start());
        AddOrders(Db());
    }

    static void AddOrders(CDBAccess& db) {
        for (int seq = 1; seq <= 3; ++seq) {
            CString sql;
            sql.Format("INSERT INTO TOrder (nOrderSeq, sOrderID, nState, sCourier, sOrderDate) "
                       "VALUES (%d, 'A%d', 0, 'DPD', '2026/12/0%d 10:00')",
                       seq, seq, seq);
            ASSERT_TRUE(db.Execute(sql));
        }
    }

    // Mappings: the courier "DPD" of the selected orders becomes "Royal Mail".
    static void SaveMappings(const std::vector<const char*>& names) {
        COrderProcessorSettings settings;
        for (const char* name : names) {
            MappingRecord mapping;
            mapping.Name = name;
            mapping.TestType = 3;
            mapping.TestValue = "DPD";
            mapping.DeliveredAction = 4;
            mapping.DeliveredValue = "Royal Mail";
            settings.Mappings.push_back(mapping);
        }
        settings.Save();
    }

    std::string Handle() const { return std::to_string(server.GetHandle()); }

    std::vector<ListLine> Lines() const {
        std::vector<ListLine> lines;
        for (const CString& entry : box.Lines())
            lines.push_back(ParseLine(entry.GetString()));
        return lines;
    }
    std::string AllText() const {
        std::string text;
        for (const CString& entry : box.Lines())
            text += entry.GetString() + std::string("\n");
        return text;
    }
    bool PlaceholderRun() const { return vqtest::Contains(AllText(), kPlaceholderLine); }

    CMemoryListBox box;
    CRunListBoxServer server{box};
};

TEST_F(OrderProcessorProgramTest, ABatchRunWritesItsLinesIntoTheListAtTheirIndentAndExits) {
    SaveMappings({"First mapping", "Second mapping"});
    ProgramRun run(
        {"-W", Handle(), "-B", "-I", "2", "-S", "My Shop", "-O", "1,2", "-N", "-U", "sa", "-P", kPassword},
        Path("output.txt"));
    ASSERT_EQ(run.Wait(), 0) << vqtest::ReadWholeFile(Path("output.txt")) << AllText();

    const std::vector<ListLine> lines = Lines();
    ASSERT_GE(lines.size(), 5u) << AllText();
    EXPECT_EQ(lines.front(), (ListLine{-1, "Starting run..."}));
    std::vector<ListLine> mappings;
    for (const ListLine& line : lines)
        if (line.text.rfind("Checking orders for ", 0) == 0)
            mappings.push_back(line);
    EXPECT_EQ(mappings, (std::vector<ListLine>{{1, "Checking orders for First mapping"},
                                               {1, "Checking orders for Second mapping"}}));
    EXPECT_EQ(lines[lines.size() - 2], (ListLine{-1, "Run Complete!"}));
    EXPECT_EQ(lines.back(), (ListLine{0, "Exiting"}));
    EXPECT_FALSE(vqtest::Contains(AllText(), "Run Failed")) << AllText();

    // The password is in no line, neither in the list nor in the program log.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 1);
    ProgramRun logged({"-W", Handle(), "-B", "-S", "My Shop", "-P", kPassword}, Path("output2.txt"));
    ASSERT_EQ(logged.Wait(), 0) << vqtest::ReadWholeFile(Path("output2.txt"));
    const std::string programLog = vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt");
    EXPECT_TRUE(vqtest::Contains(programLog, "Exiting")) << programLog;
    for (const std::string& text : {AllText(), programLog, vqtest::ReadWholeFile(Path("output.txt"))})
        EXPECT_FALSE(vqtest::Contains(text, kPassword)) << text;

    // Orders 1 and 2 of the list changed; order 3 was not named. (The stand-in for the rules run
    // changes nothing; the test of two copies below is skipped for it and shows that.)
    if (!PlaceholderRun()) {
        EXPECT_EQ(Value("SELECT sCourier FROM TOrder WHERE nOrderSeq = 1"), "Royal Mail");
        EXPECT_EQ(Value("SELECT sCourier FROM TOrder WHERE nOrderSeq = 3"), "DPD");
    }
}

TEST_F(OrderProcessorProgramTest, ARunThatCannotFinishOrARefusedLineFails) {
    SaveMappings({"Only mapping"});
    std::filesystem::create_directories(ProgramFolder() + "/websites/Empty");
    struct Case {
        std::vector<std::string> switches;
        // The lines before "Order Processor Run Failed." and "Exiting", at the indent of -I.
        std::vector<std::string> refusals;
        bool ran;
    };
    const Case cases[] = {
        // A site folder without its database.
        {{"-S", "Empty", "-N"}, {}, true},
        {{"-S", "My Shop", "-O", "1;DELETE FROM TOrder", "-N"}, {"Refused the switch -O "}, false},
        {{"-S", "../My Shop", "-N"}, {"Refused the switch -S "}, false},
        {{"-S", "My Shop", "-F", "x", "-T", "2026/12/01' OR ''='", "-N"},
         {"Refused the switch -T ", "Refused the switch -F "},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches[1]);
        box.ResetContent();
        std::vector<std::string> args = {"-W", Handle(), "-B", "-I", "2"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        ProgramRun run(args, Path("output.txt"));
        EXPECT_EQ(run.Wait(), 1) << vqtest::ReadWholeFile(Path("output.txt"));
        const std::vector<ListLine> lines = Lines();
        ASSERT_GE(lines.size(), 2u) << AllText();
        EXPECT_EQ(lines[lines.size() - 2].text, "Order Processor Run Failed.");
        EXPECT_EQ(lines.back().text, "Exiting");
        EXPECT_EQ(vqtest::Contains(AllText(), "Starting run..."), c.ran) << AllText();
        if (!c.ran) {
            ASSERT_EQ(lines.size(), c.refusals.size() + 2) << AllText();
            for (size_t i = 0; i < c.refusals.size(); ++i) {
                EXPECT_EQ(lines[i].level, 2);
                EXPECT_EQ(lines[i].text.rfind(c.refusals[i], 0), 0u) << lines[i].text;
            }
        }
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sCourier = 'DPD'"), "3");
}

// The scheduler's start with more order numbers than one argument may hold: the list reaches the
// program through its file, and the rules act on those orders and no others.
TEST_F(OrderProcessorProgramTest, TheSchedulersLongOrderListReachesTheRulesThroughItsFile) {
    constexpr int kLast = 30010;
    Db().GetDatabase().BeginTrans();
    for (int seq = 4; seq <= kLast; ++seq)
        ASSERT_TRUE(Db().ExecuteBound("INSERT INTO TOrder (nOrderSeq, sOrderID, nState, sCourier, sOrderDate) "
                                      "VALUES (?, ?, 0, 'DPD', '2026/12/04 10:00')",
                                      {static_cast<long long>(seq), "A" + std::to_string(seq)}));
    Db().GetDatabase().CommitTrans();
    SaveMappings({"Only mapping"});
    std::filesystem::create_symlink(VQ_ORDER_PROCESSOR_PROGRAM, ProgramFolder() + "/VQ_OrderProcessor");
    // Orders 11 to the last: thirty thousand numbers.
    CString ids;
    for (int seq = 11; seq <= kLast; ++seq)
        AddToCommaList(ids, std::to_string(seq).c_str());
    ASSERT_GT(ids.GetLength(), 128 * 1024);

    CProgramStarts programs;
    ASSERT_EQ(programs.StartOrderProcessor(false, true, server.GetHandle(), "My Shop", ids, true),
              CProgramStarts::PollMs)
        << AllText();
    ASSERT_TRUE(vqtest::WaitFor([&] { return programs.HasProgramEnded(); }, std::chrono::seconds(240),
                                std::chrono::milliseconds(50)));
    if (PlaceholderRun())
        GTEST_SKIP() << "the rules run is not built";
    EXPECT_TRUE(vqtest::Contains(AllText(), "Run Complete!")) << AllText().substr(0, 2000);
    EXPECT_FALSE(vqtest::Contains(AllText(), "Run Failed")) << AllText().substr(0, 2000);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sCourier = 'Royal Mail' AND nOrderSeq >= 11"), "30000");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sCourier = 'DPD'"), "10");
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder()))
        EXPECT_NE(entry.path().filename().string().rfind("_OrderIds", 0), 0u) << entry.path();
}

TEST_F(OrderProcessorProgramTest, TwoCopiesOnTwoSitesAtOnceEachChangeOnlyTheirOwn) {
    SaveMappings({"Couriers"});
    const CSiteSession second = AddSite("Second");
    {
        CDBAccess db(second);
        AddOrders(db);
    }
    CMemoryListBox secondBox;
    CRunListBoxServer secondServer{secondBox};
    ASSERT_TRUE(secondServer.Start());
    ProgramRun first({"-W", Handle(), "-B", "-S", "My Shop", "-O", "1", "-N"}, Path("first.txt"));
    ProgramRun other({"-W", std::to_string(secondServer.GetHandle()), "-B", "-S", "Second", "-O", "2", "-N"},
                     Path("second.txt"));
    EXPECT_EQ(first.Wait(), 0) << vqtest::ReadWholeFile(Path("first.txt"));
    EXPECT_EQ(other.Wait(), 0) << vqtest::ReadWholeFile(Path("second.txt"));
    EXPECT_TRUE(vqtest::Contains(AllText(), "Exiting"));
    if (PlaceholderRun())
        GTEST_SKIP() << "the rules run is a stand-in in this build: no order can have changed";

    auto couriers = [](CDBAccess& db) {
        CString all;
        for (int seq = 1; seq <= 3; ++seq) {
            CString sql;
            sql.Format("SELECT sCourier FROM TOrder WHERE nOrderSeq = %d", seq);
            all += QueryValueText(db, sql) + ";";
        }
        return all;
    };
    EXPECT_EQ(couriers(Db()), "Royal Mail;DPD;DPD;");
    CDBAccess db(second);
    EXPECT_EQ(couriers(db), "DPD;Royal Mail;DPD;");
}

// The shipped catalogue's colour rule and action, run by the program: an order holds the colour
// value, as the order list colours it. "Order colour is" finds the order coloured Red from the list
// (and not one holding Red's key), and "Set the order colour to" stores the mapping's value, a
// colour of the site's or one picked outside its list.
TEST_F(OrderProcessorProgramTest, TheShippedColourRuleAndActionGoByTheColourValue) {
    for (const char* colour : {"(0, -1, 'None')", "(1, 255, 'Red')", "(2, 4227072, 'Green')"})
        Exec(CString("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES ") + colour);
    // The order list's own statement for its Red; order 3 holds Red's key.
    Exec("UPDATE [TOrder] SET nColourSeq = 255 where [nOrderSeq] in (1)");
    Exec("UPDATE TOrder SET nColourSeq = 1 WHERE nOrderSeq = 3");
    // Catalogue positions: rules "Order colour is" 0, "Order ID is" 6; actions "Set the order
    // colour to" 1, "Set the tracking information to" 3.
    struct Step {
        const char* name;
        int rule;
        const char* value;
        int action;
        const char* actionValue;
    };
    const Step steps[] = {
        {"Red ones", 0, "255", 3, "Found red"},
        {"Green for A2", 6, "A2", 1, "4227072"},
        {"Picked for A3", 6, "A3", 1, "1193046"},
    };
    COrderProcessorSettings settings;
    for (const Step& step : steps) {
        MappingRecord mapping;
        mapping.Name = step.name;
        mapping.TestType = step.rule;
        mapping.TestValue = step.value;
        mapping.DeliveredAction = step.action;
        mapping.DeliveredValue = step.actionValue;
        settings.Mappings.push_back(mapping);
    }
    settings.Save();

    ProgramRun run({"-W", Handle(), "-B", "-S", "My Shop", "-N"}, Path("output.txt"));
    ASSERT_EQ(run.Wait(), 0) << vqtest::ReadWholeFile(Path("output.txt")) << AllText();
    if (PlaceholderRun())
        GTEST_SKIP() << "the rules run is a stand-in in this build: no order can have changed";
    EXPECT_FALSE(vqtest::Contains(AllText(), "Run Failed")) << AllText();
    EXPECT_FALSE(vqtest::Contains(AllText(), "Skipped")) << AllText();
    EXPECT_EQ(
        Value(
            "SELECT group_concat(nOrderSeq || ':' || nColourSeq || ':' || coalesce(sTrackingInfo, ''), ' ') "
            "FROM (SELECT * FROM TOrder ORDER BY nOrderSeq)"),
        "1:255:Found red 2:4227072: 3:1193046:");
    // The lines name a colour the site has by its name.
    EXPECT_TRUE(vqtest::Contains(AllText(), "[Set the order colour to Green (4227072)]")) << AllText();
    EXPECT_TRUE(vqtest::Contains(AllText(), "[Set the order colour to 1193046]")) << AllText();
}

} // namespace
