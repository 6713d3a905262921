#pragma once
// A sandbox whose run log writes into a list in memory, for the lines a reader leaves.
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "support/Sandbox.h"

class LogListSandboxTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        previousBox = g_Log.SetListBox(&box);
    }
    void TearDown() override {
        g_Log.SetListBox(previousBox);
        SandboxTest::TearDown();
    }
    CMemoryListBox box;
    CRunListBox* previousBox = nullptr;
};
