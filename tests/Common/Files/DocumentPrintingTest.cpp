/*
 * Covers the text helpers for documents and the printing of HTML pages. The helper tests are
 * tables of input and expected text. The printing tests follow a page through a renderer, which
 * makes a PDF, to either a folder or the lp program, or hand it to xdg-open. Some use the real
 * Chromium and read the PDF back, while others put small shell scripts in a folder searched first
 * on PATH to bring about refusals, hangs and missing programs. Failures have to reach the user as
 * a box, or the log in a silent run.
 */
#include "Common/Files/DocumentPrinting.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Print/RendererSession.h"
#include "support/FakeClock.h"
#include "support/PdfLook.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The whole text of the box when no renderer is found, and also when the print method is unknown.
const char kNeedRenderer[] = "You need to install the latest version of Chromium";

// Added after lp's error only when no printer can be listed. It starts with a space because it
// follows a finished sentence.
const std::string kNoPrinter =
    " This computer has no printer: documents can be kept as PDF files instead, with "
    "\"Keep as PDF files in a folder\" as the printer in the order list's Options "
    "(Tools, Options...).";

const char kFakeRenderer[] = "for a in \"$@\"; do case \"$a\" in --print-to-pdf=*) printf '%%PDF-1.4 "
                             "stand-in' > \"${a#--print-to-pdf=}\";; "
                             "esac; done";

