#pragma once
// The scheduler's notices in a folder's notice file, one string each, read without taking any out.
// Header only: it is for the tests that link the scheduler.
#include "Automation/AutomationNotices.h"
#include "Common/Files/MessageFile.h"

#include <optional>
#include <string>
#include <vector>

namespace vqtest {

inline std::vector<std::string> PeekSchedulerNotices(const CString& folder) {
    CMessageFile file(CAutomationNotices::kFileName, CAutomationNotices::kMaxSlots,
                      CAutomationNotices::kPassInterval);
    std::vector<std::string> notices;
    file.ReplaceNotices(folder,
                        [&](const std::vector<CString>& texts, std::vector<bool>&) -> std::optional<CString> {
                            for (const CString& text : texts)
                                notices.emplace_back(text.GetString());
                            return std::nullopt;
                        });
    return notices;
}

} // namespace vqtest
