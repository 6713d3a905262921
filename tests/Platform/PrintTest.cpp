#include "Platform/Print/HtmlPrint.h"

#include "PrintSandboxTest.h"

#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The marker stands only in the title and not in the body, so finding it in the PDF's text means
// that a page header was printed. The pound sign checks that the page's UTF-8 survives rendering.
const char kInvoice[] = R"(<html><head><meta charset="utf-8"><title>Title Marker 77</title></head>
<body><h1>Invoice INV-1042</h1>
<p>Mrs A. Smith, 12 High Street, London</p>
<table><tr><td>Widget, blue</td><td>2</td><td>£123.45</td></tr></table>
</body></html>)";

// A stand-in renderer: records its arguments and writes a small file where the PDF should go.
const char kFakeRenderer[] = "for a in \"$@\"; do case \"$a\" in --print-to-pdf=*) printf '%%PDF-1.4 "
                             "stand-in' > \"${a#--print-to-pdf=}\";; "
                             "esac; done";

class PrintTest : public PrintSandboxTest {
protected:
    void UseStandInsFirst() { m_env.Set("PATH", Bin() + ":" + m_path); }
    void UseOnlyStandIns() { m_env.Set("PATH", Bin()); }

    std::string Bin() const { return Path("bin"); }

    std::string WriteInvoice(const std::string& name) { return WritePage(name, kInvoice); }

    static void ExpectInvoiceText(const std::string& text) {
        for (const char* expected : {"Invoice INV-1042", "Mrs A. Smith", "Widget, blue", "£123.45"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing from:\n" << text;
        // No header or footer: the title and the page's address stay off the paper.
        EXPECT_EQ(text.find("Title Marker 77"), std::string::npos) << text;
        EXPECT_EQ(text.find("file://"), std::string::npos) << text;
    }

    // The renderer's profile and the PDF on its way to the printer are gone after each print.
    void ExpectNoScratchLeft() { EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty()); }
};

TEST_F(PrintTest, KeepFolderTakesTheRenderedInvoiceAndNothingIsPrinted) {
    // This lp succeeds and records its runs, so a print that should not happen would show up in
    // the list and reach no real printer.
    vqtest::WriteStandInProgram(Bin(), "lp", 0);
    std::string html = WriteInvoice("docs/invoice-1042.html");
    std::string keep = Path("kept");
    fs::create_directories(keep);
    // Takes the plain name in advance: the new PDF must then become invoice-1042-2.pdf and leave
    // this one as it was.
    vqtest::WriteWholeFile(keep + "/invoice-1042.pdf", "earlier copy");

    // Both a printer and a keep folder are given; the folder decides, and the printer is not used.
    HtmlPrintResult result = PrintHtml(html.c_str(), "Office Laser", keep.c_str());

    ASSERT_TRUE(result.Succeeded()) << static_cast<int>(result.failure) << " " << result.error;
    EXPECT_EQ(result.pdfFile, CString((keep + "/invoice-1042-2.pdf").c_str()));
    EXPECT_EQ(vqtest::ReadWholeFile(keep + "/invoice-1042.pdf"), "earlier copy");
    ExpectInvoiceText(PdfText(result.pdfFile.str()));
    EXPECT_TRUE(vqtest::StandInRuns(Bin(), "lp").empty());
    ExpectNoScratchLeft();
}

TEST_F(PrintTest, RenderedInvoiceGoesToTheNamedPrinterThroughLp) {
    // The empty loop leaves the last argument, the PDF's path, in "last". The copy has to be made
    // while lp runs, because the scratch PDF is deleted once the print is over.
    vqtest::WriteStandInProgram(Bin(), "lp", 0,
                                "for last; do :; done\n/bin/cp \"$last\" '" + Path("spooled.pdf") + "'");
    std::string html = WriteInvoice("my docs/invoice #1042.html");

    HtmlPrintResult result = PrintHtml(html.c_str(), "Office Laser", "");

    ASSERT_TRUE(result.Succeeded()) << static_cast<int>(result.failure) << " " << result.error;
    auto runs = vqtest::StandInRuns(Bin(), "lp");
    ASSERT_EQ(runs.size(), 1u);
    // Exactly three arguments: the option, the printer name unsplit despite its blank, and the
    // file.
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[0][0], "-d");
    EXPECT_EQ(runs[0][1], "Office Laser");
    ExpectInvoiceText(PdfText(Path("spooled.pdf")));
    ExpectNoScratchLeft();
}