// Only what follows the last dot of the file name counts: "logo.png.zip" is no image, and the dot
// in "/my.pics/README" belongs to a folder.
TEST(DocumentTextTest, FileKindComesFromTheLastExtensionInAnyCase) {
    struct Case {
        const char* name;
        int kind;
    };
    std::vector<Case> cases = {
        {"photo.Jpeg", FileKindImage}, {"logo.GIF", FileKindImage},        {"a.b.png", FileKindImage},
        {"page.html", FileKindText},   {"notes.txt", FileKindText},        {"index.Htm", FileKindText},
        {"data.csv", FileKindOther},   {"README", FileKindOther},          {"logo.png.zip", FileKindOther},
        {"trailing.", FileKindOther},  {"/my.pics/README", FileKindOther}, {"x.JP", FileKindOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileKind(c.name), c.kind) << c.name;
}

// A path is changed only if it starts with a slash and has an image extension. Characters with a
// meaning in a URL are escaped, so a space becomes %20 and "#" becomes %23; left bare, "#" would
// start a fragment and cut the path short.
TEST(DocumentTextTest, OnlyAbsoluteImagePathsBecomeFileUrls) {
    struct Case {
        const char* path;
        const char* result;
    };
    std::vector<Case> cases = {
        {"/srv/shop/images/logo.png", "file:///srv/shop/images/logo.png"},
        {"/my pics/logo #2.JPG", "file:///my%20pics/logo%20%232.JPG"},
        {"logo.png", "logo.png"},
        {"http://shop.example/logo.png", "http://shop.example/logo.png"},
        {"/srv/shop/readme.txt", "/srv/shop/readme.txt"},
        {"C:\\images\\logo.png", "C:\\images\\logo.png"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathToFileUrl(c.path), CString(c.result)) << c.path;
}

// Each cut needs more than four characters to its left end, so "1234" gets no dash. Twenty digits
// are cut twice and keep the first twelve together: 123456789012-3456-7890.
TEST(DocumentTextTest, DashGroupsCutAtMostTwoGroupsOfFourFromTheRight) {
    struct Case {
        const char* text;
        const char* result;
    };
    std::vector<Case> cases = {
        {"", ""},
        {"1234", "1234"},
        {"12345", "1-2345"},
        {"12345678", "1234-5678"},
        {"123456789", "1-2345-6789"},
        {"123456789012", "1234-5678-9012"},
        {"12345678901234567890", "123456789012-3456-7890"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatWithDashGroups(c.text), CString(c.result)) << c.text;
}

// The third part is compared with the second only, which is why "London" may stand twice when the
// second is empty. Each later part brings its own space in front, so an empty first part leaves a
// leading space.
TEST(DocumentTextTest, JoinSkipsEmptyPartsAndAThirdPartThatRepeatsTheSecond) {
    struct Case {
        const char *a, *b, *c, *d, *result;
    };
    std::vector<Case> cases = {
        {"London", "", "London", "W1", "London London W1"},
        {"London", "Camden", "Camden", "W1", "London Camden W1"},
        {"London", "Camden", "Soho", "", "London Camden Soho"},
        {"", "Camden", "", "W1", " Camden W1"},
        {"London", "", "", "", "London"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinNonEmptyWithSpaces(c.a, c.b, c.c, c.d), CString(c.result)) << c.result;
}

// The macro is the prefix, "#", the index and "#%]". The closing "#" keeps index 1 from matching
// inside index 12. The value goes in as plain text, so "100%s %d" must not be taken for a format.
TEST(DocumentTextTest, IndexedMacroReplacesEveryOccurrenceOfItsOwnIndexOnly) {
    struct Case {
        const char* text;
        long index;
        const char* value;
        const char* result;
    };
    std::vector<Case> cases = {
        {"[%ITEM#2#%] and [%ITEM#2#%], not [%ITEM#12#%]", 2, "Widget", "Widget and Widget, not [%ITEM#12#%]"},
        {"[%ITEM#12#%]", 1, "x", "[%ITEM#12#%]"},
        {"[%ITEM#-1#%]", -1, "minus", "minus"},
        {"[%ITEM#3#%]", 3, "100%s %d", "100%s %d"},
        {"[%ITEM#3#]", 3, "x", "[%ITEM#3#]"},
    };
    for (const Case& c : cases) {
        CString text = c.text;
        ReplaceIndexedMacro(text, "[%ITEM", c.index, c.value);
        EXPECT_EQ(text, CString(c.result)) << c.text;
    }
}

// The date is written day first, so 7 March gives 07/03/2026, and the time stops at the minutes,
// dropping the 42 seconds. A macro that is not known, such as [%TIME%], stays in the text.
TEST(DocumentTextTest, DateMacrosTakeTheLocalDateAndTime) {
    vqtest::FakeClock clock(2026, 3, 7, 9, 5, 42);
    CString text = "Printed [%DATE%] at [%DATETIME%]; due [%DATE%]; [%TIME%]";
    ReplaceDateMacros(text);
    EXPECT_EQ(text, CString("Printed 07/03/2026 at 07/03/2026 09:05; due 07/03/2026; [%TIME%]"));
}

// Entries are divided by "#" and compared without regard to capitals. An empty entry has to be
// skipped, because an empty text is contained in any country's name.
TEST(DocumentTextTest, CountryMatchesWhenItContainsAnEntryOfTheList) {
    struct Case {
        const char* country;
        const char* list;
        bool result;
    };
    std::vector<Case> cases = {
        {"United Kingdom", "", true},
        {"usa", "", true},
        {"France", "", false},
        {"", "", false},
        {"France", "UK#FRANCE", true},
        // A list whose last entry lacks its "#", or that holds an empty entry, must not take in
        // every country.
        {"Germany", "UK#FRANCE", false},
        {"Germany", "#UK#", false},
        {"Germany", "UK##FRANCE#", false},
        {"Ireland", "IRELAND", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountryInList(c.country, c.list), c.result) << c.country << " in [" << c.list << "]";
}

// FindObjectById gets bare pointers and can find the id only by its place in memory, so nId must
// stay the first member and 32 bits wide.
struct Record {
    std::int32_t nId;
    const char* name;
};

// The array ends up as ten, twenty, null, thirty, forty. From 0, id 30 passes over the null and
// stops at 3; id 40 goes on to 4; id 10 wraps round to 0. Id 99 is nowhere and leaves the index at
// 0. Starts outside the array, 17 and -5, still find their record.
TEST(DocumentTextTest, FindObjectByIdGoesOnFromItsLastHitAndWrapsOnce) {
    Record records[] = {{10, "ten"}, {20, "twenty"}, {30, "thirty"}, {40, "forty"}};
    CPtrArray objects;
    for (Record& record : records)
        objects.Add(&record);
    // The cast chooses the overload that inserts one pointer; a bare nullptr would fit the one
    // taking another array just as well.
    objects.InsertAt(2, static_cast<void*>(nullptr));

    constexpr int kKeep = 1000;
    struct Step {
        int startIndex; // kKeep: where the last step left it
        long id;
        const char* name; // null: none
        int indexAfter;
    };
    std::vector<Step> steps = {
        {0, 30, "thirty", 3},    {kKeep, 40, "forty", 4}, {kKeep, 10, "ten", 0},
        {kKeep, 99, nullptr, 0}, {17, 20, "twenty", 1},   {-5, 40, "forty", 4},
    };
    for (const Step& step : steps) {
        // The index is a global that carries over from one call to the next, so the steps depend
        // on their order.
        if (step.startIndex != kKeep)
            g_nFindObjectIndex = step.startIndex;
        auto* found = static_cast<Record*>(FindObjectById(objects, step.id));
        if (step.name) {
            ASSERT_NE(found, nullptr) << step.id;
            EXPECT_STREQ(found->name, step.name);
        } else {
            EXPECT_EQ(found, nullptr) << step.id;
        }
        EXPECT_EQ(g_nFindObjectIndex, step.indexAfter) << step.id;
    }
    EXPECT_EQ(FindObjectById(CPtrArray(), 10), nullptr);
}

class DocumentPrintingTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(ProgramFolder());
        fs::create_directories(Path("bin"));
        fs::create_directories(Path("tmp"));
        m_env.Set("TMPDIR", Path("tmp"));
        m_env.Set("PATH", Bin() + ":" + m_path);
        g_Log.SetSilent(false);
        g_Log.SetListBox(nullptr);
    }
    void TearDown() override {
        // The log outlives the test, and one test makes it silent.
        g_Log.SetSilent(false);
        SandboxTest::TearDown();
    }

    std::string Bin() const { return Path("bin"); }
    std::string LogText() const { return vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"); }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }

    // A stand-in lpstat that knows these printers (one a line), the first the default.
    void WritePrinterList(const std::string& printers) const {
        // With a single printer there is no line break; find then gives npos and substr takes the
        // whole text. "Office_Laser\nLabels" gives Office_Laser as the default.
        const std::string first = printers.substr(0, printers.find('\n'));
        vqtest::WriteStandInProgram(Bin(), "lpstat", 0,
                                    "case \"$1\" in -e) printf '" + printers +
                                        "\\n';; -d) echo 'system default destination: " + first + "';; esac");
    }

    // Sets a time limit in the registry, where printing looks it up. The tests use 1 or 2 seconds
    // so that a hanging program is stopped quickly.
    static void LimitTo(const char* setting, long seconds) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, kPrintingSubkey, setting, seconds);
    }

    // The pound sign is outside ASCII, so finding it again in the PDF's text shows that the page
    // was read as UTF-8.
    std::string WriteInvoice(const std::string& name) {
        std::string path = Path(name);
        vqtest::WriteWholeFile(path, "<html><head><meta charset=\"utf-8\"><title>Invoice</title></head><body>"
                                     "<h1>Invoice INV-2077</h1><p>Deliver to: Mr B. Jones, Leeds</p>"
                                     "<p>Total due: £45.10</p></body></html>");
        return path;
    }

    vqtest::ScriptedMessageBoxes boxes;
    vqtest::ScopedEnv m_env;
    // PATH is read while the fixture is being built, before SetUp changes it. The check is needed
    // because a std::string must not be made from a null pointer.
    std::string m_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
};

TEST_F(DocumentPrintingTest, PrintedInvoiceIsKeptAsPdfWhenThePrintToFolderSettingIsSet) {
    vqtest::WriteStandInProgram(Bin(), "lp", 0);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                               Path("printed").c_str());
    std::string html = WriteInvoice("invoice-2077.html");

    EXPECT_TRUE(PrintHtmlFile(html.c_str(), "Office Laser", PrintMethodRender));

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(vqtest::StandInRuns(Bin(), "lp").empty());
    vqtest::ProgramResult text =
        vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", Path("printed/invoice-2077.pdf"), "-"});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    for (const char* expected : {"Invoice INV-2077", "Mr B. Jones, Leeds", "Total due: £45.10"})
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                 << text.output;
    // Whatever the renderer needed in the temporary folder has to be gone once the call returns.
    EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty());
}

