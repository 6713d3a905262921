/*
 * Puts a scripted handler in place of the current message box handler and gives the earlier one
 * back at the end, so nested objects must go in reverse order.
 */
#include "support/ScriptedMessageBoxes.h"

namespace vqtest {

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    m_previous = SetMessageBoxHandler([this](HWND, const char* text, const char* caption, UINT type) {
        // Recorded before an answer is chosen, so boxes taking their default are listed too.
        m_shown.push_back({text, caption, type});
        if (m_answers.empty())
            return DefaultMessageBoxAnswer(type);
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    SetMessageBoxHandler(std::move(m_previous));
}

} // namespace vqtest
