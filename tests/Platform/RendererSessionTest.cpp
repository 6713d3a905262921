/*
 * Prints HTML pages from a sandbox through CRendererSession and checks the PDFs, printer calls,
 * failure codes and renderer starts that result. Some tests need a real Chromium and read the text
 * of its PDFs back, while others put a scripted chromium or lp into the sandbox's bin folder to
 * fix the outcome. PATH, TMPDIR and the print hook are arranged before the session is made. Where
 * clean-up is checked, the session has a block of its own, because its folders go only when it is
 * destroyed. The start counter is compared with a reading taken earlier, so only the difference
 * matters.
 */
#include "Platform/Print/RendererSession.h"

#include "PrintSandboxTest.h"

#include "support/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The title's marker text appears nowhere in the body, so finding it in a PDF would mean that a
// page header was printed. Both arguments go in as raw HTML, which is how tests add images and
// page breaks through extra.
std::string Page(const std::string& heading, const std::string& extra = "") {
    return "<html><head><meta charset=\"utf-8\"><title>Title Marker 77</title></head><body><h1>" + heading +
           "</h1><p>Mrs A. Smith, 12 High Street</p>" + extra + "</body></html>";
}

class RendererSessionTest : public PrintSandboxTest {
protected:
    // Changes the renderer's limit alone and leaves the other limits at their defaults. The value
    // is in milliseconds: Limits(3000) is the one reported as "3 seconds" below.
    static HtmlPrintLimits Limits(DWORD rendererMs) {
        HtmlPrintLimits limits;
        limits.rendererMs = rendererMs;
        return limits;
    }
};

TEST_F(RendererSessionTest, OneStartPrintsEveryJobToItsOwnPdfOrPrinter) {
    // The empty shell loop leaves the last argument in $last, which is the file to print. It has
    // to be copied during the call, because the job's own PDF does not outlive the session.
    vqtest::WriteStandInProgram(Path("bin"), "lp", 0,
                                "for last; do :; done\n/bin/cp \"$last\" '" + Path("spooled.pdf") + "'");
    std::string keep = Path("kept");
    long startsBefore = GetRendererStartCount();
    {
        CRendererSession session;
        EXPECT_FALSE(session.IsRunning());
        // The blanks and the '#' are deliberate: in a file URL an unescaped '#' starts a fragment,
        // so the renderer would look for a file named only up to that point. The PDF keeps the
        // page's name with a new extension, as in "INV-1 #a.html" to "INV-1 #a.pdf".
        for (const char* name : {"INV-1", "INV-2"}) {
            std::string html = WritePage(std::string("my docs/") + name + " #a.html", Page(name));
            HtmlPrintResult result = session.Print(html.c_str(), "", keep.c_str(), Limits(20000));
            ASSERT_TRUE(result.Succeeded()) << static_cast<int>(result.failure) << " " << result.problem;
            EXPECT_EQ(result.pdfFile, CString((keep + "/" + name + " #a.pdf").c_str()));
            std::string text = PdfText(result.pdfFile.str());
            EXPECT_NE(text.find(name), std::string::npos) << text;
            EXPECT_NE(text.find("Mrs A. Smith"), std::string::npos) << text;
            // No header or footer: the title and the page's address stay off the paper.
            EXPECT_EQ(text.find("Title Marker 77"), std::string::npos) << text;
            EXPECT_EQ(text.find("file://"), std::string::npos) << text;
        }
        // A printer name with an empty keep folder sends the PDF to lp instead of keeping it.
        std::string html = WritePage("INV-3.html", Page("INV-3"));
        HtmlPrintResult result = session.Print(html.c_str(), "Office Laser", "", Limits(20000));
        ASSERT_TRUE(result.Succeeded()) << static_cast<int>(result.failure) << " " << result.problem;
        auto runs = vqtest::StandInRuns(Path("bin"), "lp");
        ASSERT_EQ(runs.size(), 1u);
        // The printer follows -d as one argument, although its name contains a blank.
        EXPECT_EQ(runs[0].front(), "-d");
        EXPECT_EQ(runs[0][1], "Office Laser");
        EXPECT_NE(PdfText(Path("spooled.pdf")).find("INV-3"), std::string::npos);
        EXPECT_TRUE(session.IsRunning());
        // Three jobs, one start: the renderer stays up between jobs of the same session.
        EXPECT_EQ(GetRendererStartCount() - startsBefore, 1);
    }
    // The renderer's profile and each job's PDF are gone with the session.
    EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty());
}

