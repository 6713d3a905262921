#pragma once
// Answers message boxes from a script and records every box that was asked for.
#include "Platform/Win/MessageBox.h"

#include <deque>
#include <string>
#include <vector>

namespace vqtest {

struct ShownMessageBox {
    std::string text;
    std::string caption;
    UINT type = 0;
};

class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    // The next box is answered with this button; without a queued answer a box takes its default.
    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<ShownMessageBox>& Shown() const { return m_shown; }

private:
    std::deque<int> m_answers;
    std::vector<ShownMessageBox> m_shown;
    MessageBoxHandler m_previous;
};

} // namespace vqtest