// Three jobs share one session. The third prints the first page again and must not overwrite its
// PDF, so it becomes batch-1-2.pdf.
TEST_F(DocumentPrintingTest, SessionPrintsEveryJobToTheFolderWithOneRendererStart) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                               Path("printed").c_str());
    std::string first = WriteInvoice("batch-1.html");
    std::string second = WriteInvoice("batch-2.html");
    // The counter runs on for the whole process, so only the difference belongs to this test.
    long startsBefore = GetRendererStartCount();
    {
        // The inner block ends the session, and its renderer with it, before the temporary folder
        // is checked.
        CRendererSession session;
        for (const std::string& html : {first, second, first})
            EXPECT_TRUE(PrintHtmlFile(html.c_str(), "", PrintMethodRender, &session)) << html;
    }

    EXPECT_EQ(GetRendererStartCount() - startsBefore, 1);
    EXPECT_TRUE(boxes.Shown().empty());
    for (const char* pdf : {"batch-1.pdf", "batch-2.pdf", "batch-1-2.pdf"}) {
        vqtest::ProgramResult text =
            vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", Path("printed/") + pdf, "-"});
        ASSERT_EQ(text.exitCode, 0) << pdf << text.output;
        EXPECT_NE(text.output.find("Invoice INV-2077"), std::string::npos) << pdf;
    }
    EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty());
}

