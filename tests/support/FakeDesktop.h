/*
 * Makes a set of in-memory windows the current desktop while the object lives, then puts the
 * previous one back, so nested desktops must end in reverse order. Add records the order, title
 * and parent that the lookups read. Repaints and clipboard text are kept for the test to inspect.
 */
#pragma once
#include "Platform/Win/Desktop.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vqtest {

// A desktop with a few windows: each has a title, a parent and is repainted on request.
class FakeDesktop : public CDesktop {
public:
    FakeDesktop() { m_previous = CDesktop::SetCurrent(this); }
    ~FakeDesktop() override { CDesktop::SetCurrent(m_previous); }

    HWND Add(const std::string& title, HWND parent = nullptr) {
        // Handles count up from 1 (the first window gets 1, the second 2), so none equals the null
        // that means no parent.
        HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(m_order.size() + 1));
        m_order.push_back(window);
        m_title[window] = title;
        m_parent[window] = parent;
        return window;
    }

    std::vector<HWND> TopLevelWindows() override {
        std::vector<HWND> windows;
        for (HWND window : m_order)
            if (!m_parent[window])
                windows.push_back(window);
        return windows;
    }
    std::vector<HWND> ChildWindows(HWND parent) override {
        std::vector<HWND> windows;
        // Climbs each window's chain of parents, so deeper descendants count too: with B in A and
        // C in B, asking for A gives B and C.
        for (HWND window : m_order)
            for (HWND up = m_parent[window]; up; up = m_parent[up])
                if (up == parent) {
                    windows.push_back(window);
                    break;
                }
        return windows;
    }
    CString WindowTitle(HWND window) override { return m_title[window].c_str(); }
    HWND ParentWindow(HWND window) override { return m_parent[window]; }
    void RepaintWindow(HWND window) override { repainted.push_back(window); }
    bool SetClipboardText(const CString& text) override {
        // The text is recorded even when the call is set to report failure.
        clipboard = text.GetString();
        return clipboardWorks;
    }
    std::vector<CString> Printers() override { return printers; }
    HWND ActiveWindow() override { return active; }

    std::vector<HWND> repainted;
    std::string clipboard;
    bool clipboardWorks = true;
    std::vector<CString> printers;
    HWND active = nullptr;

private:
    CDesktop* m_previous = nullptr;
    std::vector<HWND> m_order;
    std::map<HWND, std::string> m_title;
    std::map<HWND, HWND> m_parent;
};

} // namespace vqtest
