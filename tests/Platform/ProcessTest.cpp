/*
 * Runs small shell scripts through the program-running functions and checks how each run is
 * reported: exited, timed out, not started or left running. The scripts' arguments are read back
 * after the call, and some scripts write a process id to a file, so a test can look at that
 * process from outside. Later tests cover text fed to a program's input, its kept error output and
 * changed environment variables. The process checks read /proc and so need Linux.
 */
#include "Platform/Win/Process.h"

#include "support/Sandbox.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Ended: no such process, or a zombie nobody has collected yet (it runs no more).
bool HasEnded(pid_t pid) {
    // A process that is gone has no stat file, so the stream yields empty text.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The stat line reads `pid (name) state ...`, and the name may itself hold blanks or
    // parentheses, so the last `)` is the one that closes it. For `12 (a) b) Z 1` the state is the
    // Z two characters behind it.
    size_t close = text.rfind(')');
    return text.empty() || close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

// Polls every 10 milliseconds on the steady clock, which a change of the system time does not
// move. The process is looked at before the clock, so one that has already ended passes even with
// a limit of zero.
bool EndsWithin(pid_t pid, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!HasEnded(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A missing or empty file, or one without a number, gives 0. Callers must check for that before
// they use the result as a process id.
pid_t ReadPid(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    in >> pid;
    return static_cast<pid_t>(pid);
}

class ProcessTest : public vqtest::SandboxTest {
protected:
    std::string Bin() const { return Path("bin"); }
    CString Program(const std::string& name) const { return CString((Bin() + "/" + name).c_str()); }

    // A program that starts a helper (as a renderer starts its own) and then never ends. The
    // helper ignores SIGTERM, so only the SIGKILL to the whole group ends it.
    void WriteHangingProgram(const std::string& name, bool ignoresTerm) {
        // An ignored signal stays ignored across exec, so the sleep itself ignores SIGTERM. exec
        // also keeps the process id, so the `$!` written to the file is the id of the running
        // sleep.
        std::string lines = "(trap '' TERM; exec sleep 300) &\n"
                            "echo $! > '" +
                            Path(name + ".helper") + "'\n";
        if (ignoresTerm)
            lines += "trap '' TERM\n";
        // Without wait the script would end at once and leave the helper behind, and the time
        // limit would never be reached.
        lines += "wait\n";
        vqtest::WriteStandInProgram(Bin(), name, 0, lines);
    }
};

TEST_F(ProcessTest, AProgramPastItsLimitIsEndedWithItsWholeGroupAndTheRunSaysSo) {
    struct Case {
        const char* name;
        bool ignoresTerm;
    };
    for (const Case& c : {Case{"ends-at-term", false}, Case{"ignores-term", true}}) {
        SCOPED_TRACE(c.name);
        WriteHangingProgram(c.name, c.ignoresTerm);

        // The limit is also the time the script has to start its helper and write the id down; a
        // much shorter one could stop it before that, and the check for a positive id would fail.
        ProgramRun run = RunProgramAndWait(Program(c.name), {"page.html"}, 1500);

        EXPECT_EQ(run.end, ProgramRun::End::TimedOut);
        EXPECT_FALSE(run.Succeeded());
        EXPECT_EQ(std::string(run.Problem()),
                  std::string(Program(c.name)) +
                      " was still running after its time limit of 1500 milliseconds"
                      " and was stopped");
        EXPECT_EQ(vqtest::StandInRuns(Bin(), c.name), (std::vector<std::vector<std::string>>{{"page.html"}}));
        pid_t helper = ReadPid(Path(std::string(c.name) + ".helper"));
        ASSERT_GT(helper, 0) << "the helper never started";
        // Once orphaned, the helper is collected by init; it must not be running any more.
        EXPECT_TRUE(EndsWithin(helper, std::chrono::seconds(10))) << "helper " << helper << " still runs";
    }
}

TEST_F(ProcessTest, AProgramWithinItsLimitGivesItsExitCode) {
    struct Case {
        int exitCode;
        const char* extraLines;
        ProgramRun::End end;
        int runExitCode;
        const char* problem; // after the program's path
    };
    // A program killed by a signal has no exit code of its own, so the run reports 128 plus the
    // signal number: SIGKILL is 9, which gives 137 although the script was written to exit with 0.
    // This is why the expected code is a field apart from the script's.
    const Case cases[] = {
        {0, "", ProgramRun::End::Exited, 0, ""},
        {7, "", ProgramRun::End::Exited, 7, " ended with exit code 7"},
        // A helper left behind by a program that ended in time is not the wait's business.
        {0, "sleep 0.2 &", ProgramRun::End::Exited, 0, ""},
        {0, "kill -KILL $$", ProgramRun::End::Exited, 128 + 9, " ended with exit code 137"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        SCOPED_TRACE(c.extraLines);
        vqtest::WriteStandInProgram(Bin(), "quick", c.exitCode, c.extraLines);

        ProgramRun run = RunProgramAndWait(Program("quick"), {"a b", ""}, 60000);

        EXPECT_EQ(run.end, c.end);
        EXPECT_EQ(run.exitCode, c.runExitCode);
        EXPECT_EQ(run.Succeeded(), c.runExitCode == 0);
        // A run that succeeded has an empty problem text, without even the program's path.
        EXPECT_EQ(std::string(run.Problem()), c.problem[0] ? std::string(Program("quick")) + c.problem : "");
    }

    ProgramRun missing = RunProgramAndWait("no-such-program-here", {}, 60000);
    EXPECT_EQ(missing.end, ProgramRun::End::NotStarted);
    EXPECT_EQ(std::string(missing.Problem()),
              "Cannot start no-such-program-here (No such file or directory)");
}

TEST_F(ProcessTest, AnOpenerStillRunningAtItsLimitIsLeftRunningAsTheViewer) {
    // Without a desktop session xdg-open runs the viewer in the foreground.
    vqtest::WriteStandInProgram(Bin(), "xdg-open", 0,
                                "echo $$ > '" + Path("viewer.pid") + "'\nexec sleep 300");
    vqtest::ScopedEnv env;
    env.Set("PATH", Bin() + ":/usr/bin:/bin");

    // This case waits out the whole limit each time, so the limit is kept short.
    ProgramRun run = OpenWithDesktop(Path("order.pdf").c_str(), 500);

    EXPECT_EQ(run.end, ProgramRun::End::LeftRunning);
    EXPECT_TRUE(run.Opened());
    pid_t viewer = ReadPid(Path("viewer.pid"));
    // This must stop the test before the kill below: kill with process id 0 signals the caller's
    // whole process group, the test program included.
    ASSERT_GT(viewer, 0);
    EXPECT_FALSE(HasEnded(viewer)) << "the viewer was closed";
    // The run has let go of the viewer, so the test has to end it; otherwise it would sleep on for
    // up to 300 seconds.
    kill(viewer, SIGKILL);
    EXPECT_TRUE(EndsWithin(viewer, std::chrono::seconds(10)));
}

TEST_F(ProcessTest, AFileNamedLikeAnOptionReachesTheOpenerAsAFile) {
    vqtest::WriteStandInProgram(Bin(), "xdg-open", 0);
    vqtest::ScopedEnv env;
    env.Set("PATH", Bin() + ":/usr/bin:/bin");
    struct Case {
        const char* target;
        const char* argument;
    };
    // A relative name that begins with a dash gets `./` in front, since the opener would otherwise
    // take it for an option. Absolute paths and web addresses begin with another character and go
    // through unchanged.
    const Case cases[] = {
        {"--version", "./--version"},         {"-x order.pdf", "./-x order.pdf"},
        {"/tmp/--version", "/tmp/--version"}, {"https://example.com/-a", "https://example.com/-a"},
        {"order.pdf", "order.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(OpenWithDesktop(c.target, 60000).Succeeded()) << c.target;
    auto runs = vqtest::StandInRuns(Bin(), "xdg-open");
    // The loop below uses the index of a run to look up its case, so the counts must match before
    // it starts.
    ASSERT_EQ(runs.size(), std::size(cases));
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], std::vector<std::string>{cases[i].argument}) << cases[i].target;
}

} // namespace

namespace {

class ProgramInputTest : public vqtest::SandboxTest {
protected:
    std::string Bin() const { return Path("bin"); }
    CString Program(const std::string& name) const { return CString((Bin() + "/" + name).c_str()); }
};

TEST_F(ProgramInputTest, TheInputReachesTheProgramWhole) {
    vqtest::WriteStandInProgram(Bin(), "reader", 0, "cat > '" + Path("input") + "'");
    std::string input;
    // The text comes to 228,890 bytes, while a Linux pipe holds 65,536 by default. It can arrive
    // whole only if the caller goes on writing while the program reads. The CR LF ends show that
    // no line end is changed on the way.
    for (int i = 0; i < 20000; ++i) // more than a pipe holds
        input += "line " + std::to_string(i) + "\r\n";

    ProgramRun run = RunProgramWithInput(Program("reader"), {"-i", "--", "a b"}, input, 60000);

    EXPECT_TRUE(run.Succeeded()) << run.Problem().str();
    EXPECT_EQ(vqtest::ReadWholeFile(Path("input")), input);
    EXPECT_EQ(vqtest::StandInRuns(Bin(), "reader"),
              (std::vector<std::vector<std::string>>{{"-i", "--", "a b"}}));
}

TEST_F(ProgramInputTest, AProgramThatStopsReadingEarlyEndsTheRunNotTheCaller) {
    vqtest::WriteStandInProgram(Bin(), "refuser", 75, "head -c 10 > /dev/null");
    // The program takes 10 bytes of a mebibyte and exits. Writing to a pipe nobody reads raises
    // SIGPIPE, which by default ends the writing process, here the test itself. The run must come
    // back with the program's own code instead.
    ProgramRun run = RunProgramWithInput(Program("refuser"), {}, std::string(1 << 20, 'x'), 60000);
    EXPECT_EQ(run.end, ProgramRun::End::Exited);
    EXPECT_EQ(run.exitCode, 75);

    ProgramRun missing = RunProgramWithInput(Program("missing"), {}, "text", 60000);
    EXPECT_EQ(missing.end, ProgramRun::End::NotStarted);
}

TEST_F(ProgramInputTest, AProgramPastItsLimitIsEnded) {
    vqtest::WriteStandInProgram(Bin(), "stuck", 0, "exec sleep 300");
    // The program never reads, so the pipe fills up and the rest of the text cannot be written.
    // The limit has to hold during that stalled write too.
    ProgramRun run = RunProgramWithInput(Program("stuck"), {}, std::string(1 << 20, 'x'), 300);
    EXPECT_EQ(run.end, ProgramRun::End::TimedOut);
}

// A failed program's own words are kept for the message that says why; a flood of them is cut at
// the kept size without holding the program up, and the time limit still holds.
TEST_F(ProcessTest, TheErrorOutputIsKeptUpToItsSizeAndTheLimitHolds) {
    struct Case {
        const char* name;
        int exitCode;
        const char* extraLines;
        ProgramRun::End end;
        std::string kept;
    };
    // The flooding row prints 200,000 letters, so it matches this text only while the kept size is
    // no larger than that. Its exit code 3 must still arrive, which shows that the program could
    // finish writing after the cut.
    const std::string flood(kKeptErrorBytes, 'e');
    const Case cases[] = {
        {"says why", 1, "echo 'lp: Error - No default destination.' >&2", ProgramRun::End::Exited,
         "lp: Error - No default destination.\n"},
        {"quiet success", 0, "", ProgramRun::End::Exited, ""},
        {"more than a pipe holds", 3, "printf '%0200000d' 0 | tr 0 e >&2", ProgramRun::End::Exited, flood},
        {"talks then hangs", 0, "echo 'still here' >&2; exec sleep 300", ProgramRun::End::TimedOut,
         "still here\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vqtest::WriteStandInProgram(Bin(), "talker", c.exitCode, c.extraLines);
        const auto started = std::chrono::steady_clock::now();

        const ProgramRun run = RunProgramKeepingErrors(Program("talker"), {"-d", "Office"}, 1500);

        // Ten seconds leaves room for a slow machine and is still far below the 300 seconds the
        // hanging row would sleep.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(run.end, c.end);
        // A program stopped at its limit never reached its own exit, so that row's code is not
        // compared.
        if (c.end == ProgramRun::End::Exited) {
            EXPECT_EQ(run.exitCode, c.exitCode);
        }
        EXPECT_EQ(run.errorOutput.str(), c.kept);
        // The rows share one program name, so the newest record is the one that belongs to this
        // row.
        EXPECT_EQ(vqtest::StandInRuns(Bin(), "talker").back(), (std::vector<std::string>{"-d", "Office"}));
    }
    const ProgramRun missing = RunProgramKeepingErrors(Program("missing"), {}, 1500);
    EXPECT_EQ(missing.end, ProgramRun::End::NotStarted);
}

// The changed variables replace ours of the same name or are added; the rest is ours unchanged,
// and an entry without a name is no change.
TEST_F(ProcessTest, AProgramCanBeGivenAFewVariablesOfItsOwn) {
    vqtest::ScopedEnv env;
    env.Set("VQ_SEEN_AS_IS", "kept");
    env.Set("TMPDIR", "/ours");
    // The script exits with 9 if one of the three values differs. `VQ_ADDED=a=b` must be split at
    // its first equals sign, giving the value `a=b`.
    vqtest::WriteStandInProgram(Bin(), "env-check", 0,
                                "test \"$TMPDIR\" = '/its own' && test \"$VQ_ADDED\" = 'a=b' && "
                                "test \"$VQ_SEEN_AS_IS\" = kept || exit 9");
    const ProgramRun run = RunProgramAndWait(Program("env-check"), {}, 10000, CString(),
                                             {"TMPDIR=/its own", "VQ_ADDED=a=b", "=x"});
    EXPECT_TRUE(run.Succeeded()) << run.Problem();
    // The changes are for the started program; the caller's own environment must still hold its
    // old value.
    EXPECT_STREQ(std::getenv("TMPDIR"), "/ours");
}

} // namespace