// Chromium makes its socket in its temporary folder, and a socket's path holds at most 107 bytes:
// under a long TMPDIR a page prints all the same, with a session and without one, and the
// renderer's folders go with the print.
TEST_F(DocumentPrintingTest, PrintsWhateverTheLengthOfTheTemporaryFolder) {
    // A folder path of 120 characters is already past the socket limit before any file name is
    // added.
    const std::string tmp = vqtest::MakeDeepFolder(Path("tmp"), 120);
    m_env.Set("TMPDIR", tmp);
    CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue,
                               Path("printed").c_str());
    const std::string html = WriteInvoice("invoice-2077.html");
    CRendererSession session;
    const struct {
        const char* name;
        CRendererSession* session;
        const char* pdf;
    } cases[] = {{"without a session", nullptr, "invoice-2077.pdf"},
                 {"through a session", &session, "invoice-2077-2.pdf"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(PrintHtmlFile(html.c_str(), "", PrintMethodRender, c.session)) << c.name;
        const std::string pdf = Path("printed/") + c.pdf;
        vqtest::ProgramResult text = vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", pdf, "-"});
        ASSERT_EQ(text.exitCode, 0) << c.name << text.output;
        EXPECT_NE(text.output.find("Invoice INV-2077"), std::string::npos) << c.name << "\n" << text.output;
        EXPECT_TRUE(vqtest::PagesMostlyLight(pdf)) << c.name;
        // With VQ_KEEP_DOCUMENTS naming a folder, the PDFs are copied there for someone to look at
        // before the sandbox goes.
        if (const char* keep = std::getenv("VQ_KEEP_DOCUMENTS"))
            fs::copy_file(pdf, std::string(keep) + "/" + c.pdf, fs::copy_options::overwrite_existing);
    }
    // An open session may still hold its working folder, so it is closed before looking for
    // leftovers.
    session.Close();
    // The message is built only if the check fails, when there is at least one box, so front() is
    // never called on an empty list.
    EXPECT_TRUE(boxes.Shown().empty()) << BoxTexts().front();
    EXPECT_TRUE(vqtest::ListTree(tmp).empty());
    // The process id in the name limits the search to this process's folders, so another run on
    // the same machine does not disturb the result.
    for (const auto& entry : fs::directory_iterator("/tmp"))
        EXPECT_NE(entry.path().filename().string().rfind("vq-print." + std::to_string(getpid()) + ".", 0), 0u)
            << entry.path();
}

