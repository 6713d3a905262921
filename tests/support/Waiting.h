#pragma once
// Waiting in tests for what another process or thread does: a condition looked at every `poll`
// until it holds or `limit` passes.
#include <chrono>
#include <string>
#include <thread>

namespace vqtest {

template <class Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(120),
             std::chrono::milliseconds poll = std::chrono::milliseconds(200)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace vqtest