TEST_F(PrintTest, RendererGetsTheAgreedCommandLineAndAFreshProfileEachTime) {
    vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
    std::string html = WriteInvoice("my docs/invoice #1042.html");

    // Two renders of the same page, so that the profile folders of separate runs can be compared.
    for (const char* pdf : {"first.pdf", "second.pdf"})
        ASSERT_TRUE(RenderHtmlToPdf(html.c_str(), Path(pdf).c_str()).Succeeded());

    auto runs = vqtest::StandInRuns(Bin(), "chromium");
    ASSERT_EQ(runs.size(), 2u);
    std::vector<std::string> profiles;
    for (const auto& args : runs) {
        for (const char* flag : {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                 "--disable-background-networking", "--disable-component-update",
                                 "--disable-sync", "--disable-pdf-tagging", "--no-pdf-header-footer"})
            EXPECT_NE(std::find(args.begin(), args.end(), flag), args.end()) << flag;
        // "--user-data-dir=" is 16 characters long, so substr(16) leaves just the folder.
        for (const auto& arg : args)
            if (arg.rfind("--user-data-dir=", 0) == 0)
                profiles.push_back(arg.substr(16));
        // The page's blank and "#" would otherwise end the address early.
        EXPECT_EQ(args.back(), "file://" + Temp() + "/my%20docs/invoice%20%231042.html");
    }
    EXPECT_NE(std::find(runs[0].begin(), runs[0].end(), "--print-to-pdf=" + Path("first.pdf")),
              runs[0].end());
    ASSERT_EQ(profiles.size(), 2u);
    // Different folders show that no render picks up the profile of the one before.
    EXPECT_NE(profiles[0], profiles[1]);
    // rfind with position 0 matches only at the start of the string; the added slash keeps a
    // neighbour such as "tmp2" from passing.
    for (const auto& profile : profiles)
        EXPECT_EQ(profile.rfind(Path("tmp") + "/", 0), 0u) << profile;
    ExpectNoScratchLeft();
}

// A killed Chromium leaves its own temporary folders ("org.chromium.Chromium.*") behind: they are
// made inside our scratch folder and go with it.
TEST_F(PrintTest, TheRenderersTemporaryFolderGoesWithOurScratch) {
    vqtest::WriteStandInProgram(
        Bin(), "chromium", 0,
        std::string(kFakeRenderer) +
            "\nmkdir \"$TMPDIR/org.chromium.Chromium.stand-in\"\nprintf '%s' \"$TMPDIR\" > '" +
            Path("renderer-tmpdir") + "'");
    std::string html = WriteInvoice("invoice.html");
    ASSERT_TRUE(RenderHtmlToPdf(html.c_str(), Path("invoice.pdf").c_str()).Succeeded());
    const std::string tmpdir = vqtest::ReadWholeFile(Path("renderer-tmpdir"));
    // The renderer's TMPDIR must be a "vq-print." folder below the sandbox's own tmp; whatever it
    // drops there then goes when that folder is removed.
    EXPECT_EQ(tmpdir.rfind(Path("tmp") + "/vq-print.", 0), 0u) << tmpdir;
    ExpectNoScratchLeft();
}