TEST_F(DocumentPrintingTest, SessionReportsARendererPastItsLimitAndStartsAnotherForTheNextJob) {
    LimitTo(kRendererTimeLimitValue, 1);
    // With exec, sleep takes the place of the shell, so the process that gets stopped is the one
    // sleeping.
    vqtest::WriteStandInProgram(Bin(), "chromium", 0, "exec sleep 300");
    std::string html = WriteInvoice("invoice.html");
    CRendererSession session;

    EXPECT_FALSE(PrintHtmlFile(html.c_str(), "Office", PrintMethodRender, &session));
    // The second job has to start a renderer of its own after the first was stopped. Two equal
    // boxes and two recorded runs prove it.
    EXPECT_FALSE(PrintHtmlFile(html.c_str(), "Office", PrintMethodRender, &session));

    std::string box = "Can't print to Office (from " + html +
                      "). chromium was still running after its time limit of 1 second and was stopped";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{box, box}));
    EXPECT_EQ(vqtest::StandInRuns(Bin(), "chromium").size(), 2u);
}

// Each case arranges its programs, prints once and compares the result with the one box expected.
// Method 0 renders and sends to lp, 1 opens the page in the browser, and 2 is no known method.
TEST_F(DocumentPrintingTest, PrintFailuresAreReportedAndNeverTakenForSuccess) {
    std::string html = WriteInvoice("invoice.html");
    std::string missing = Path("missing.html");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string file;
        const char* printer;
        int method;
        std::string box; // empty: printed, no box
    };
    std::vector<Case> cases = {
        {"unknown method", [] {}, html, "Office", 2, kNeedRenderer},
        {"no chromium", [&] { m_env.Set("PATH", Bin()); }, html, "Office", 0, kNeedRenderer},
        // lp's own words say why; a machine with printers needs no word about PDFs.
        {"printer refuses",
         [&] {
             // The renderer works here, so the failure can come only from lp. Its error output
             // becomes the reason in the box.
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             vqtest::WriteStandInProgram(Bin(), "lp", 1,
                                         "echo 'lp: The printer or class is not shared.' >&2");
             WritePrinterList("Office_Laser\nLabels");
         },
         html, "Office Laser", 0,
         "Can't print to Office Laser (from " + html + "). lp: The printer or class is not shared."},
        {"printer refuses without a word",
         [&] {
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             // An lp that says nothing leaves only its exit code to report, hence "Error = 1".
             vqtest::WriteStandInProgram(Bin(), "lp", 1);
             WritePrinterList("Office_Laser");
         },
         html, "Office Laser", 0, "Can't print to Office Laser (from " + html + "). Error = 1"},
        // A message over two lines reads as one.
        {"no printer at all",
         [&] {
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             // The line break and the spaces after it become one space. The empty printer name
             // reads as "the default printer", and an lpstat that lists nothing brings in the
             // advice about PDF files.
             vqtest::WriteStandInProgram(Bin(), "lp", 1,
                                         "printf 'lp: Error -\\n  No default destination.\\n' >&2");
             WritePrinterList("");
         },
         html, "", 0,
         "Can't print to the default printer (from " + html + "). lp: Error - No default destination." +
             kNoPrinter},
        {"no spooler at all",
         [&] {
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             m_env.Set("PATH", Bin());
         },
         html, "Office", 0,
         "Can't print to Office (from " + html + "). Cannot start lp (No such file or directory)" +
             kNoPrinter},
        {"page missing",
         [&] {
             // Both programs would succeed, so the missing page has to be noticed by the printing
             // code itself; 2 is the system's code for a file not found.
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             vqtest::WriteStandInProgram(Bin(), "lp", 0);
         },
         missing, "Office", 0, "Can't print to Office (from " + missing + "). Error = 2"},
        {"printed through stand-ins",
         [&] {
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             vqtest::WriteStandInProgram(Bin(), "lp", 0);
         },
         html, "Office", 0, ""},
        {"renderer hangs",
         [&] {
             LimitTo(kRendererTimeLimitValue, 1);
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, "sleep 300");
             vqtest::WriteStandInProgram(Bin(), "lp", 0);
         },
         html, "Office", 0,
         "Can't print to Office (from " + html +
             "). chromium was still running after its time limit of 1 second and was stopped"},
        {"spooler hangs",
         [&] {
             // Two seconds, where the renderer case has one, also checks the plural in the
             // message.
             LimitTo(kSpoolerTimeLimitValue, 2);
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             vqtest::WriteStandInProgram(Bin(), "lp", 0, "sleep 300");
         },
         html, "", 0,
         "Can't print to the default printer (from " + html +
             "). lp was still running after its time limit of 2 seconds and was stopped"},
        {"browser opener fails", [&] { vqtest::WriteStandInProgram(Bin(), "xdg-open", 4); }, html, "Office",
         1, "Can't print using xdg-open " + html + ". Error = 4"},
        {"opened in the browser", [&] { vqtest::WriteStandInProgram(Bin(), "xdg-open", 0); }, html, "Office",
         1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Bin());
        fs::create_directories(Bin());
        m_env.Set("PATH", Bin() + ":" + m_path);
        // Below 1: the defaults, which no stand-in comes near.
        LimitTo(kRendererTimeLimitValue, 0);
        LimitTo(kSpoolerTimeLimitValue, -5);
        // Boxes add up over all the cases; the count taken here separates the ones this case
        // shows.
        size_t before = boxes.Shown().size();
        // This runs after the resets above, so that a case can override the limits and PATH.
        c.arrange();

        bool printed = PrintHtmlFile(c.file.c_str(), c.printer, c.method);

        // Success and a box exclude each other: a failure without a box fails the test, and so
        // does a box after success.
        EXPECT_EQ(printed, c.box.empty());
        std::vector<std::string> texts = BoxTexts();
        std::vector<std::string> shown(texts.begin() + static_cast<long>(before), texts.end());
        EXPECT_EQ(shown, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        if (c.method == 2) {
            EXPECT_TRUE(vqtest::StandInRuns(Bin(), "chromium").empty());
            EXPECT_TRUE(vqtest::StandInRuns(Bin(), "xdg-open").empty());
        }
        if (c.method == 1 && c.box.empty()) {
            // The browser opener must have run exactly once, with the page's path as its only
            // argument.
            EXPECT_EQ(vqtest::StandInRuns(Bin(), "xdg-open"), std::vector<std::vector<std::string>>{{html}});
        }
    }
}

