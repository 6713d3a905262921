/*
 * Runs the window, process, printer and clipboard helpers against a fake desktop, so no real
 * window is needed. A test declares the fake first, builds a window tree with Add, calls a helper
 * and then compares the handle it returned or what the fake recorded, such as the repainted list.
 * That list grows across calls, so it is cleared before a new count. Waiting is tested with a held
 * child process and a fake sleep that records the pauses and can end the child in the middle of
 * one.
 */
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/Registry.h"
#include "Platform/Win/System.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/FakeDesktop.h"
#include "support/Sandbox.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(DesktopHelpers, UpdateWindowChainRepaintsAtMostTwentyWindowsUpwards) {
    vqtest::FakeDesktop desktop;
    HWND top = desktop.Add("Top");
    HWND child = desktop.Add("Child", top);
    UpdateWindowChain(child);
    // The order matters: the window itself is repainted first, then its parent.
    EXPECT_EQ(desktop.repainted, (std::vector<HWND>{child, top}));

    // Thirty levels under Top make a chain of 31 windows, so the walk has to stop at its limit of
    // 20, well before it reaches Top.
    HWND deepest = top;
    for (int i = 0; i < 30; ++i)
        deepest = desktop.Add("Level", deepest);
    desktop.repainted.clear();
    UpdateWindowChain(deepest);
    ASSERT_EQ(desktop.repainted.size(), 20u);
    EXPECT_EQ(desktop.repainted.front(), deepest);

    desktop.repainted.clear();
    UpdateWindowChain(nullptr);
    EXPECT_TRUE(desktop.repainted.empty());
}

TEST(DesktopHelpers, WaitForProcessRepaintsUntilTheProcessEnds) {
    vqtest::FakeDesktop desktop;
    HWND window = desktop.Add("Orders");
    struct Case {
        const char* name;
        // Counted from 1: 2 releases the child during the second recorded pause. 0 matches no
        // pause, because the count is taken after the push.
        int endsDuringPause; // 0: runs on
        int seconds;
        std::vector<DWORD> pauses;
        size_t repaints;
        DWORD code;
    };
    // One pause of 250 ms comes before the turns, and each turn then repaints and pauses 500 ms. A
    // wait of 1 second is two turns: pauses 250, 500, 500 and 2 repaints.
    const Case cases[] = {
        {"ends during the first turn", 2, 30, {250, 500}, 1, 0},
        {"runs past the wait", 0, 1, {250, 500, 500}, 2, STILL_ACTIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vqtest::HeldChild child(0);
        std::vector<DWORD> pauses;
        HANDLE process = OpenProcessForPid(child.Pid());
        desktop.repainted.clear();
        {
            vqtest::FakeSleep sleeps([&](DWORD ms) {
                pauses.push_back(ms);
                if (static_cast<int>(pauses.size()) == c.endsDuringPause)
                    child.Release();
            });
            WaitForProcess(window, process, c.seconds);
        }
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(desktop.repainted.size(), c.repaints) << "one repaint a turn, two turns a second";
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        // STILL_ACTIVE in the second case shows that running out of time leaves the process alive.
        EXPECT_EQ(code, c.code);
        CloseHandle(process);
    }
}

TEST(DesktopHelpers, ComputerNameIsShortAndUpperCase) {
    CString name = GetThisComputerName();
    EXPECT_FALSE(name.IsEmpty());
    // 15 characters is the limit of a NetBIOS computer name.
    EXPECT_LE(name.GetLength(), 15);
    CString upper = name;
    upper.MakeUpper();
    EXPECT_STREQ(name, upper);
}

TEST(DesktopHelpers, PrinterAndClipboardGoThroughTheDesktop) {
    // These two checks must stay above the FakeDesktop, because they test what happens while none
    // is installed.
    EXPECT_STREQ(GetDefaultPrinterName(""), "") << "the default desktop has no printers";
    EXPECT_FALSE(CopyTextToClipboard("text")) << "the default desktop has no clipboard";

    vqtest::FakeDesktop desktop;
    // A name that is passed in comes back unchanged, even though the printer list is still empty.
    EXPECT_STREQ(GetDefaultPrinterName("Chosen"), "Chosen");
    EXPECT_STREQ(GetDefaultPrinterName(""), "");
    desktop.printers = {"Laser", "Labels"};
    EXPECT_STREQ(GetDefaultPrinterName(""), "Laser");

    EXPECT_TRUE(CopyTextToClipboard("order 12"));
    EXPECT_EQ(desktop.clipboard, "order 12");
    desktop.clipboardWorks = false;
    EXPECT_FALSE(CopyTextToClipboard("again"));
    EXPECT_FALSE(CopyTextToClipboard(nullptr));
}

TEST(DesktopHelpers, FindWindowByTitleMatchesBothPartsOfAPattern) {
    vqtest::FakeDesktop desktop;
    HWND untitled = desktop.Add("");
    HWND printOnly = desktop.Add("Print preview");
    HWND both = desktop.Add("Print - Invoice 12");
    (void)untitled;
    // No title matches "nothing", so the pattern is looked up among the windows themselves. Both
    // sides of the # must occur in the title: "Print preview" comes first but lacks "Invoice".
    // With "Print#" the second part is empty and the first "Print" window wins.
    EXPECT_EQ(FindWindowByTitle("nothing", "Print#Invoice"), both);
    EXPECT_EQ(FindWindowByTitle("nothing", "Print#"), printOnly);
    EXPECT_EQ(FindWindowByTitle("nothing", ""), printOnly) << "the first window that has a title";
    EXPECT_EQ(FindWindowByTitle("nothing", "Delivery#Note"), nullptr);
}

TEST(DesktopHelpers, FindWindowByTitleSearchesTheChildrenOfTheFirstMatch) {
    vqtest::FakeDesktop desktop;
    HWND browser = desktop.Add("invoice.htm - Browser");
    HWND frame = desktop.Add("Frame", browser);
    HWND printDialog = desktop.Add("Print", frame);
    // A second "Print" under an unrelated window. The search must return the one below the
    // browser, which sits two levels down, inside Frame.
    desktop.Add("Print", desktop.Add("Other window"));
    EXPECT_EQ(FindWindowByTitle("invoice.htm", "Print"), printDialog);
    EXPECT_EQ(FindWindowByTitle("invoice.htm", "Save"), nullptr);
    EXPECT_EQ(FindWindowByTitle("missing.htm", "Save"), nullptr);
    // A later search does not see the match of an earlier one.
    EXPECT_EQ(FindWindowByTitle("invoice.htm", "Print"), printDialog);
    EXPECT_EQ(FindWindowByTitle("nothing", "nothing"), nullptr);
}

} // namespace