TEST_F(PrintTest, PrinterNameReachesLpAsOneArgumentOrIsLeftToTheDefault) {
    vqtest::WriteStandInProgram(Bin(), "lp", 0);
    vqtest::WriteWholeFile(Path("page.pdf"), "%PDF-1.4");
    struct Case {
        const char* printer;
        std::vector<std::string> arguments;
    };
    // A name that looks like an option stays harmless text because it follows "-d" as its value.
    // An empty name leaves out "-d" altogether, so lp picks its default printer.
    std::vector<Case> cases = {
        {"Office Laser", {"-d", "Office Laser", Path("page.pdf")}},
        {"-o evil", {"-d", "-o evil", Path("page.pdf")}},
        {"", {Path("page.pdf")}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(PrintPdfFile(Path("page.pdf").c_str(), c.printer).Succeeded()) << c.printer;
    auto runs = vqtest::StandInRuns(Bin(), "lp");
    ASSERT_EQ(runs.size(), cases.size());
    // Runs are matched to cases by position, so the cases have to be printed in the order of the
    // table.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(runs[i], cases[i].arguments) << cases[i].printer;
}

TEST_F(PrintTest, PagesAndPdfsNamedLikeOptionsReachTheRendererAndLpAsFiles) {
    vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
    vqtest::WriteStandInProgram(Bin(), "lp", 0);
    WriteInvoice("--version");
    vqtest::WriteWholeFile(Path("-d.pdf"), "%PDF-1.4");
    // Relative names are what a program started in the sandbox would pass.
    struct InFolder {
        // The old folder is saved in the initialiser, before the body changes it. The destructor
        // puts it back even when an ASSERT returns early; otherwise later tests would run inside
        // this sandbox.
        explicit InFolder(const std::string& folder) : previous(fs::current_path()) {
            fs::current_path(folder);
        }
        ~InFolder() { fs::current_path(previous); }
        fs::path previous;
    } inSandbox(Temp());

    // Both names are relative and start with dashes. They must reach the programs as full paths,
    // where the leading folder keeps them from being read as options.
    ASSERT_TRUE(RenderHtmlToPdf("--version", "--print.pdf").Succeeded());
    ASSERT_TRUE(PrintPdfFile("-d.pdf", "").Succeeded());

    auto rendered = vqtest::StandInRuns(Bin(), "chromium");
    ASSERT_EQ(rendered.size(), 1u);
    EXPECT_EQ(rendered[0].back(), "file://" + Temp() + "/--version");
    EXPECT_NE(std::find(rendered[0].begin(), rendered[0].end(), "--print-to-pdf=" + Path("--print.pdf")),
              rendered[0].end());
    // One run with a single argument: no printer was named, so there is no "-d" either.
    EXPECT_EQ(vqtest::StandInRuns(Bin(), "lp"), (std::vector<std::vector<std::string>>{{Path("-d.pdf")}}));
}

TEST_F(PrintTest, MissingRendererPageOrPrinterIsAFailureNotSuccess) {
    std::string html = WriteInvoice("invoice.html");
    std::string pdf = Path("out.pdf");
    vqtest::WriteWholeFile(Path("page.pdf"), "%PDF-1.4");

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<HtmlPrintResult()> act;
        HtmlPrintFailure failure;
    };
    std::vector<Case> cases = {
        {"no chromium on PATH", [&] { UseOnlyStandIns(); },
         [&] { return PrintHtml(html.c_str(), "", Path("kept").c_str()); },
         HtmlPrintFailure::RendererMissing},
        {"page not there", [&] { vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer); },
         [&] { return RenderHtmlToPdf(Path("nothere.html").c_str(), pdf.c_str()); },
         HtmlPrintFailure::PageMissing},
        {"renderer ends well but leaves no PDF", [&] { vqtest::WriteStandInProgram(Bin(), "chromium", 0); },
         [&] { return RenderHtmlToPdf(html.c_str(), pdf.c_str()); }, HtmlPrintFailure::RenderFailed},
        {"renderer fails", [&] { vqtest::WriteStandInProgram(Bin(), "chromium", 3, kFakeRenderer); },
         [&] { return RenderHtmlToPdf(html.c_str(), pdf.c_str()); }, HtmlPrintFailure::RenderFailed},
        {"no lp on PATH", [&] { UseOnlyStandIns(); },
         [&] { return PrintPdfFile(Path("page.pdf").c_str(), "Office"); }, HtmlPrintFailure::PrinterFailed},
        // The real lp: no such printer is set up anywhere.
        {"lp refuses an unknown printer", [&] { m_env.Set("PATH", m_path); },
         [&] { return PrintPdfFile(Path("page.pdf").c_str(), "VQ-No-Such-Printer-4711"); },
         HtmlPrintFailure::PrinterFailed},
        {"keep folder is a file",
         [&] {
             vqtest::WriteStandInProgram(Bin(), "chromium", 0, kFakeRenderer);
             // A file in the place of the parent folder means "blocked/kept" cannot be created, so
             // rendering works and only the keeping fails.
             vqtest::WriteWholeFile(Path("blocked"), "a file");
         },
         [&] { return PrintHtml(html.c_str(), "", Path("blocked/kept").c_str()); },
         HtmlPrintFailure::KeepFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Bin());
        fs::create_directories(Bin());
        UseStandInsFirst();
        c.arrange();
        HtmlPrintResult result = c.act();
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_NE(result.error, 0);
        // What the spooler said, or why it could not be asked.
        if (c.failure == HtmlPrintFailure::PrinterFailed) {
            // "lp: " starts what the spooler itself reported, and "Cannot start lp" is for an lp
            // that is not on PATH. Left takes 4 and 15 characters, the exact lengths of the two
            // texts.
            EXPECT_TRUE(result.problem.Left(4) == "lp: " || result.problem.Left(15) == "Cannot start lp")
                << result.problem;
        }
        EXPECT_FALSE(fs::exists(pdf));
        EXPECT_FALSE(fs::exists(Path("kept")));
        ExpectNoScratchLeft();
    }
    UseStandInsFirst();
}

// Needs no sandbox, since only text goes in and comes out.
TEST(FileUrlFromPathTest, EncodesWhatWouldEndOrChangeTheAddress) {
    struct Case {
        const char* path;
        const char* url;
    };
    // The percent sign is encoded too: "100%.png" becomes "100%25.png", as a bare "%" would be
    // read as the start of an escape. Slashes stay because they separate the folders, and accented
    // letters pass through unchanged.
    std::vector<Case> cases = {
        {"/srv/shop/logo.png", "file:///srv/shop/logo.png"},
        {"/my docs/logo #1.png", "file:///my%20docs/logo%20%231.png"},
        {"/a/100%.png", "file:///a/100%25.png"},
        {"/a/why?.png", "file:///a/why%3F.png"},
        {"/a/\"quoted\" <b>.png", "file:///a/%22quoted%22%20%3Cb%3E.png"},
        {"/a/it's.png", "file:///a/it%27s.png"},
        {"/café/crème.png", "file:///café/crème.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUrlFromPath(c.path), CString(c.url)) << c.path;
}

} // namespace