// A 24-bit BMP of noise: it does not compress, so the PDF is at least its size.
void WriteNoiseBmp(const std::string& path, int width, int height) {
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 +
    // 3) / 4 * 4 = 16; a width of 1000 needs 3000 and gets no padding.
    const int row = (width * 3 + 3) / 4 * 4;
    // The pixels start after a 14-byte file header and a 40-byte info header. For 1000 by 900 the
    // size is 54 + 3000 * 900 = 2,700,054 bytes.
    const int size = 54 + row * height;
    std::string bytes(static_cast<size_t>(size), '\0');
    // Stores a number with its lowest byte first, as BMP headers require, whatever the byte order
    // of the machine. The size 2,700,054 is 0x293316 and is written as 16 33 29 00.
    auto put = [&](int at, int value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[static_cast<size_t>(at + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    unsigned state = 12345;
    for (int i = 54; i < size; ++i) {
        // Unsigned arithmetic wraps without undefined behaviour, and the fixed start value gives
        // the same picture on every run. The top byte is used because the low bits of such a
        // generator repeat quickly: its lowest byte has a period of 256, which would compress
        // well.
        state = state * 1103515245u + 12345u;
        bytes[static_cast<size_t>(i)] = static_cast<char>(state >> 24);
    }
    vqtest::WriteWholeFile(path, bytes);
}

// A PDF far larger than the renderer hands over at a time comes whole and untagged: every page,
// the last one's text included.
TEST_F(RendererSessionTest, ALargePdfArrivesWholeAndUntagged) {
    WriteNoiseBmp(Path("noise.bmp"), 1000, 900);
    const std::string pageBreak = "<div style=\"page-break-before:always\"></div>";
    std::string html = WritePage("large.html", Page("FIRST-PAGE", "<img src=\"noise.bmp\" width=\"600\">" +
                                                                      pageBreak + "<h2>MIDDLE-PAGE</h2>" +
                                                                      pageBreak + "<h2>LAST-PAGE</h2>"));
    CRendererSession session;
    HtmlPrintResult result = session.Print(html.c_str(), "", Path("kept").c_str(), Limits(120000));
    ASSERT_TRUE(result.Succeeded()) << static_cast<int>(result.failure) << " " << result.problem;
    // The bound is 2,097,152 bytes, below the 2,700,000 bytes of pixels. A page whose image did
    // not load would stay far under it, so this also shows that the relative image path was
    // resolved.
    EXPECT_GT(fs::file_size(result.pdfFile.str()), 2u << 20);
    const std::string text = PdfText(result.pdfFile.str());
    for (const char* page : {"FIRST-PAGE", "MIDDLE-PAGE", "LAST-PAGE"})
        EXPECT_NE(text.find(page), std::string::npos) << page;
    vqtest::ProgramResult info = vqtest::RunProgram({"pdfinfo", result.pdfFile.str()});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    // The blanks are part of the match: pdfinfo pads its labels to a fixed column. Two forced page
    // breaks make three pages.
    EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Tagged:          no"), std::string::npos) << info.output;
}

TEST_F(RendererSessionTest, PageWaitingOnAnImageForeverIsStoppedAtItsLimitAndTheNextJobPrints) {
    // The server leaves the image request unanswered, so the page never finishes loading and only
    // the job's limit can end it.
    vqtest::LoopbackServer silent("line_server.py", {"--silent"});
    std::string image = "<img src=\"http://127.0.0.1:" + std::to_string(silent.Port()) + "/logo.gif\">";
    std::string stuck = WritePage("stuck.html", Page("STUCK-1", image));
    std::string fine = WritePage("fine.html", Page("FINE-2"));
    std::string keep = Path("kept");
    long startsBefore = GetRendererStartCount();
    CRendererSession session;
    // Started by a job of its own, so the stuck job's limit is spent on its page alone.
    ASSERT_TRUE(session.Print(fine.c_str(), "", keep.c_str(), Limits(20000)).Succeeded());

    HtmlPrintResult result = session.Print(stuck.c_str(), "", keep.c_str(), Limits(3000));

    EXPECT_EQ(result.failure, HtmlPrintFailure::TimedOut);
    EXPECT_NE(result.problem.Find("chromium"), -1) << result.problem;
    EXPECT_NE(result.problem.Find("3 seconds"), -1) << result.problem;
    // Running out of time ends the renderer as well as the job, and no partial PDF is left in the
    // keep folder.
    EXPECT_FALSE(session.IsRunning());
    EXPECT_FALSE(fs::exists(keep + "/stuck.pdf"));

    result = session.Print(fine.c_str(), "", keep.c_str(), Limits(20000));
    ASSERT_TRUE(result.Succeeded()) << static_cast<int>(result.failure) << " " << result.problem;
    // The first fine.pdf is still in the keep folder, so the second print of the same page gets a
    // numbered name instead of replacing it.
    EXPECT_EQ(result.pdfFile, CString((keep + "/fine-2.pdf").c_str()));
    EXPECT_NE(PdfText(result.pdfFile.str()).find("FINE-2"), std::string::npos);
    // One start for the first job and one after the timeout; the stuck job used the renderer that
    // was already running.
    EXPECT_EQ(GetRendererStartCount() - startsBefore, 2);
}

TEST_F(RendererSessionTest, JobsThatCannotBeRenderedFailWithTheirReason) {
    std::string html = WritePage("invoice.html", Page("INV-9"));
    struct Case {
        const char* name;
        std::string page;
        std::string rendererScript; // empty: no chromium on PATH at all
        HtmlPrintFailure failure;
        // The expected rise of the start counter. A missing page is noticed before a renderer is
        // started, whereas a renderer that ends at once still counts as a start.
        long starts;
    };
    std::vector<Case> cases = {
        {"page not there", Path("nothere.html"), "exit 0", HtmlPrintFailure::PageMissing, 0},
        {"no renderer", html, "", HtmlPrintFailure::RendererMissing, 0},
        {"renderer ends at once", html, "exit 0", HtmlPrintFailure::RenderFailed, 1},
        {"renderer never answers", html, "exec sleep 60", HtmlPrintFailure::TimedOut, 1},
    };
    for (const Case& c : cases) {
        // Takes away the script of the case before; removing a file that does not exist is no
        // error. With PATH then cut down to bin, a Chromium installed on the machine cannot be
        // found either.
        fs::remove(Path("bin/chromium"));
        if (c.rendererScript.empty())
            m_env.Set("PATH", Path("bin"));
        else
            vqtest::WriteStandInProgram(Path("bin"), "chromium", 0, c.rendererScript);
        long startsBefore = GetRendererStartCount();
        CRendererSession session;
        // The short limit ends the case that never answers after 1.5 seconds instead of its
        // 60-second sleep.
        HtmlPrintResult result = session.Print(c.page.c_str(), "", Path("kept").c_str(), Limits(1500));
        // The script of a later case finds sleep through PATH, so the full search path must be
        // back before the next round.
        m_env.Set("PATH", Path("bin") + ":" + m_path);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(GetRendererStartCount() - startsBefore, c.starts) << c.name;
        EXPECT_FALSE(fs::exists(Path("kept/invoice.pdf"))) << c.name;
    }
}

// A killed Chromium leaves its own temporary folders ("org.chromium.Chromium.*") behind: they are
// made inside the session's scratch folder and go with it.
TEST_F(RendererSessionTest, TheRenderersTemporaryFolderGoesWithTheSession) {
    // The script notes the TMPDIR it was given, without a line end, so that the file holds exactly
    // the path. It then ends without rendering, which is why the print below is expected to fail.
    vqtest::WriteStandInProgram(
        Path("bin"), "chromium", 0,
        "mkdir \"$TMPDIR/org.chromium.Chromium.stand-in\"\nprintf '%s' \"$TMPDIR\" > '" +
            Path("renderer-tmpdir") + "'");
    {
        CRendererSession session;
        std::string html = WritePage("invoice.html", Page("INV-9"));
        EXPECT_FALSE(session.Print(html.c_str(), "", Path("kept").c_str(), Limits(1500)).Succeeded());
    }
    const std::string tmpdir = vqtest::ReadWholeFile(Path("renderer-tmpdir"));
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(tmpdir.rfind(Path("tmp") + "/vq-print.", 0), 0u) << tmpdir;
    EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty());
}

// Chromium's socket lives in its temporary folder, and a socket's path holds at most 107 bytes:
// under a long TMPDIR the session's folder goes to /tmp, and goes with the session.
TEST_F(RendererSessionTest, PrintsWhateverTheLengthOfTheTemporaryFolder) {
    const std::string tmp = vqtest::MakeDeepFolder(Path("tmp"), 120);
    m_env.Set("TMPDIR", tmp);
    // Lists only folders whose name carries this process's id, so that other programs printing at
    // the same time do not disturb the counts.
    const auto ours = [] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator("/tmp"))
            if (entry.path().filename().string().rfind("vq-print." + std::to_string(getpid()) + ".", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    };
    {
        CRendererSession session;
        std::string html = WritePage("invoice.html", Page("INV-120"));
        HtmlPrintResult result = session.Print(html.c_str(), "", Path("kept").c_str(), Limits(30000));
        ASSERT_TRUE(result.Succeeded()) << static_cast<int>(result.failure) << " " << result.problem;
        EXPECT_NE(PdfText(result.pdfFile.str()).find("INV-120"), std::string::npos);
        EXPECT_EQ(ours().size(), 1u) << "the session's folder is in /tmp while it lives";
    }
    EXPECT_TRUE(ours().empty());
    EXPECT_TRUE(vqtest::ListTree(tmp).empty());
}

TEST_F(RendererSessionTest, HookSeesEveryJobInsteadOfTheRendererAndPrinter) {
    vqtest::WriteStandInProgram(Path("bin"), "chromium", 0, "exit 0");
    vqtest::WriteStandInProgram(Path("bin"), "lp", 0);
    std::string first = WritePage("first.html", Page("HOOK-1"));
    std::string second = WritePage("second.html", Page("HOOK-2"));
    std::vector<HtmlPrintJob> jobs;
    // The hook keeps a reference to the local jobs vector, so it must be taken out before this
    // test returns. Its otherwise default result counts as a success.
    HtmlPrintHook previous = SetHtmlPrintHook([&](const HtmlPrintJob& job) {
        jobs.push_back(job);
        HtmlPrintResult result;
        result.pdfFile = "recorded";
        return result;
    });
    EXPECT_FALSE(previous);
    long startsBefore = GetRendererStartCount();
    CRendererSession session;

    EXPECT_EQ(PrintHtml(first.c_str(), "Office Laser", "").pdfFile, CString("recorded"));
    // The text is read when the job prints: a later change of the file is what the hook sees.
    vqtest::WriteWholeFile(first, Page("HOOK-1 changed"));
    EXPECT_TRUE(session.Print(first.c_str(), "", Path("kept").c_str()).Succeeded());
    EXPECT_TRUE(session.Print(second.c_str(), "Back Office", "").Succeeded());
    // Removed before the first ASSERT, which would leave the function early with the hook still in
    // place.
    HtmlPrintHook mine = SetHtmlPrintHook(nullptr);

    EXPECT_TRUE(mine);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].htmlFile, CString(first.c_str()));
    EXPECT_EQ(jobs[0].printer, CString("Office Laser"));
    EXPECT_EQ(jobs[0].html, CString(Page("HOOK-1").c_str()));
    EXPECT_EQ(jobs[1].keepFolder, CString(Path("kept").c_str()));
    EXPECT_EQ(jobs[1].html, CString(Page("HOOK-1 changed").c_str()));
    EXPECT_EQ(jobs[2].htmlFile, CString(second.c_str()));
    EXPECT_EQ(jobs[2].printer, CString("Back Office"));
    EXPECT_EQ(GetRendererStartCount(), startsBefore);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_TRUE(vqtest::StandInRuns(Path("bin"), "chromium").empty());
    EXPECT_TRUE(vqtest::StandInRuns(Path("bin"), "lp").empty());
}

} // namespace
