#pragma once
// A program's own application whose help opener notes each page it is handed instead of starting
// the browser: the window id asked for and the page. The program folder gets a page for
// every topic, as the build delivers them; no help address is set, so nothing leaves the machine.
#include "Common/Helpers/FileHelpers.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/BaseWinApp.h"

#include <utility>
#include <vector>

namespace vqtest {

template <class Application> class HelpRecordingApp : public Application {
public:
    template <class... Args>
    explicit HelpRecordingApp(Args&&... args) : Application(std::forward<Args>(args)...) {
        CHelpFileCheck::ResetDay();
        CreateFolderPath(CHelpFileCheck::HelpPagePath(""), false);
        for (const CString& page : CHelpFileCheck::AllHelpPages())
            WriteFileText(CHelpFileCheck::HelpPagePath(page), "<p>" + page + "</p>\n");
        this->GetHelpCheck().SetOpener([this](const CString& page, CString&) {
            pages.push_back(GetFileNameFromPath(page));
            return true;
        });
    }

    void WinHelp(DWORD data, UINT command) override {
        ids.push_back(data & 0xFFFF);
        Application::WinHelp(data, command);
    }

    std::vector<UINT> ids;
    // The file names of the pages opened.
    std::vector<CString> pages;
};

} // namespace vqtest
