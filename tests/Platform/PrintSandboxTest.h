#pragma once
// The sandbox of the printing tests: a TMPDIR of its own, so every scratch folder left behind is
// seen, and a bin folder whose stand-in programs come before the real ones on PATH.
#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class PrintSandboxTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(Path("tmp"));
        std::filesystem::create_directories(Path("bin"));
        m_env.Set("TMPDIR", Path("tmp"));
        m_env.Set("PATH", Path("bin") + ":" + m_path);
    }

    std::string WritePage(const std::string& name, const std::string& text) {
        std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        vqtest::WriteWholeFile(path, text);
        return path;
    }

    static std::string PdfText(const std::string& pdf) {
        vqtest::ProgramResult result = vqtest::RunProgram({"pdftotext", "-enc", "UTF-8", pdf, "-"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    vqtest::ScopedEnv m_env;
    std::string m_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
};
