#pragma once
// Answers the modal windows a test expects, in the order they open, each by a step written for
// its class; assistant messages are noted and closed, and any other window fails the test.
#include "Common/Ui/AssistantMessageDlg.h"
#include "Platform/Ui/Wnd.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vqtest {

class ModalScript {
public:
    ModalScript() {
        CWnd::SetModalHook([this](CWnd& window) { Dispatch(window); });
    }
    ~ModalScript() {
        CWnd::SetModalHook(nullptr);
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " windows expected but not shown";
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    template <class Window> void Expect(std::function<void(Window&)> step) {
        m_steps.push_back([step](CWnd& window) {
            auto* typed = dynamic_cast<Window*>(&window);
            if (!typed) {
                ADD_FAILURE() << "another window opened: " << window.GetWindowText().str();
                window.EndModalLoop(IDCANCEL);
                return;
            }
            step(*typed);
        });
    }

    // The assistant messages shown, in order.
    std::vector<std::string> hints;

private:
    void Dispatch(CWnd& window) {
        if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&window)) {
            hints.push_back(hint->m_strMessage.str());
            window.EndModalLoop(IDOK);
            return;
        }
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected window " << window.GetWindowText().str();
            window.EndModalLoop(IDCANCEL);
            return;
        }
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step(window);
    }

    std::deque<std::function<void(CWnd&)>> m_steps;
};

} // namespace vqtest