TEST_F(DocumentPrintingTest, SilentRunLogsThePrintFailureInsteadOfAskingAnyone) {
    m_env.Set("PATH", Bin());
    g_Log.SetSilent(true);

    EXPECT_FALSE(PrintHtmlFile(WriteInvoice("invoice.html").c_str(), "", PrintMethodRender));

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_NE(LogText().find(kNeedRenderer), std::string::npos) << LogText();
}

// The path has a space in it and must reach xdg-open as one argument. A refusal by the opener and
// a missing opener give the same box.
TEST_F(DocumentPrintingTest, ShellOpenFileHandsTheFileToTheDesktopAndReportsARefusal) {
    std::string file = Path("my invoice.pdf");
    struct Case {
        int exitCode; // -1: no opener at all
        bool opened;
    };
    for (Case c : std::vector<Case>{{0, true}, {3, false}, {-1, false}}) {
        SCOPED_TRACE(c.exitCode);
        fs::remove_all(Bin());
        fs::create_directories(Bin());
        // The real PATH is left out so that the desktop's own xdg-open can never run, which the -1
        // case depends on.
        m_env.Set("PATH", Bin());
        if (c.exitCode >= 0)
            vqtest::WriteStandInProgram(Bin(), "xdg-open", c.exitCode);
        size_t before = boxes.Shown().size();

        EXPECT_EQ(ShellOpenFile(file.c_str()), c.opened);

        if (c.exitCode >= 0) {
            EXPECT_EQ(vqtest::StandInRuns(Bin(), "xdg-open"), std::vector<std::vector<std::string>>{{file}});
        }
        ASSERT_EQ(boxes.Shown().size(), before + (c.opened ? 0 : 1));
        if (!c.opened) {
            EXPECT_EQ(boxes.Shown().back().text, "Can't open " + file);
        }
    }
}

