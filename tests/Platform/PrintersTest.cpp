/*
 * Checks the printer list built from CUPS by putting a script named `lpstat` at the front of PATH,
 * so the test decides what the two queries print and with which code the program ends. Each case
 * writes both answers to files in the sandbox, rewrites the script to print them, and compares the
 * resulting list in content and order. The same list is expected from CupsPrinters() and from the
 * desktop object.
 */
#include "Platform/Win/Printers.h"
#include "Platform/Win/Desktop.h"

#include "support/Sandbox.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class PrintersTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(Bin());
        // Only the stand-in: the machine's own CUPS must not leak into the answer.
        m_env.Set("PATH", Bin() + ":/bin:/usr/bin");
    }

    std::string Bin() const { return Path("bin"); }

    vqtest::ScopedEnv m_env;
};

TEST_F(PrintersTest, CupsDestinationsComeDefaultFirstInTheirOrder) {
    struct Case {
        const char* name;
        std::string listing;  // what `lpstat -e` prints
        std::string defaultd; // what `lpstat -d` prints
        int exitCode;
        std::vector<CString> printers;
    };
    std::vector<Case> cases = {
        {"default moves to the front",
         "Office_Laser\nLabels\nBack_Office\n",
         "system default destination: Back_Office\n",
         0,
         {"Back_Office", "Office_Laser", "Labels"}},
        {"no default keeps the listing's order",
         "Office_Laser\nLabels\n",
         "no system default destination\n",
         0,
         {"Office_Laser", "Labels"}},
        {"a default CUPS does not list is left out",
         "Labels\n",
         "system default destination: Gone\n",
         0,
         {"Labels"}},
        {"instances and blank lines",
         "Labels\nLabels/thick\n\n",
         "system default destination: Labels/thick\n",
         0,
         {"Labels/thick", "Labels"}},
        {"no CUPS server", "", "", 1, {}},
    };
    for (const Case& c : cases) {
        vqtest::WriteWholeFile(Path("listing"), c.listing);
        vqtest::WriteWholeFile(Path("default"), c.defaultd);
        // The script picks its answer by the first argument, so a call other than -e or -d prints
        // nothing. It needs cat, which is why PATH keeps /bin and /usr/bin behind the sandbox's
        // own folder.
        vqtest::WriteStandInProgram(Bin(), "lpstat", c.exitCode,
                                    "case \"$1\" in -e) cat '" + Path("listing") + "';; -d) cat '" +
                                        Path("default") + "';; esac");
        EXPECT_EQ(CupsPrinters(), c.printers) << c.name;
        // The desktop without a window system lists the same.
        EXPECT_EQ(CDesktop::Current().Printers(), c.printers) << c.name;
    }
}

TEST_F(PrintersTest, NoLpstatMeansNoPrinters) {
    // No script is written here and the system folders leave PATH, so an lpstat installed on the
    // machine cannot be found either.
    m_env.Set("PATH", Bin());
    EXPECT_TRUE(CupsPrinters().empty());
}

} // namespace
