#pragma once
// A program's own application that notes each help request instead of opening the help file: the
// window id asked for and the topic the help file would open at. The day's look for a newer help
// file finds nobody listening, so nothing leaves the machine.
#include "Common/Settings/RegistryKey.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/BaseWinApp.h"

#include <utility>
#include <vector>

namespace vqtest {

template <class Application> class HelpRecordingApp : public Application {
public:
    template <class... Args>
    explicit HelpRecordingApp(Args&&... args) : Application(std::forward<Args>(args)...) {
        CRegistryKey().WriteString(RegKeyUtilities, "", kSettingHelpVersionUrl,
                                   "http://127.0.0.1:1/version.txt");
        CHelpFileCheck::ResetDay();
        this->GetHelpCheck().SetOpener([this](const CString&, int topic) {
            topics.push_back(topic);
            return true;
        });
    }

    void WinHelp(DWORD data, UINT command) override {
        ids.push_back(data & 0xFFFF);
        Application::WinHelp(data, command);
    }

    std::vector<UINT> ids;
    std::vector<int> topics;
};

} // namespace vqtest