// Writing adds to the end of the file, and an empty text succeeds without changing it. A file that
// cannot be opened gives false and a log entry but no box, even though the run is not silent.
TEST_F(DocumentPrintingTest, WriteDocumentFileAppendsAndLogsAFileThatCannotBeOpened) {
    std::string path = Path("doc.txt");
    EXPECT_TRUE(WriteDocumentFile(path.c_str(), "one\r\n"));
    EXPECT_TRUE(WriteDocumentFile(path.c_str(), "two"));
    EXPECT_TRUE(WriteDocumentFile(path.c_str(), ""));
    EXPECT_EQ(vqtest::ReadWholeFile(path), "one\r\ntwo");

    // The folder does not exist and is not created, so opening fails with error 2, file not found.
    std::string bad = Path("no folder/doc.txt");
    EXPECT_FALSE(WriteDocumentFile(bad.c_str(), "lost"));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_NE(
        LogText().find(bad + " - (Cause = 2 : OSError = 2), '" + bad + "': The file could not be located."),
        std::string::npos)
        << LogText();
}

// A link is replaced by a style block holding the sheet's text, with a line break before and after
// it. A link whose sheet is missing, empty or outside the program folder stays as it is, and the
// links after it are still handled.
TEST_F(DocumentPrintingTest, StyleSheetLinksAreInlinedFromTheProgramFolderOnly) {
    const std::string tail = "\" rel=\"stylesheet\" type=\"text/css\">";
    fs::create_directories(ProgramFolder() + "/styles");
    vqtest::WriteWholeFile(ProgramFolder() + "/styles/invoice.css", "h1 { color: red; }");
    vqtest::WriteWholeFile(ProgramFolder() + "/print.css", "p { margin: 0; }");
    vqtest::WriteWholeFile(ProgramFolder() + "/empty.css", "");
    // This sheet exists, so its link staying in place is due to where the file lies and not to a
    // missing file.
    vqtest::WriteWholeFile(Temp() + "/secret.css", "secret { }");
    // A sheet that contains a link to itself: the inserted text must not be searched again, or the
    // replacing would never end.
    vqtest::WriteWholeFile(ProgramFolder() + "/self.css", "<link href=\"self.css" + tail);
    auto link = [&](const std::string& name) { return "<link href=\"" + name + tail; };
    auto style = [](const std::string& css) {
        return "<style type=\"text/css\">\r\n" + css + "\r\n</style>";
    };

    struct Case {
        const char* name;
        std::string html;
        std::string result;
    };
    // "styles\\invoice.css" shows that a backslash works as a folder separator. In the case of the
    // name never closed there is no ending quote to find, and the page must come back unchanged.
    std::vector<Case> cases = {
        {"sheet that exists, linked twice",
         "<head>" + link("styles/invoice.css") + "</head>" + link("styles/invoice.css"),
         "<head>" + style("h1 { color: red; }") + "</head>" + style("h1 { color: red; }")},
        {"two sheets", link("print.css") + link("styles\\invoice.css"),
         style("p { margin: 0; }") + style("h1 { color: red; }")},
        {"missing and empty sheets stay linked", link("nothere.css") + link("empty.css") + link("print.css"),
         link("nothere.css") + link("empty.css") + style("p { margin: 0; }")},
        {"name never closed", "<head><link href=\"print.css></head>", "<head><link href=\"print.css></head>"},
        {"outside the program folder", link("../secret.css") + link("/etc/hostname"),
         link("../secret.css") + link("/etc/hostname")},
        {"sheet holding its own link", link("self.css"), style(link("self.css"))},
        {"no links", "<p>plain</p>", "<p>plain</p>"},
    };
    for (const Case& c : cases) {
        CString html = c.html.c_str();
        InlineCssLinks(html);
        EXPECT_EQ(html.str(), c.result) << c.name;
    }
}

} // namespace
